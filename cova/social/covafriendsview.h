#pragma once

#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuslideviewbuttonlistener.h"

#include "cova/social/covafriendslidepanels.h"

#include <QPointer>
#include <QWidget>

class CovaFriendTableItem;
class CovaMessageCenter;
class QGuiImage;
class ZuMediaProjectClient;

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

    ZuSlideViews* slideViews() const { return m_panels.slideViews; }
    CovaFriendInfoView* infoView() const { return m_panels.infoView; }
    CovaFriendProjectsView* projectsView() const { return m_panels.projectsView; }
    CovaFriendChatView* chatView() const { return m_panels.chatView; }
    IZuSlideViewButton* messagesButton() const { return m_panels.messagesButton; }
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
    CovaFriendSlidePanels m_panels;
    QPointer<CovaMessageCenter> m_messageCenter;
    QGuiImage* m_marker = nullptr;
    // The rows belong to their list, which frees them on every rebuild.
    QPointer<CovaFriendTableItem> m_friend;
};
