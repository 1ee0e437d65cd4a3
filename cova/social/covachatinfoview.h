#pragma once

#include "cova/social/covalogview.h"

#include <QPointer>

class ZuMediaProjectClient;

// The chosen chat's entries as plain text above a one-line entry field.
class CovaChatInfoView : public CovaLogView
{
    Q_OBJECT

public:
    // The service sends at most this many of a chat's last entries.
    static constexpr int kEntryCount = 100;

    // The client is required and not owned.
    CovaChatInfoView(QWidget* parent, ZuMediaProjectClient* client);

    quint64 chatId() const { return m_chatId; }
    QTextEdit* entriesView() const { return log(); }
    QLineEdit* entryField() const { return input(); }

public slots:
    // Posts the entry field's line; a refused line stays in the field.
    void commit() override;
    // Shows the chat's entries; 0 clears them.
    void chatChanged(qulonglong id);

protected:
    // Refreshes the entries of a timer a creator starts on the view.
    void timerEvent(QTimerEvent* event) override;

private:
    quint64 m_chatId = 0;
    QPointer<ZuMediaProjectClient> m_client;
};
