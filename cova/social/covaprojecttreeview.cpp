/*
 * Shows the client's local and cloud projects as rows of one tree and turns button presses into
 * project actions. The buttons do not call the actions: they drive values, and valueChanged()
 * receives the changes and dispatches them. Rows are rebuilt by updateList() or adjusted in place
 * by refreshProjectRows(), both from projectList(). updateActionStates() enables the actions that
 * fit the selected row and the open project, and has to run after either changes. Actions can run
 * nested event loops, so they guard the view and the pressed value with QPointer and set the value
 * back to 0 when done.
 */
#include "cova/social/covaprojecttreeview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/izuprojectinfo.h"
#include "cova/social/covadeleteprojectbox.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covaprojecttreebutton.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zuutilities.h"
#include "framework/zuvaluebasecontainer.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "views/zuguiheaderview.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"

#include <QDateTime>
#include <QMessageBox>

namespace {

constexpr int kTreeTop = 30;
constexpr int kTreeWidth = 725;
constexpr int kTreeHeight = 540;
constexpr int kProjectRowHeight = 40;
constexpr int kTrackRowHeight = 26;
constexpr int kButtonGap = 9;
// Qt::AlignLeft (0x01) together with Qt::AlignVCenter (0x80).
constexpr int kHeaderAlignment = 0x81;
constexpr int kMessageProjectChat = 2;
constexpr int kMessageDeleteProject = 16;
const QColor kHeaderTextColor(177, 177, 177);
const QColor kLineColor(90, 96, 102);
const QColor kSelectionColor(47, 56, 65);
const QColor kTextColor(240, 240, 240);
const QRect kMarkerRect(4, 4, 4, 14);

const char kTreeStyleSheet[] = "ZuMediaProjectTreeView {background-color: rgb(37, 40, 45); "
                               "selection-background-color: transparent; border: 1px solid rgb(107, 114, 122); "
                               "border-radius: 6px;}";
const char kHeaderStyleSheet[] = "QHeaderView { background: transparent;border: 0px solid transparent; "
                                 "border-radius: 0px;}";

// A group of rows: its value, button, offset from the tree's right edge and
// colour bar.
struct Group
{
    const char* valueName;
    // The three group ids have to form a run from kPrivateProjects to kFriendsProjects that holds
    // no id of a client action, because valueChanged() recognises a group by that range.
    int id;
    // Kept as source text, since these constants are initialised before any translator can be
    // installed. tr() translates it when the button is built.
    const char* text;
    // Counted back from the tree's last pixel column, 724: an offset of 483 puts the button at x
    // 241, 321 at 403 and 159 at 565.
    int rightOffset;
    QColor start;
    QColor end;
};

const Group kPrivateGroup{"PrivateProjects", CovaProjectTreeView::kPrivateProjects,
                          QT_TRANSLATE_NOOP("CovaProjectTreeView", "My Private Projects"), 483,
                          QColor(13, 219, 216), QColor(13, 189, 186)};
const Group kSharedGroup{"SharedProjects", CovaProjectTreeView::kSharedProjects,
                         QT_TRANSLATE_NOOP("CovaProjectTreeView", "My Shared Projects"), 321,
                         QColor(230, 119, 242), QColor(230, 89, 212)};
const Group kFriendsGroup{"FriendsProjects", CovaProjectTreeView::kFriendsProjects,
                          QT_TRANSLATE_NOOP("CovaProjectTreeView", "Friends Shared Projects"), 159,
                          QColor(207, 142, 44), QColor(207, 112, 14)};

// An action button below the tree: its client value and offset from the
// tree's right edge (-1: at the left edge).
struct Action
{
    int valueId;
    const char* text;
    int rightOffset;
};

// With the tree's last column at 724 the offsets give x 225, 395 and 565, so the last button
// stands exactly below that of the friends' group.
const Action kLowerActions[] = {
    {ZuMediaProjectClient::kDeleteProject, QT_TRANSLATE_NOOP("CovaProjectTreeView", "Delete Project"), -1},
    {ZuMediaProjectClient::kDownloadProject, QT_TRANSLATE_NOOP("CovaProjectTreeView", "Download Project"), 499},
    {ZuMediaProjectClient::kUploadProject, QT_TRANSLATE_NOOP("CovaProjectTreeView", "Sync Project"), 329},
    {ZuMediaProjectClient::kLoadProject, QT_TRANSLATE_NOOP("CovaProjectTreeView", "Open Project"), 159},
};

// The client values the browser acts on, in the order it listens to them.
const int kListenedValues[] = {ZuMediaProjectClient::kLoadProject, ZuMediaProjectClient::kCreateProject,
                               ZuMediaProjectClient::kDeleteProject, ZuMediaProjectClient::kUploadProject,
                               ZuMediaProjectClient::kDownloadProject};

// Actions that update the tree themselves once they released their value.
const int kSelfUpdatingActions[] = {ZuMediaProjectClient::kUploadProject, ZuMediaProjectClient::kDownloadProject,
                                    ZuMediaProjectClient::kLoadProject};

QGuiOnOffButton* makeButton(QWidget* parent, QGuiValue* value, const QString& text)
{
    auto* button = new QGuiOnOffButton(parent, value, imagePath(QStringLiteral("onoffbutton.png")), false, true);
    button->setTextFont(boldFont());
    button->setText(text);
    return button;
}

// The application object receives the progress of the client's sync, open and download calls.
ZuProgressHandler* progressHandler()
{
    return ZuApplication::current();
}

} // namespace

