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

constexpr int kChatTabListWidth = 200;
constexpr int kChatTabGap = 4;
constexpr int kChatTabListGap = 6;
constexpr int kChatTabListShrink = 2;
constexpr int kChatTabViewX = 204;
constexpr int kChatTabEntriesGap = 47;

} // namespace

CovaChatTabView::CovaChatTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* toolbar = new QGuiImage(this, imagePath(QStringLiteral("toolbar.png")));
    toolbar->move(0, 0);
    const int t = toolbar->height();
    m_toolPanel = new ZuGuiPanel(client, toolbar);
    m_toolPanel->loadSkinPanel(imagePath(QStringLiteral("loxskin1.xml")), QStringLiteral("chat"), true);
    m_toolPanel->setFixedSize(toolbar->size());
    m_toolPanel->move(0, 0);

    m_tabStrip = createTabSwitch(this, {tr("Rooms"), tr("Project")}, nullptr, t + kChatTabGap);
    if (!client)
        return;

    const int s = m_tabStrip->height();
    m_chatList = new CovaChatListView(this, client);
    m_chatList->setFixedSize(kChatTabListWidth, m_chatList->height() - s - kChatTabListShrink);
    m_chatList->move(0, s + t + kChatTabListGap);
    connect(m_tabStrip, &ZuGuiMovie::indexChanged, m_chatList, &CovaChatListView::setMode);

    m_chatHeader = new CovaChatHeaderView(this, client, 0);
    m_chatHeader->move(kChatTabViewX, m_toolPanel->height() + kChatTabGap);
    connect(m_chatList, &CovaChatListView::chatSelected, m_chatHeader, &CovaChatHeaderView::setChat);

    m_chatInfo = new CovaChatInfoView(this, client);
    m_chatInfo->move(kChatTabViewX, m_toolPanel->height() + kChatTabEntriesGap);
    connect(m_chatList, &CovaChatListView::chatSelected, m_chatInfo, &CovaChatInfoView::chatChanged);
}
