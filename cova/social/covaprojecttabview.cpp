/*
 * Builds one of two page layouts at construction and keeps the invitation controls in step with
 * the open project. In the browser layout the tree's selection feeds the members panel, while
 * signals of the project handler and the client lead to updateInvitationState(), which sets the
 * invite button and the friends left out of the list. A toggle swaps the members panel for the
 * friends list and its own invite button in the same column. In the list layout the project list
 * drives the header and the profile directly. The invitation widgets then stay null, which is why
 * the slots test their pointers.
 */
#include "cova/social/covaprojecttabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/qguimovie.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covadialogview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covaprojectheaderview.h"
#include "cova/social/covaprojectlistview.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojectprofileview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/imagepath.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "views/zuguiheaderview.h"
#include "views/zumediaprojecttreeitem.h"

namespace {

// The project browser's tree is 725 pixels wide, so the column starts 7 pixels to the right of it.
constexpr int kMembersX = 732;
constexpr int kMembersWidth = 235;
constexpr int kMembersHeight = 616;
const QString kProjectTabInviteImage = QStringLiteral("onoffbuttonlong.png");
const QColor kProjectTabHeaderText(177, 177, 177);
const QColor kProjectTabHeaderLine(90, 96, 102);
const QColor kProjectTabFriendsLine(55, 55, 55);
const QColor kProjectTabFriendsColumn(59, 63, 63);
constexpr int kProjectTabHeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
const QString kProjectTabFriendsStyle = QStringLiteral(
    "background-color: rgb(37, 40, 45); selection-background-color: transparent; border: 1px solid rgb(107, 114, "
    "122); border-radius: 6px;");
const QString kProjectTabFriendsHeaderStyle =
    QStringLiteral("QHeaderView { background: transparent;border: 0px solid transparent; border-radius: 0px;}");
// Equal to the width of the members panel, so the column keeps its edges when the two are swapped.
constexpr int kProjectTabFriendsWidth = 235;
constexpr int kProjectTabFriendsHeight = 540;
constexpr int kProjectTabFriendsTop = 30;
constexpr int kProjectTabFriendsRowHeight = 50;
constexpr int kProjectTabInviteGap = 9;
constexpr int kProjectTabInvitation = 13;
// The list layout.
const QString kProjectTabPanelName = QStringLiteral("project");
const QString kProjectTabSwitchImage = QStringLiteral("tabsprojects.png");
constexpr int kProjectTabSwitchFrames = 2;
constexpr int kProjectTabGap = 4;

} // namespace

CovaProjectTabView::CovaProjectTabView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                                       CovaMessageCenter* messageCenter, bool collaborationLayout)
    : QWidget(parent)
    , m_client(client)
    , m_projectInfo(projectInfo)
    , m_messageCenter(messageCenter)
    , m_collaborationLayout(collaborationLayout)
{
    // The flag is used once. Each builder fills its own set of member pointers, and the other set
    // stays null for the life of the widget.
    if (m_collaborationLayout)
        buildBrowserPage();
    else
        buildListPage();
}

