#pragma once

#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class ZuMediaProjectClient;

// The "Friends" tab. So far an empty page that keeps what it is given.
class CovaFriendsTabView : public QWidget
{
    Q_OBJECT

public:
    CovaFriendsTabView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter);

    ZuMediaProjectClient* client() const { return m_client; }
    CovaMessageCenter* messageCenter() const { return m_messageCenter; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaMessageCenter* m_messageCenter = nullptr;
};