CovaProjectTreeView::CovaProjectTreeView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                                         CovaMessageCenter* messageCenter)
    : QWidget(parent)
    , m_client(client)
    , m_projectInfo(projectInfo)
    , m_messageCenter(messageCenter)
{
    // Without a client or project information nothing is built, and m_tree and m_groupValues stay
    // null. The slots test m_tree for this reason.
    if (!client || !projectInfo)
        return;
    build();
}

CovaProjectTreeView::~CovaProjectTreeView()
{
    // The message centre must not keep a listener that no longer exists. The signal connections
    // need no such step, as Qt ends them with the object.
    if (m_messageCenter)
        m_messageCenter->removeListener(this);
}

void CovaProjectTreeView::build()
{
    QGuiOnOffButton* create = makeButton(this, clientValue(ZuMediaProjectClient::kCreateProject), tr("Create Project"));
    create->move(0, 0);

    auto* header = new ZuGuiHeaderView(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setFont(normalFont());
    header->setTextColor(kHeaderTextColor);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->setLineColor(kLineColor);
    header->setDefaultAlignment(Qt::Alignment(kHeaderAlignment));
    header->setSortButtonsPixmap(imagePath(QStringLiteral("sortbuttons.png")));
    // As the header's client this view supplies hasSortButton() and sortState(). The tree is
    // created only after this, so sortState() has to be able to answer without one.
    header->setClient(this);

    m_tree = new ZuMediaProjectTreeView(this, header);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_tree->setStyleSheet(QLatin1String(kTreeStyleSheet));
    m_tree->setFont(normalFont());
    m_tree->setProjectRowHeight(kProjectRowHeight);
    m_tree->setTrackRowHeight(kTrackRowHeight);
    m_tree->setSelectionColor(kSelectionColor);
    m_tree->setFixedSize(kTreeWidth, kTreeHeight);
    m_tree->setTextColor(kTextColor);
    m_tree->setBackgroundColor(kLineColor);
    m_tree->setLineColor(kLineColor);
    m_tree->setBranchPixmaps(imagePath(QStringLiteral("branchclosed.png")), imagePath(QStringLiteral("branchopen.png")));
    m_tree->setMessagePixmap(imagePath(QStringLiteral("messagereceivedsmall.png")));
    m_tree->setCloudPixmap(imagePath(QStringLiteral("cloudicon.png")));
    m_tree->setLocalPixmap(imagePath(QStringLiteral("houseicon.png")));
    m_tree->setCloudDownPixmap(imagePath(QStringLiteral("clouddown.png")));
    m_tree->setCloudUpPixmap(imagePath(QStringLiteral("cloudup.png")));
    m_tree->setCheckBoxPixmap(imagePath(QStringLiteral("checkbox.png")));
    m_tree->setScrollBarStyleSheet(scrollBarStyleSheet());
    m_tree->move(0, kTreeTop);
    connect(m_tree, &ZuMediaProjectTreeView::projectItemSelected, this, &CovaProjectTreeView::projectItemSelected);
    if (QHeaderView* own = m_tree->header())
        own->setStyleSheet(QLatin1String(kHeaderStyleSheet));

    // While the flag is set applyGroupFilter() returns at once. A change reported during the
    // filling would otherwise find groups without a value, and those count as switched off.
    m_updating = true;
    m_groupValues = std::make_unique<ZuValueBaseContainer>(this);
    for (const Group* group : {&kPrivateGroup, &kSharedGroup, &kFriendsGroup})
        m_groupValues->addValue(QLatin1String(group->valueName), group->id, 1.0, true, false);
    m_updating = false;

    const int rightEdge = m_tree->width() - 1;
    for (const Group* group : {&kPrivateGroup, &kSharedGroup, &kFriendsGroup}) {
        auto* button = new CovaProjectTreeButton(this, tr(group->text), groupValue(group->id),
                                                 imagePath(QStringLiteral("onoffbutton.png")), false, true);
        button->setTextFont(boldFont());
        button->setMarker(true);
        button->setMarkerColors(group->start, group->end);
        button->setMarkerRect(kMarkerRect);
        button->move(rightEdge - group->rightOffset, 0);
    }

    // The lower row starts at 30 + 540 - 1 + 9 = 578.
    const int lowerTop = m_tree->y() + m_tree->height() - 1 + kButtonGap;
    int lowerBottom = lowerTop;
    for (const Action& action : kLowerActions) {
        QGuiOnOffButton* button = makeButton(this, clientValue(action.valueId), tr(action.text));
        button->move(action.rightOffset < 0 ? 0 : rightEdge - action.rightOffset, lowerTop);
        // QRect::bottom() is the last row inside the button, so one is added to get the height the
        // view needs.
        lowerBottom = qMax(lowerBottom, button->geometry().bottom() + 1);
    }
    // Large enough for every child: nothing of the browser is clipped.
    resize(m_tree->width(), lowerBottom);

    for (int id : kListenedValues) {
        if (QGuiValue* value = clientValue(id))
            value->connectListener(this);
    }

    connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaProjectTreeView::loginChanged);
    connect(m_client, &ZuMediaProjectClient::localProjectsChanged, this, &CovaProjectTreeView::localProjectsChanged);
    connect(m_client, &ZuMediaProjectClient::cloudProjectsChanged, this, &CovaProjectTreeView::cloudProjectsChanged);
    connect(m_client, &ZuMediaProjectClient::cloudProjectIsDirty, this, &CovaProjectTreeView::cloudProjectIsDirty);
    connect(m_client, &ZuMediaProjectClient::cloudProjectSizeChanged, this,
            &CovaProjectTreeView::cloudProjectSizeChanged);
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        connect(handler, &ZuMediaProjectHandler::projectLoaded, this, &CovaProjectTreeView::mediaProjectLoaded);
        connect(handler, &ZuMediaProjectHandler::projectChanged, this, &CovaProjectTreeView::projectChanged);
        connect(handler, &ZuMediaProjectHandler::projectAboutToBeDeleted, this,
                &CovaProjectTreeView::projectAboutToBeDeleted);
    }

    // No row is selected yet, and each of the four actions requires one, so they start disabled.
    updateActionStates();
    if (m_messageCenter)
        m_messageCenter->addListener(this);
    // loginChanged() makes the same choice again at each log-in or log-out.
    if (m_client->isLoggedIn())
        updateList();
    else
        m_tree->resetModel();
}

