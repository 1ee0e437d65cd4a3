#include "cova/social/covafriendsmessageview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covafriendinfoview.h"
#include "cova/social/covafriendprojectsview.h"
#include "cova/social/covafriendslidepanels.h"
#include "cova/social/covafriendtableitem.h"
#include "views/zuslideviews.h"

CovaFriendsMessageView::CovaFriendsMessageView(QWidget* parent, ZuMediaProjectClient* client,
                                               CovaMessageCenter* messageCenter, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    resize(width, height);
    const CovaFriendSlidePanels panels = buildFriendSlidePanels(this, client, messageCenter, width, true);
    m_slideViews = panels.slideViews;
    m_infoView = panels.infoView;
    m_projectsView = panels.projectsView;
    m_chatView = panels.chatView;
    m_slideViews->showView(m_infoView);
}

CovaFriendsMessageView::~CovaFriendsMessageView() = default;

void CovaFriendsMessageView::itemSelected(CovaFriendTableItem* item)
{
    if (m_infoView)
        m_infoView->setFriend(item, false);
    if (m_projectsView)
        m_projectsView->setFriend(item);
    if (m_chatView && item)
        m_chatView->setFriend(item);
}

void CovaFriendsMessageView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}
