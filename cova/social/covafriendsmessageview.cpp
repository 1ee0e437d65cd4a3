/*
 * Keeps the side view of a message list in step with that list: the constructor builds the sliding
 * panels once, and each announced row, null included, goes straight to the shared panel helper, so
 * the view stores no chosen row itself.
 */
#include "cova/social/covafriendsmessageview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendslidepanels.h"
#include "cova/social/covafriendtableitem.h"

CovaFriendsMessageView::CovaFriendsMessageView(QWidget* parent, ZuMediaProjectClient* client,
                                               CovaMessageCenter* messageCenter, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    resize(width, height);
    m_panels = buildFriendSlidePanels(this, client, messageCenter, width, true);
}

CovaFriendsMessageView::~CovaFriendsMessageView() = default;

void CovaFriendsMessageView::itemSelected(CovaFriendTableItem* item)
{
    showFriendInPanels(m_panels, item);
}

void CovaFriendsMessageView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}
