#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTextEdit;
class ZuMediaProjectClient;
class ZuNetValidator;

// The chosen chat's entries as plain text above a one-line entry field.
class CovaChatInfoView : public QWidget
{
    Q_OBJECT

public:
    // The service sends at most this many of a chat's last entries.
    static constexpr int kEntryCount = 100;

    // The client is required and not owned.
    CovaChatInfoView(QWidget* parent, ZuMediaProjectClient* client);

    quint64 chatId() const { return m_chatId; }
    QTextEdit* entriesView() const { return m_entriesView; }
    QLineEdit* entryField() const { return m_entryField; }

public slots:
    // Posts the entry field's line; a refused line stays in the field.
    void commit();
    // Shows the chat's entries; 0 clears them.
    void chatChanged(qulonglong id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Refreshes the entries of a timer a creator starts on the view.
    void timerEvent(QTimerEvent* event) override;

private:
    ZuNetValidator* m_validator = nullptr;
    quint64 m_chatId = 0;
    QPointer<ZuMediaProjectClient> m_client;
    QTextEdit* m_entriesView = nullptr;
    QLineEdit* m_entryField = nullptr;
};
