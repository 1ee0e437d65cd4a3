#pragma once

#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuslideviewbuttonlistener.h"

#include <QPointer>
#include <QWidget>

class CovaFriendChatView;
class CovaFriendInfoView;
class CovaFriendProjectsView;
class CovaFriendTableItem;
class CovaMessageCenter;
class IZuSlideViewButton;
class QGuiImage;
class ZuMediaProjectClient;
class ZuSlideViews;

// The side panel of the friends page: profile, shared projects and chat of
// the selected friend in three sliding panels; a marker on the "Messages"
// button tells of chat lines that came while the chat was closed.
class CovaFriendsView : public QWidget, public ICovaMessageCenterListener, public IZuSlideViewButtonListener
{
    Q_OBJECT

public:
    // The centre may be null.
    CovaFriendsView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter, int width,
                    int height);
    ~CovaFriendsView() override;

    ZuSlideViews* slideViews() const { return m_slideViews; }
    CovaFriendInfoView* infoView() const { return m_infoView; }
    CovaFriendProjectsView* projectsView() const { return m_projectsView; }
    CovaFriendChatView* chatView() const { return m_chatView; }
    IZuSlideViewButton* messagesButton() const { return m_messagesButton; }
    QGuiImage* marker() const { return m_marker; }
    // Null once the row is gone.
    CovaFriendTableItem* currentFriend() const;

    void messageReceived(ZuNetMessage* message) override;
    // The chat panel opened: the marker and the friend's unread mark go.
    void slideButtonChanged(bool on) override;

public slots:
    void itemSelected(CovaFriendTableItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
    ZuSlideViews* m_slideViews = nullptr;
    CovaFriendInfoView* m_infoView = nullptr;
    CovaFriendProjectsView* m_projectsView = nullptr;
    CovaFriendChatView* m_chatView = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    QGuiImage* m_marker = nullptr;
    IZuSlideViewButton* m_messagesButton = nullptr;
    // The rows belong to their list, which frees them on every rebuild.
    QPointer<CovaFriendTableItem> m_friend;
};
