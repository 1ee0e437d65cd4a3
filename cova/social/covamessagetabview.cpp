/*
 * Lays out the messages page below its toolbar and links the parts by signals: the tab index picks
 * which messages the log shows, and the selected buddy becomes the receiver of typed lines.
 */
#include "cova/social/covamessagetabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "cova/social/covabuddylistview.h"
#include "cova/social/covamessageview.h"
#include "cova/shell/covaguihelpers.h"
#include "framework/imagepath.h"
#include "views/zuguimovie.h"

namespace {

constexpr int kMessageTabStripGap = 4;
constexpr int kMessageTabViewX = 204;
constexpr int kMessageTabViewGap = 47;

} // namespace

CovaMessageTabView::CovaMessageTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    const int t = createPageToolbar(this)->height();

    // Inbox comes first because the index goes straight to setMode, where 0 means received.
    m_tabStrip = createTabSwitch(this, {tr("Inbox"), tr("Outbox")}, nullptr, t + kMessageTabStripGap);

    if (client) {
        m_buddyList = new CovaBuddyListView(this, client);
        placeSideList(m_buddyList, t, m_tabStrip->height());
    }

    m_messageView = new CovaMessageView(this, client);
    // With a toolbar 40 high the log starts at y 87.
    m_messageView->move(kMessageTabViewX, t + kMessageTabViewGap);

    connect(m_tabStrip, &ZuGuiMovie::indexChanged, m_messageView, &CovaMessageView::setMode);
    // Without a client there is no buddy list to connect.
    if (m_buddyList)
        connect(m_buddyList, &CovaBuddyListView::buddySelected, m_messageView, &CovaMessageView::buddyChanged);
}
