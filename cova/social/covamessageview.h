#pragma once

#include "cova/social/covalogview.h"

#include <QList>
#include <QPointer>

class ZuMediaProjectBuddy;
class ZuMediaProjectClient;
class ZuNetMessage;

// A plain log of the received or the sent messages above a one-line input
// that sends a chat line to the chosen buddy.
class CovaMessageView : public CovaLogView
{
    Q_OBJECT

public:
    enum Mode { kReceived = 0, kSent = 1 };

    // The client is not owned and may be null.
    CovaMessageView(QWidget* parent, ZuMediaProjectClient* client);

    int mode() const { return m_mode; }
    quint64 buddyId() const { return m_buddyId; }

    // Rewrites the log with the messages, peer texts as plain text.
    void showMessages(const QList<ZuNetMessage*>& messages);

public slots:
    // Sends the input line to the buddy; a refused line stays in the input.
    void commit() override;
    void inboxChanged();
    void messageReceived(ZuNetMessage* message);
    void outboxChanged();
    // 0 shows the received messages, any other the sent ones.
    void setMode(int mode);
    void buddyChanged(ZuMediaProjectBuddy* buddy);

private:
    quint64 m_buddyId = 0;
    QPointer<ZuMediaProjectClient> m_client;
    int m_mode = kReceived;
};