QGuiValue* CovaProjectTreeView::groupValue(int id) const
{
    return m_groupValues ? m_groupValues->valueById(id) : nullptr;
}

QGuiValue* CovaProjectTreeView::clientValue(int id) const
{
    return m_client ? m_client->valueById(id) : nullptr;
}

ZuMediaProject* CovaProjectTreeView::currentProject() const
{
    // Asked for at each use and not stored, because an action can replace or close the open
    // project.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}

QString CovaProjectTreeView::ownName() const
{
    // Buddy 0 is the user. This name is compared with the owner names of the rows.
    return m_client ? m_client->nameOfBuddy(0) : QString();
}

// ---- project lists

QList<ZuMediaProjectProperties*> CovaProjectTreeView::projectList(bool cloud) const
{
    // Splits the projects by id into two lists that share no project. With local ids 1 and 2 and
    // cloud ids 2 and 3, the local list holds 2 and the cloud list holds 3. Project 1 is in
    // neither, since a local project is listed only if the cloud has its id too.
    if (!m_client)
        return {};
    const QList<ZuMediaProjectProperties*> clouds = m_client->cloudProjects();
    QList<ZuMediaProjectProperties*> both;
    for (ZuMediaProjectProperties* local : m_client->localProjects()) {
        const bool listed = std::any_of(clouds.cbegin(), clouds.cend(), [local](const ZuMediaProjectProperties* record) {
            return record->id() == local->id();
        });
        // contains() compares pointers, so this keeps out a record listed twice, not a second
        // record with the same id.
        if (listed && !both.contains(local))
            both.append(local);
    }
    if (!cloud)
        return both;
    QList<ZuMediaProjectProperties*> cloudOnly;
    for (ZuMediaProjectProperties* record : clouds) {
        const bool downloaded = std::any_of(both.cbegin(), both.cend(), [record](const ZuMediaProjectProperties* local) {
            return local->id() == record->id();
        });
        if (!downloaded)
            cloudOnly.append(record);
    }
    return cloudOnly;
}

QList<ZuMediaProjectProperties*> CovaProjectTreeView::allProjects() const
{
    if (!m_client)
        return {};
    // Unlike projectList() this does not merge the copies: a project that is both local and in the
    // cloud appears twice, its local record first.
    return m_client->localProjects() + m_client->cloudProjects();
}

ZuMediaProjectProperties* CovaProjectTreeView::selectedProjectRecord() const
{
    // The result is the client's own record. Callers must fetch it again after anything that may
    // run an event loop, as deleteProject() and loadProject() do, because the client's lists may
    // have changed by then.
    ZuMediaProjectTreeItem* row = m_tree ? m_tree->selectedProjectItem() : nullptr;
    if (!row || row->text().isEmpty() || !m_client)
        return nullptr;
    // Two projects may share a name: the row's id tells them apart, and a
    // house row means the local copy.
    const QList<ZuMediaProjectProperties*> locals = m_client->localProjects();
    const QList<ZuMediaProjectProperties*> clouds = m_client->cloudProjects();
    // Both lists are searched in either case, and the row's kind only decides which copy is found
    // first.
    const QList<ZuMediaProjectProperties*> ordered = row->isCloudProject() ? clouds + locals : locals + clouds;
    for (ZuMediaProjectProperties* record : ordered) {
        // The name has to match as well as the id, so a project renamed after its row was built
        // gives null.
        if (record->id() == row->id() && record->name() == row->text())
            return record;
    }
    return nullptr;
}

// ---- rows

void CovaProjectTreeView::addProjectRow(ZuMediaProjectProperties* record, bool cloud)
{
    if (!record || !m_tree || !m_client)
        return;
    // An own project belongs to the shared group as soon as it has buddies, otherwise to the
    // private one. A project of someone else takes the friends' colours and gets no shared flag
    // here, since applyGroupFilter() sorts it by its owner alone.
    const bool own = record->ownerId() == qint64(m_client->userId());
    ZuMediaProjectTreeItem* row = m_tree->addProjectItem(record, !cloud);
    if (!row)
        return;
    if (own) {
        const bool shared = !m_client->projectBuddies(quint64(record->id())).isEmpty();
        const Group& group = shared ? kSharedGroup : kPrivateGroup;
        row->setHighlightColors(group.start, group.end);
        row->setShared(shared);
    } else {
        row->setHighlightColors(kFriendsGroup.start, kFriendsGroup.end);
    }
    row->setCloudProject(cloud);
    const qint64 size = m_client->cloudProjectSize(quint64(record->id()), false);
    // A negative size is shown as 0 bytes. Cast to unsigned directly, -1 would become
    // 18446744073709551615.
    row->setSizeText(byteSizeText(quint64(qMax<qint64>(size, 0))));
}

void CovaProjectTreeView::addProjectRows(const QList<ZuMediaProjectProperties*>& list, bool cloud)
{
    for (ZuMediaProjectProperties* record : list)
        addProjectRow(record, cloud);
}

void CovaProjectTreeView::updateList()
{
    if (m_updating || !m_client || !m_tree || !ZuMediaProjectHandler::instance())
        return;
    // The selection is remembered as text and id, not as a pointer, because the rows are built
    // anew below.
    ZuMediaProjectTreeItem* selected = m_tree->selectedProjectItem();
    const QString selectedText = selected ? selected->text() : QString();
    const qint64 selectedId = selected ? selected->id() : -1;

    // Sorting is off during the filling, so that the tree is not sorted again at each added row,
    // and is switched on before the selection is restored.
    m_tree->setSortingEnabled(false);
    m_tree->resetModel();
    // Until the flag is cleared, a nested updateList() or a change of a group button returns at
    // once and does not work on a half-filled tree.
    m_updating = true;
    addProjectRows(projectList(false), false);
    addProjectRows(projectList(true), true);
    m_tree->setSortingEnabled(true);
    if (ZuMediaProject* current = currentProject())
        m_tree->setMediaProject(current);
    // An empty text means that nothing was selected before. A row with id 0 is not selected again
    // either.
    if (!selectedText.isEmpty() && selectedId != 0)
        m_tree->selectProjectItem(selectedText, selectedId);
    m_updating = false;
}

void CovaProjectTreeView::refreshProjectRows(bool cloud)
{
    if (!m_client || !m_tree)
        return;
    // Corrects the rows of one kind without rebuilding them. Say project 2 was downloaded and
    // project 3 was not: the cloud list is then {3} while the cloud rows are still 2 and 3. Row 2
    // finds no record and becomes a local row, row 3 stays a cloud row, and nothing is left to
    // add.
    QList<ZuMediaProjectProperties*> list = projectList(cloud);
    const QList<ZuMediaProjectTreeItem*> rows = cloud ? m_tree->cloudProjectItems() : m_tree->localProjectItems();
    // A row whose project left the list of its kind changes kind.
    for (ZuMediaProjectTreeItem* row : rows) {
        // The other kind is assumed first, and a match in the list turns the row back.
        row->setCloudProject(!cloud);
        for (ZuMediaProjectProperties* record : list) {
            if (record->id() == row->id()) {
                row->setCloudProject(cloud);
                // A matched record leaves this local copy of the list, so that the second loop
                // sees only projects without a row of this kind. The break has to follow at once,
                // because removeAll() changes the list being iterated.
                list.removeAll(record);
                break;
            }
        }
    }
    for (ZuMediaProjectProperties* record : list) {
        // The project may already have a row of the other kind, which is then switched and not
        // added a second time.
        if (ZuMediaProjectTreeItem* row = m_tree->findProjectItem(record->name(), record->id()))
            row->setCloudProject(cloud);
        else
            addProjectRow(record, cloud);
    }
    m_tree->viewport()->update();
}

void CovaProjectTreeView::applyGroupFilter()
{
    if (m_updating || !m_tree)
        return;
    // Stops the filter from starting itself again if hiding a row leads back here.
    m_updating = true;
    const auto shown = [this](int id) {
        QGuiValue* value = groupValue(id);
        // Values are floating point, and a group counts as switched on from 0.5 upwards. A missing
        // value counts as off.
        return value && value->value() >= 0.5;
    };
    const bool showPrivate = shown(kPrivateProjects);
    const bool showShared = shown(kSharedProjects);
    const bool showFriends = shown(kFriendsProjects);
    const QString own = ownName();
    const QList<ZuMediaProjectTreeItem*> rows = m_tree->projectItems();
    // The position in projectItems() is also the index given to setProjectRowVisible(), so both
    // have to use the same order.
    for (int i = 0; i < rows.size(); ++i) {
        const ZuMediaProjectTreeItem* row = rows.at(i);
        // The owner decides first. An own row follows the shared or the private button according
        // to its flag, and any other row follows the friends' button whatever its flag says.
        const bool visible = row->owner() == own ? (row->isShared() ? showShared : showPrivate) : showFriends;
        m_tree->setProjectRowVisible(i, visible);
    }
    m_updating = false;
}

void CovaProjectTreeView::updateActionStates()
{
    if (!ZuMediaProjectHandler::instance() || !m_client)
        return;
    // Sync and open exclude each other. With project 7 open, selecting row 7 enables sync and row
    // 8 enables open. With no project open, any selected project row can be opened.
    ZuMediaProject* current = currentProject();
    ZuMediaProjectTreeItem* row = m_tree ? m_tree->selectedProjectItem() : nullptr;
    const auto enable = [this](int id, bool enabled) {
        if (QGuiValue* value = clientValue(id))
            value->setEnabled(enabled);
    };
    // A track row's id is its track's, which may equal any project's.
    enable(ZuMediaProjectClient::kUploadProject,
           current && row && !row->isTrack() && current->projectId() == row->id());
    enable(ZuMediaProjectClient::kLoadProject,
           row && !row->isTrack() && (!current || current->projectId() != row->id()));
    enable(ZuMediaProjectClient::kDownloadProject, row && row->isCloudProject());
    // Logged out, deleteProject() would do no more than release its value, so the log-in is
    // required here too.
    enable(ZuMediaProjectClient::kDeleteProject, row && row->owner() == ownName() && m_client->isLoggedIn());
}

// ---- actions

void CovaProjectTreeView::valueChanged(QGuiValue* value)
{
    if (!value || !m_tree)
        return;
    const int id = value->id();
    // Groups are handled before the test for a press, because a group button going to 0 has to
    // hide its rows.
    if (id >= kPrivateProjects && id <= kFriendsProjects) {
        applyGroupFilter();
        return;
    }
    // Only presses act; the actions' own releases come back here as 0.
    if (value->value() == 0.0)
        return;
    switch (id) {
    case ZuMediaProjectClient::kCreateProject:
        createProject(value);
        break;
    case ZuMediaProjectClient::kDeleteProject:
        deleteProject(value);
        break;
    case ZuMediaProjectClient::kDownloadProject:
        downloadProject(value);
        break;
    case ZuMediaProjectClient::kUploadProject:
        syncProject(value);
        break;
    case ZuMediaProjectClient::kLoadProject:
        loadProject(value);
        break;
    default:
        break;
    }
}

// The actions below call what may show boxes (the name input, the client's
// and the project controller's boxes), whose loops may close the view: each
// looks that the view is still there before it goes on.
void CovaProjectTreeView::createProject(QGuiValue* value)
{
    const QPointer<CovaProjectTreeView> self(this);
    // Guarded separately from the view: the value comes from the client and has to be released
    // even if the view was closed in the meantime.
    const QPointer<QGuiValue> pressed(value);
    const QString name = m_projectInfo->cloudProjectName();
    if (self && !name.isEmpty()) {
        if (ZuMediaProject* project = m_client->createProject(name)) {
            // The created project may carry another node name than the one entered, and the
            // entered name is then kept for display.
            if (project->nodeName() != name)
                project->setDisplayName(name);
            if (self && m_projectInfo->isHostMode()) {
                m_projectInfo->refreshHostMirror();
                m_client->syncProject(project, progressHandler());
            }
            // Not tied to the view, so the new project is saved even if the view was closed while
            // it was being created.
            if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
                handler->saveProject(true, false);
        }
        if (self) {
            // The open project is asked for again, since the calls above may have changed it.
            mediaProjectLoaded(currentProject());
            updateActionStates();
        }
    }
    if (pressed)
        pressed->setValue(0.0);
}

void CovaProjectTreeView::deleteProject(QGuiValue* value)
{
    ZuMediaProjectProperties* record = selectedProjectRecord();
    // Id 0 marks a record without a cloud project. No box has run so far, so the value can still
    // be used without a guard.
    if (!record || record->id() == 0 || !m_tree->selectedProjectItem()) {
        value->setValue(0.0);
        return;
    }
    const QPointer<CovaProjectTreeView> self(this);
    const QPointer<QGuiValue> pressed(value);
    // Copied first: the box may outlive the record.
    const qint64 projectId = record->id();
    if (m_client->isLoggedIn()) {
        const QStringList kept = ZuMediaProjectClient::keptFilesIn(m_client->localProjectFolder(record));
        // The operands are evaluated from left to right, so the view is tested after the box has
        // closed.
        if (confirmCloudProjectDelete(this, record->name(), kept) && self) {
            // Looked up again because the lists or the selection may have changed while the box
            // was open. The row is removed only if it is still the confirmed project, while the
            // message below uses the copied id in any case.
            record = selectedProjectRecord();
            ZuMediaProject* open = currentProject();
            const bool wasOpen = open && open->projectId() == projectId;
            if (wasOpen)
                m_tree->clear();
            if (record && record->id() == projectId)
                m_tree->removeProjectItem(record);
            // The open project is saved before the delete message goes out. Saving may show a box
            // of its own, hence the second test of the view below.
            if (wasOpen) {
                if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
                    handler->saveProject(true, false);
            }
            if (self) {
                auto* message = new ZuNetMessage(kMessageDeleteProject, m_client->userId(), QStringLiteral(""), 0,
                                                 quint64(projectId));
                message->m_date = QDateTime::currentMSecsSinceEpoch();
                m_client->handleMessage(message, true);
                m_projectInfo->releaseHostProject(quint64(projectId));
                // Removing the row can move the selection. Reporting the row selected now lets the
                // listeners of projectSelected follow.
                if (ZuMediaProjectTreeItem* row = m_tree->selectedProjectItem())
                    projectItemSelected(row);
                updateActionStates();
            }
        }
    }
    if (pressed)
        pressed->setValue(0.0);
}

void CovaProjectTreeView::downloadProject(QGuiValue* value)
{
    const QPointer<CovaProjectTreeView> self(this);
    const QPointer<QGuiValue> pressed(value);
    if (ZuMediaProjectProperties* record = selectedProjectRecord())
        openProject(record, false);
    // Has to come before mediaProjectLoaded(), which returns without doing anything while this
    // value is still 1.
    if (pressed)
        pressed->setValue(0.0);
    if (self)
        mediaProjectLoaded(currentProject());
}

void CovaProjectTreeView::syncProject(QGuiValue* value)
{
    const QPointer<CovaProjectTreeView> self(this);
    const QPointer<QGuiValue> pressed(value);
    ZuMediaProject* current = currentProject();
    if (!current) {
        showWarningMessage(this, QStringLiteral("Orvanta"), tr("No project loaded"), QMessageBox::Ok);
        if (pressed)
            pressed->setValue(0.0);
        return;
    }
    // The mirror is refreshed before the sync, in the same order as in createProject().
    m_projectInfo->refreshHostMirror();
    const bool synced = m_client->syncProject(current, progressHandler());
    // Released before mediaProjectLoaded() for the same reason as in downloadProject().
    if (pressed)
        pressed->setValue(0.0);
    if (!self)
        return;
    mediaProjectLoaded(currentProject());
    updateActionStates();
    // After a failed sync the marks stay, as the changes they point to are still pending.
    if (synced)
        m_tree->clearDirtyMarks();
}

void CovaProjectTreeView::loadProject(QGuiValue* value)
{
    ZuMediaProjectProperties* record = selectedProjectRecord();
    if (!record) {
        value->setValue(0.0);
        return;
    }
    const QPointer<CovaProjectTreeView> self(this);
    const QPointer<QGuiValue> pressed(value);
    // The selected record may be the local or the cloud one. The path is taken from the cloud
    // record with the same id in both cases.
    const QString path = m_client->localProjectFile(m_client->cloudProjectById(quint64(record->id())));
    // May ask in a box first.
    const bool prepared = m_projectInfo->prepareCloudConnection(path);
    if (!self || !prepared) {
        if (pressed)
            pressed->setValue(0.0);
        return;
    }
    m_tree->setBusy(true);
    // The record is fetched again, since the question before may have outlived the first one.
    // openProject() accepts null.
    openProject(selectedProjectRecord(), true);
    if (pressed)
        pressed->setValue(0.0);
    if (!self)
        return;
    mediaProjectLoaded(currentProject());
    // A view closed during the opening has taken its tree with it, so the busy state is ended only
    // here.
    m_tree->setBusy(false);
}

void CovaProjectTreeView::openProject(ZuMediaProjectProperties* record, bool keepLocalWork)
{
    if (!record)
        return;
    const QPointer<CovaProjectTreeView> self(this);
    if (m_client->isLoggedIn()) {
        // Open goes through openCloudProject(), Download through downloadProject(). Logged out,
        // neither runs, and only the rows and action states are refreshed.
        ZuMediaProject* project = keepLocalWork ? m_client->openCloudProject(record, progressHandler())
                                                : m_client->downloadProject(record, progressHandler());
        // The client saved the opened project (a failure has had its box).
        if (!self)
            return;
        // Called from a running action this returns early, because the action's value is still 1.
        // The caller repeats it after releasing the value.
        mediaProjectLoaded(project);
        // The record passed in may be one of those cleared here, so it must not be used after this
        // line. refreshProjectRows() then asks the client for its local projects again.
        m_client->clearLocalProjectRecords();
    }
    refreshProjectRows(false);
    updateActionStates();
}

// ---- slots

void CovaProjectTreeView::mediaProjectLoaded(ZuMediaProject* project)
{
    // During a load, download or sync the handler can report the project while the work is still
    // going on. Such a report is skipped, since the action calls this method itself once its value
    // is back at 0.
    for (int id : kSelfUpdatingActions) {
        QGuiValue* value = clientValue(id);
        if (value && value->value() == 1.0)
            return;
    }
    if (!m_tree)
        return;
    if (project)
        m_tree->setMediaProject(project);
    else
        m_tree->clear();
    updateActionStates();
}

void CovaProjectTreeView::projectChanged(ZuMediaProject* project)
{
    mediaProjectLoaded(project);
}

void CovaProjectTreeView::projectAboutToBeDeleted(ZuMediaProject*)
{
    // The signal comes before the deletion, so the tree can let go of the project while it still
    // exists.
    if (m_tree)
        m_tree->clear();
}

void CovaProjectTreeView::projectItemSelected(ZuMediaProjectTreeItem* item)
{
    if (!m_tree)
        return;
    // The states come before the signal, so that its listeners find the actions already matching
    // the new row. A null item updates the states but emits nothing.
    updateActionStates();
    if (item)
        emit projectSelected(item);
}

void CovaProjectTreeView::loginChanged()
{
    if (!m_tree || !m_client)
        return;
    if (!m_client->isLoggedIn())
        m_tree->resetModel();
    else
        updateList();
}

void CovaProjectTreeView::localProjectsChanged()
{
    refreshProjectRows(false);
}

void CovaProjectTreeView::cloudProjectsChanged()
{
    refreshProjectRows(true);
}

void CovaProjectTreeView::cloudProjectIsDirty(qulonglong projectId)
{
    if (m_tree)
        m_tree->setCloudProjectDirty(projectId, true);
}

void CovaProjectTreeView::cloudProjectSizeChanged(qulonglong projectId, qulonglong projectSize)
{
    if (!m_tree)
        return;
    bool shown = false;
    for (ZuMediaProjectTreeItem* row : m_tree->projectItems()) {
        // The loop goes on after a match, so every row with this id gets the new size. A repaint
        // is requested only if there was one.
        if (quint64(row->id()) != projectId)
            continue;
        row->setSizeText(byteSizeText(projectSize));
        shown = true;
    }
    if (shown)
        m_tree->viewport()->update();
}

void CovaProjectTreeView::messageReceived(ZuNetMessage* message)
{
    if (!message || !m_tree || message->m_type != kMessageProjectChat)
        return;
    ZuMediaProjectTreeItem* selected = m_tree->selectedProjectItem();
    for (ZuMediaProjectTreeItem* row : m_tree->projectItems()) {
        // The selected row is not marked, because the chat of the selected project is the one on
        // show beside the browser.
        if (row != selected && row->id() == qint64(message->m_projectId))
            row->setNewMessages(true);
    }
}

bool CovaProjectTreeView::hasSortButton(int column)
{
    // Columns count from 0, so the first two carry a sort button.
    return column == 0 || column == 1;
}

int CovaProjectTreeView::sortState(int column)
{
    return m_tree ? m_tree->columnSortState(column) : 0;
}
