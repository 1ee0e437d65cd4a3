#include "cova/social/covafriendsview.h"

#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covafriendinfoview.h"
#include "cova/social/covafriendprojectsview.h"
#include "cova/social/covafriendslidepanels.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "framework/imagepath.h"
#include "views/izuslideviewbutton.h"
#include "views/zuslideviews.h"

namespace {
constexpr int kFriendsViewBuddyChatLine = 1;
} // namespace

CovaFriendsView::CovaFriendsView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                                 int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
    resize(width, height);
    const CovaFriendSlidePanels panels = buildFriendSlidePanels(this, client, messageCenter, width, false);
    m_slideViews = panels.slideViews;
    m_infoView = panels.infoView;
    m_projectsView = panels.projectsView;
    m_chatView = panels.chatView;
    m_messagesButton = panels.messagesButton;

    if (m_messagesButton) {
        m_messagesButton->addListener(this);
        m_marker = new QGuiImage(m_messagesButton->widget(), imagePath(QStringLiteral("tabmessagereceived.png")));
        m_marker->move(0, m_messagesButton->height() / 2 - m_marker->height() / 2);
        m_marker->hide();
    }
    m_slideViews->showView(m_infoView);
    if (m_messageCenter)
        m_messageCenter->addListener(this);
}

CovaFriendsView::~CovaFriendsView()
{
    if (m_messagesButton)
        m_messagesButton->removeListener(this);
    if (m_messageCenter)
        m_messageCenter->removeListener(this);
}

CovaFriendTableItem* CovaFriendsView::currentFriend() const
{
    return m_friend;
}

void CovaFriendsView::itemSelected(CovaFriendTableItem* item)
{
    m_friend = item;
    if (m_infoView)
        m_infoView->setFriend(item, false);
    if (m_projectsView)
        m_projectsView->setFriend(item);
    if (m_chatView && item)
        m_chatView->setFriend(item);
}

void CovaFriendsView::messageReceived(ZuNetMessage* message)
{
    if (!message || message->m_type != kFriendsViewBuddyChatLine || !m_marker || !m_messagesButton)
        return;
    if (m_messagesButton->isOff())
        m_marker->show();
}

void CovaFriendsView::slideButtonChanged(bool on)
{
    if (!on)
        return;
    if (m_marker && !m_marker->isHidden())
        m_marker->hide();
    if (m_friend)
        m_friend->setNewMessage(false);
}

void CovaFriendsView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}
