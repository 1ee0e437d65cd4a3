/*
 * Builds the chat page once, in its constructor, and leaves the rest to signals. The switch's
 * index goes straight to the list as its mode, and a chat chosen in the list reaches the header
 * and the entries through the same chatSelected signal. The page keeps no record of the chosen
 * chat itself.
 */
#include "cova/social/covachattabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/zuguipanel.h"
#include "cova/social/covachatheaderview.h"
#include "cova/social/covachatinfoview.h"
#include "cova/social/covachatlistview.h"
#include "cova/shell/covaguihelpers.h"
#include "framework/imagepath.h"
#include "views/zuguimovie.h"

namespace {

constexpr int kChatTabGap = 4;
constexpr int kChatTabViewX = 204;
constexpr int kChatTabEntriesGap = 47;

} // namespace

CovaChatTabView::CovaChatTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    QGuiImage* toolbar = createPageToolbar(this);
    const int t = toolbar->height();
    m_toolPanel = new ZuGuiPanel(client, toolbar);
    m_toolPanel->loadSkinPanel(imagePath(QStringLiteral("loxskin1.xml")), QStringLiteral("chat"), true);
    m_toolPanel->setFixedSize(toolbar->size());
    m_toolPanel->move(0, 0);

    m_tabStrip = createTabSwitch(this, {tr("Rooms"), tr("Project")}, nullptr, t + kChatTabGap);
    // The list requires a client, so without one the three views below stay null and their
    // accessors return null.
    if (!client)
        return;

    m_chatList = new CovaChatListView(this, client);
    placeSideList(m_chatList, t, m_tabStrip->height());
    // The index is used as the mode unchanged, so the order of the titles above must match
    // CovaChatListView::Mode: 0 for rooms, 1 for project.
    connect(m_tabStrip, &ZuGuiMovie::indexChanged, m_chatList, &CovaChatListView::setMode);

    m_chatHeader = new CovaChatHeaderView(this, client, 0);
    m_chatHeader->move(kChatTabViewX, m_toolPanel->height() + kChatTabGap);
    connect(m_chatList, &CovaChatListView::chatSelected, m_chatHeader, &CovaChatHeaderView::setChat);

    m_chatInfo = new CovaChatInfoView(this, client);
    m_chatInfo->move(kChatTabViewX, m_toolPanel->height() + kChatTabEntriesGap);
    connect(m_chatList, &CovaChatListView::chatSelected, m_chatInfo, &CovaChatInfoView::chatChanged);
}
