/*
 * Puts the buddies page together: the toolbar with its panel, the tab strip and the buddy list,
 * and beside the list the banner and profile of the chosen buddy. Both views start with user 0 and
 * change when the list reports a selection, which goes to each of them directly. The page itself
 * only reacts to a project change, by enabling the members tab.
 */
#include "cova/social/covabuddiestabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/qguitabmovie.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covauserheaderview.h"
#include "cova/shell/covauserprofileview.h"
#include "cova/social/covabuddylistview.h"
#include "framework/imagepath.h"

namespace {

constexpr int kBuddiesTabCount = 3;
constexpr float kBuddiesDisabledOpacity = 0.3f;
constexpr int kBuddiesGap = 4;
constexpr int kBuddiesListWidth = 200;

} // namespace

CovaBuddiesTabView::CovaBuddiesTabView(QWidget* parent, ZuMediaProjectClient* client, CovaBaseProcess* process)
    : QWidget(parent)
    , m_client(client)
{
    Q_UNUSED(process)
    QGuiImage* toolbar = createPageToolbar(this);
    const int t = toolbar->height();
    m_toolPanel = new ZuGuiPanel(client, toolbar);
    m_toolPanel->loadSkinPanel(imagePath(QStringLiteral("loxskin1.xml")), QStringLiteral("buddies"), true);
    m_toolPanel->setFixedSize(toolbar->size());
    m_toolPanel->move(0, 0);

    m_tabStrip = new QGuiTabMovie(this, imagePath(QStringLiteral("buddiesprojects.png")),
                                  imagePath(QStringLiteral("buddiesprojectstext.png")), kBuddiesTabCount, false,
                                  false);
    m_tabStrip->setDisabledOpacity(kBuddiesDisabledOpacity);
    // Stays disabled until projectChanged is called for the first time; nothing here disables it
    // again.
    m_tabStrip->disableTab(kProjectMembersTab);
    m_tabStrip->move(0, t + kBuddiesGap);
    if (client)
        m_tabStrip->setModel(client->valueById(ZuMediaProjectClient::kBuddies));
    const int m = m_tabStrip->height();

    if (client) {
        m_buddyList = new CovaBuddyListView(this, client);
        placeSideList(m_buddyList, t, m);
    }
    // Without a client there is no list, and a fixed width of 200 keeps its place: the banner then
    // starts at 200 + 4 = 204.
    const int listWidth = m_buddyList ? m_buddyList->width() : kBuddiesListWidth;

    m_userHeader = new CovaUserHeaderView(this, client, 0);
    m_userHeader->move(listWidth + kBuddiesGap, m_toolPanel->height() + kBuddiesGap);
    m_userHeader->show();

    m_userProfile = new CovaUserProfileView(this, client, 0);
    // Vertically this starts right where the banner ends, since the banner already carries the gap
    // below the toolbar.
    m_userProfile->move(m_tabStrip->width() + kBuddiesGap, t + m_userHeader->height() + kBuddiesGap);
    m_userHeader->setEditable(false);
    if (m_buddyList) {
        connect(m_buddyList, &CovaBuddyListView::buddySelected, m_userHeader, &CovaUserHeaderView::buddyChanged);
        connect(m_buddyList, &CovaBuddyListView::buddySelected, m_userProfile, &CovaUserProfileView::buddyChanged);
    }
}

void CovaBuddiesTabView::projectChanged(ZuMediaProject* project)
{
    // The project is not looked at, so a call with null enables the tab too.
    Q_UNUSED(project)
    if (m_tabStrip)
        m_tabStrip->enableTab(kProjectMembersTab);
}

void CovaBuddiesTabView::valueChanged(QGuiValue* value)
{
    Q_UNUSED(value)
}