void CovaProjectTabView::buildBrowserPage()
{
    m_projectTreeView = new CovaProjectTreeView(this, m_client, m_projectInfo, m_messageCenter);
    m_projectTreeView->move(0, 0);

    // The members view is handed the tree, so the tree has to exist first. The connection below
    // then passes it each row that the tree reports as selected.
    m_membersView = new CovaProjectMembersView(this, m_projectTreeView, m_client, m_messageCenter, kMembersWidth,
                                               kMembersHeight);
    m_membersView->move(kMembersX, 0);
    connect(m_projectTreeView, &CovaProjectTreeView::projectSelected, m_membersView,
            &CovaProjectMembersView::projectSelected);

    // Shares its origin with the members view and is created after it, because Qt stacks a later
    // sibling on top. It starts disabled and waits for one of the signals connected at the end of
    // this method to report a project.
    m_inviteProjectButton = new QGuiOnOffButton(this, imagePath(kProjectTabInviteImage), true, true);
    m_inviteProjectButton->setEnabled(false);
    m_inviteProjectButton->setTextFont(boldFont());
    m_inviteProjectButton->setText(tr("Invite Friend to Project"));
    m_inviteProjectButton->move(kMembersX, 0);
    connect(m_inviteProjectButton, &QGuiOnOffButton::buttonReleased, this,
            &CovaProjectTabView::inviteProjectButtonAction);

    auto* header = new ZuGuiHeaderView(Qt::Horizontal, this);
    header->setFont(font());
    header->setTextColor(kProjectTabHeaderText);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    header->setLineColor(kProjectTabHeaderLine);
    header->setDefaultAlignment(Qt::Alignment(kProjectTabHeaderAlignment));

    m_friendsList = new CovaFriendsListView(this, m_client, m_messageCenter, header);
    m_friendsList->setLineColor(kProjectTabFriendsLine);
    m_friendsList->setColumnColor(0, kProjectTabFriendsColumn);
    m_friendsList->setColumnTitle(0, tr("Friends"));
    m_friendsList->setStyleSheet(kProjectTabFriendsStyle);
    m_friendsList->setCompactRows(true);
    m_friendsList->setFixedSize(kProjectTabFriendsWidth, kProjectTabFriendsHeight);
    m_friendsList->setRowHeight(kProjectTabFriendsRowHeight);
    m_friendsList->move(kMembersX, kProjectTabFriendsTop);
    if (QHeaderView* own = m_friendsList->horizontalHeader())
        own->setStyleSheet(kProjectTabFriendsHeaderStyle);
    // The page opens on the members. The friends list and its button come into view through
    // inviteProjectButtonAction().
    m_friendsList->hide();
    connect(m_friendsList, &CovaFriendsListView::itemSelected, this, &CovaProjectTabView::friendItemSelected);

    // Without a client the value is null. The invitation itself starts from the release signal
    // connected below, not from this value.
    QGuiValue* inviteValue = m_client ? m_client->valueById(ZuMediaProjectClient::kInviteBuddy) : nullptr;
    m_inviteFriendButton = new QGuiOnOffButton(this, inviteValue, imagePath(kProjectTabInviteImage), true, true);
    m_inviteFriendButton->setTextFont(boldFont());
    m_inviteFriendButton->setText(tr("Invite Friend"));
    m_inviteFriendButton->setEnabled(false);
    // The list covers y 30 to 569, so the button lands at 30 + 539 + 9 = 578, level with the
    // action buttons under the project tree.
    m_inviteFriendButton->move(kMembersX, kProjectTabFriendsTop + (kProjectTabFriendsHeight - 1) + kProjectTabInviteGap);
    connect(m_inviteFriendButton, &QGuiOnOffButton::buttonReleased, this,
            &CovaProjectTabView::inviteFriendToProjectButtonAction);
    m_inviteFriendButton->hide();

    // The handler tells which project is open, the client tells when cloud projects or members
    // change. The invitation state depends on both, so both sources are connected.
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        connect(handler, &ZuMediaProjectHandler::projectLoaded, this, &CovaProjectTabView::mediaProjectLoaded);
        connect(handler, &ZuMediaProjectHandler::projectChanged, this, &CovaProjectTabView::projectChanged);
    }
    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::cloudProjectsChanged, this, &CovaProjectTabView::projectsChanged);
        connect(m_client, &ZuMediaProjectClient::projectBuddiesListChanged, this, &CovaProjectTabView::membersChanged);
    }
}

void CovaProjectTabView::buildListPage()
{
    QGuiImage* toolbar = createPageToolbar(this);
    // The toolbar's height is the top offset for the widgets placed below it, so it has to have
    // its final size at this point.
    const int t = toolbar->height();
    auto* panel = new ZuGuiPanel(m_client, toolbar);
    panel->loadSkinPanel(imagePath(QStringLiteral("loxskin1.xml")), kProjectTabPanelName, true);
    panel->setFixedSize(toolbar->size());
    panel->move(0, 0);

    auto* tabs = new QGuiMovie(this, imagePath(kProjectTabSwitchImage), kProjectTabSwitchFrames, false, false);
    tabs->setMouseHorizontal(true);
    tabs->move(0, t + kProjectTabGap);
    if (m_client)
        tabs->setModel(m_client->valueById(ZuMediaProjectClient::kLocalCloudProject));

    m_projectList = new CovaProjectListView(this, m_client, m_projectInfo);
    placeSideList(m_projectList, t, tabs->height());

    // Header and profile both start with id 0 and are filled by the same signal of the list, so
    // they follow the same selected record.
    m_projectHeader = new CovaProjectHeaderView(this, m_client, 0);
    m_projectHeader->move(m_projectList->width() + kProjectTabGap, panel->height() + kProjectTabGap);
    connect(m_projectList, &CovaProjectListView::projectPropertiesSelected, m_projectHeader,
            &CovaProjectHeaderView::projectPropertiesChanged);

    m_projectProfile = new CovaProjectProfileView(this, m_client, 0);
    m_projectProfile->move(tabs->width() + kProjectTabGap, m_projectHeader->height() + t + kProjectTabGap);
    m_projectHeader->setEditable(false);
    connect(m_projectList, &CovaProjectListView::projectPropertiesSelected, m_projectProfile,
            &CovaProjectProfileView::projectPropertiesChanged);
}

