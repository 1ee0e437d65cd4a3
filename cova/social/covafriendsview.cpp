/*
 * Feeds one chosen friend row to a set of sliding panels and keeps a marker on the button of the
 * chat panel. The view listens in two places: the message centre reports arriving messages, which
 * may show the marker, and the messages button reports being switched on, which hides it and
 * clears the row's unread mark. Both registrations are made in the constructor and undone in the
 * destructor.
 */
#include "cova/social/covafriendsview.h"

#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendslidepanels.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "framework/imagepath.h"
#include "views/izuslideviewbutton.h"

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
    m_panels = buildFriendSlidePanels(this, client, messageCenter, width, false);

    if (m_panels.messagesButton) {
        m_panels.messagesButton->addListener(this);
        m_marker = new QGuiImage(m_panels.messagesButton->widget(),
                                 imagePath(QStringLiteral("tabmessagereceived.png")));
        // Centred vertically at the button's left edge: a button 30 high and a marker 10 high give
        // y = 15 - 5 = 10.
        m_marker->move(0, m_panels.messagesButton->height() / 2 - m_marker->height() / 2);
        m_marker->hide();
    }
    if (m_messageCenter)
        m_messageCenter->addListener(this);
}

CovaFriendsView::~CovaFriendsView()
{
    if (m_panels.messagesButton)
        m_panels.messagesButton->removeListener(this);
    // The centre keeps bare listener pointers, so a view left registered would be called after its
    // death. The pointer here is null if the centre went first.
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
    showFriendInPanels(m_panels, item);
}

void CovaFriendsView::messageReceived(ZuNetMessage* message)
{
    if (!message || message->m_type != kFriendsViewBuddyChatLine || !m_marker || !m_panels.messagesButton)
        return;
    // The sender is not compared with the chosen friend: a chat line from any user counts.
    if (m_panels.messagesButton->isOff())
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
