#pragma once

#include "cova/social/covafriendslidepanels.h"

#include <QPointer>
#include <QWidget>

class CovaFriendTableItem;
class CovaMessageCenter;
class ZuMediaProjectClient;

// Beside the inbox or the outbox: the other user of the selected message
// on three sliding panels, profile, shared projects and chat.
class CovaFriendsMessageView : public QWidget
{
    Q_OBJECT

public:
    CovaFriendsMessageView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                           int width, int height);
    ~CovaFriendsMessageView() override;

    ZuSlideViews* slideViews() const { return m_panels.slideViews; }
    CovaFriendInfoView* infoView() const { return m_panels.infoView; }
    CovaFriendProjectsView* projectsView() const { return m_panels.projectsView; }
    CovaFriendChatView* chatView() const { return m_panels.chatView; }

public slots:
    // A null row empties the profile and the projects; the chat stays.
    void itemSelected(CovaFriendTableItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaFriendSlidePanels m_panels;
};