// Derives the invitation state from the given project. Ownership is compared by name, the
// project's owner against nameOfBuddy(0), the user's own name. A null project, or a client that is
// gone, disables the button. Either pointer may be null, as in the list layout.
void CovaProjectTabView::updateInvitationState(ZuMediaProject* project)
{
    if (m_inviteProjectButton)
        m_inviteProjectButton->setEnabled(project && m_client && project->owner() == m_client->nameOfBuddy(0));
    if (m_friendsList) {
        // Members of the project are left out of the friends offered. Without a project the
        // exclusion is emptied, so a member of the project closed before is offered again.
        if (project && m_client)
            m_friendsList->setExcludedBuddies(m_client->projectBuddiesOfProject(project));
        else
            m_friendsList->setExcludedBuddies({});
    }
}

void CovaProjectTabView::mediaProjectLoaded(ZuMediaProject* project)
{
    updateInvitationState(project);
    if (m_inviteProjectButton)
        m_inviteProjectButton->setEnabled(project != nullptr);
}

void CovaProjectTabView::projectChanged(ZuMediaProject* project)
{
    updateInvitationState(project);
}

void CovaProjectTabView::projectsChanged()
{
    // The signal names no project, so the open one is fetched from the handler. Without a handler
    // the controls keep their state.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler)
        return;
    ZuMediaProject* project = handler->currentProject();
    updateInvitationState(project);
    if (m_inviteProjectButton)
        m_inviteProjectButton->setEnabled(project != nullptr);
}

void CovaProjectTabView::membersChanged()
{
    // A member added or removed is offered no more, or again.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // A missing handler counts as no open project here, which empties the exclusion.
    updateInvitationState(handler ? handler->currentProject() : nullptr);
}

void CovaProjectTabView::friendItemSelected(CovaFriendTableItem* item)
{
    // A null item means that nothing is selected, and there is then no friend to invite.
    if (m_inviteFriendButton)
        m_inviteFriendButton->setEnabled(item != nullptr);
}

void CovaProjectTabView::inviteProjectButtonAction()
{
    if (!m_inviteProjectButton)
        return;
    // The button keeps its own on state, switched at each release.
    m_inviteProjectButton->setOnState(!m_inviteProjectButton->isDrawnOn());
    // The three widgets follow this one state, so the members panel and the friends list are not
    // left visible together. Only visibility changes, and the invite button keeps the enabled
    // state that friendItemSelected() gave it.
    const bool on = m_inviteProjectButton->isDrawnOn();
    if (m_friendsList)
        m_friendsList->setVisible(on);
    if (m_membersView)
        m_membersView->setVisible(!on);
    if (m_inviteFriendButton)
        m_inviteFriendButton->setVisible(on);
}

void CovaProjectTabView::inviteFriendToProjectButtonAction()
{
    // Friend and project are fetched at the click, since the open project may have changed or
    // closed after the button was enabled.
    CovaFriendTableItem* friendItem = m_friendsList ? m_friendsList->selectedItem() : nullptr;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    if (!m_client || !friendItem || !project || !m_friendsList)
        return;
    // At most one invitation dialog exists at a time. The QPointer turns null if the dialog was
    // destroyed elsewhere, so this never deletes a dead object, and deleting null does nothing.
    delete m_invitationDialog.data();
    m_invitationDialog = createMessageDialog(this, tr("Invite Friend"), m_client, kProjectTabInvitation,
                                             m_client->userId(), quint64(friendItem->id()),
                                             quint64(project->projectId()));
    if (!m_invitationDialog)
        return;
    // The dialog takes the size of the whole tab, but is centred over the project browser. That
    // one sits at x 0 and is 725 wide once built, so the centre's x is 0 + 724 / 2 = 362.
    m_invitationDialog->setFixedSize(size());
    const QRect browser = m_projectTreeView ? m_projectTreeView->geometry() : QRect();
    m_invitationDialog->centerAt(
        QPoint(browser.x() / 2 + (browser.width() - 1) / 2, (browser.height() - 1) / 2));
    m_invitationDialog->show();
}
