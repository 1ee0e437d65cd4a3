#include "cova/social/covamessagetabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "cova/social/covabuddylistview.h"
#include "cova/social/covamessageview.h"
#include "framework/imagepath.h"
#include "views/zuguimovie.h"

namespace {

constexpr QSize kMessageTabStripSize(200, 20);
constexpr int kMessageTabStripGap = 4;
constexpr int kMessageTabListGap = 6;
constexpr int kMessageTabListShrink = 2;
constexpr int kMessageTabViewX = 204;
constexpr int kMessageTabViewGap = 47;
constexpr int kMessageTabShadowOffset = 2;

} // namespace

CovaMessageTabView::CovaMessageTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* toolbar = new QGuiImage(this, imagePath(QStringLiteral("toolbar.png")));
    toolbar->move(0, 0);
    const int t = toolbar->height();

    m_tabStrip = new ZuGuiMovie(imagePath(QStringLiteral("tabSwitch.png")), {tr("Inbox"), tr("Outbox")}, nullptr,
                                this);
    m_tabStrip->move(0, t + kMessageTabStripGap);
    m_tabStrip->setFixedSize(kMessageTabStripSize);
    m_tabStrip->setColors(QColor(QStringLiteral("#F9FAFB")), QColor(QStringLiteral("#1FA097")),
                          QColor(QStringLiteral("#00AEC4")), QColor(QStringLiteral("#123437")),
                          kMessageTabShadowOffset);

    if (client) {
        m_buddyList = new CovaBuddyListView(this, client);
        m_buddyList->setFixedSize(kMessageTabStripSize.width(),
                                  m_buddyList->height() - m_tabStrip->height() - kMessageTabListShrink);
        m_buddyList->move(0, t + m_tabStrip->height() + kMessageTabListGap);
    }

    m_messageView = new CovaMessageView(this, client);
    m_messageView->move(kMessageTabViewX, t + kMessageTabViewGap);

    connect(m_tabStrip, &ZuGuiMovie::indexChanged, m_messageView, &CovaMessageView::setMode);
    if (m_buddyList)
        connect(m_buddyList, &CovaBuddyListView::buddySelected, m_messageView, &CovaMessageView::buddyChanged);
}
