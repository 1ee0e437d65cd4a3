/*
 * Shows the members of the project chosen in the project tree and, on a second slide, its
 * comments, with a button for removing a member. projectSelected sets the project; signals about
 * buddies, online states, login or the open project refresh the rows. The chosen row lives in the
 * model: selectionChanged writes it, updateList carries it over a rebuild by member id and the
 * remove button follows it. Removal is left to a message dialog over the browser's page. Comment
 * messages light a marker on the comments button until that slide is opened.
 */
#include "cova/social/covaprojectmembersview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covabuddytableitem.h"
#include "cova/social/covafriendrows.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covaprojectchatview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/izuslideviewbutton.h"
#include "views/zuitemdelegate.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"
#include "views/zuslideviews.h"
#include "views/zutablemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

namespace {
constexpr int kMembersSlidesTop = 30;
constexpr int kMembersSlidesHeight = 540;
constexpr int kMembersListHeight = 476;
constexpr int kMembersInset = 10;
constexpr int kMembersRowHeight = 50;
constexpr int kMembersButtonGap = 8;
constexpr int kMembersFontPixelSize = 14;
constexpr int kMembersCentred = 128;
constexpr int kMembersTextIndent = 40;
constexpr int kMembersProjectComment = 2;
constexpr int kMembersRemovedFromProject = 17;
const QColor kMembersRowText(204, 204, 204);
const QColor kMembersSelection(47, 56, 65);
const QColor kMembersDotPen(53, 37, 66);
const QColor kMembersOfflineDot(64, 64, 64);
const QColor kMembersOnlineDot(0, 166, 255);
const QString kMembersSlidesStyle =
    QStringLiteral("background-color: rgb(37, 40, 45); border: 1px solid rgb(107, 114, 122); border-radius: 6px;");
const QString kMembersListStyle =
    QStringLiteral("background-color: rgb(37, 40, 45); border: 0px solid rgb(107, 114, 122);");

ZuMediaProject* handlerProject()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}
} // namespace

CovaProjectMembersView::CovaProjectMembersView(QWidget* parent, CovaProjectTreeView* projectBrowser,
                                               ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                                               int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
    , m_projectBrowser(projectBrowser)
{
    // Without a client or message center nothing is built, so the slots test their widgets or the
    // model for null before use.
    if (!client || !messageCenter)
        return;
    setFixedSize(width, height);

    m_slideViews = new ZuSlideViews(this);
    m_slideViews->setButtonColors(QColor(146, 150, 153), QColor(122, 127, 130), QColor(248, 251, 254),
                                  QColor(211, 215, 217));
    m_slideViews->setTextColors(QColor(20, 20, 20), QColor(100, 100, 100));
    m_slideViews->setStyleSheet(kMembersSlidesStyle);
    m_slideViews->setFixedSize(width, kMembersSlidesHeight);
    m_slideViews->move(0, kMembersSlidesTop);

    m_model = new ZuTableModel(this, this, 1);
    m_model->setColumnTitle(0, tr("Project Members"));
    m_model->setColumnSize(0, QSize(width - kMembersInset, kMembersRowHeight));

    QFont font = QApplication::font();
    font.setPixelSize(kMembersFontPixelSize);
    setFont(font);

    m_tableView = new ZuGuiTableView(m_slideViews);
    m_tableView->setFont(largeBoldFont());
    m_tableView->setStyleSheet(kMembersListStyle);
    m_tableView->setShowGrid(false);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setModel(m_model);
    m_tableView->setFixedSize(width - kMembersInset, kMembersListHeight);
    // Connected after setModel, because the table gets a new selection model there and a
    // connection to the earlier one would be lost.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CovaProjectMembersView::selectionChanged);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->hide();

    auto* delegate = new ZuItemDelegate(this, this);
    delegate->setSelectionColor(kMembersSelection);
    m_tableView->setItemDelegate(delegate);

    m_chatView = new CovaProjectChatView(m_slideViews, client, messageCenter, width - kMembersInset, kMembersListHeight);
    m_chatView->setStyleSheet(kMembersListStyle);
    // Stays disabled until projectSelected gives it a project id.
    m_chatView->setEnabled(false);

    const QString buttonImage = imagePath(QStringLiteral("inspectorbutton.png"));
    m_slideViews->addView(tr("Project Members"), m_tableView, buttonImage, boldFont());
    // Only this slide's button is kept: the marker for new comments sits on it and
    // slideButtonChanged listens to it.
    m_commentsButton = m_slideViews->addView(tr("Project Comments"), m_chatView, buttonImage, boldFont());
    m_slideViews->showView(m_tableView);

    if (m_commentsButton) {
        m_commentsButton->addListener(this);
        m_marker = new QGuiImage(m_commentsButton->widget(), imagePath(QStringLiteral("tabmessagereceived.png")));
        // Centres the marker vertically at the left edge of the button: for heights of 30 and 10
        // it lies at 15 - 5 = 10.
        m_marker->move(0, m_commentsButton->height() / 2 - m_marker->height() / 2);
        m_marker->hide();
    }

    m_removeButton = new QGuiOnOffButton(this, imagePath(QStringLiteral("onoffbuttonlong.png")), false, true);
    m_removeButton->setTextFont(boldFont());
    m_removeButton->setText(tr("Remove Friend from Project"));
    // The button follows the slides: 30 + 540 + 8 puts it at y 578.
    m_removeButton->move(0, m_slideViews->y() + m_slideViews->height() + kMembersButtonGap);
    connect(m_removeButton, &QGuiOnOffButton::buttonReleased, this,
            &CovaProjectMembersView::removeBuddyFromProjectAction);

    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        connect(handler, &ZuMediaProjectHandler::projectLoaded, this, &CovaProjectMembersView::mediaProjectLoaded);
        connect(handler, &ZuMediaProjectHandler::projectChanged, this, &CovaProjectMembersView::projectChanged);
    }
    connect(client, &ZuMediaProjectClient::onlineStateChanged, this, &CovaProjectMembersView::onlineStateChanged);
    connect(client, &ZuMediaProjectClient::projectBuddiesListChanged, this, &CovaProjectMembersView::updateList);
    connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaProjectMembersView::loginChanged);

    m_tableView->resizeRowsToContents();

    for (int id : {ZuMediaProjectClient::kInviteBuddy, ZuMediaProjectClient::kProjectRemoveBuddy}) {
        if (QGuiValue* value = client->valueById(id))
            value->connectListener(this);
    }
    m_messageCenter->addListener(this);

    if (!client->isLoggedIn())
        m_model->clear();
    else
        updateList();
    // Nothing is chosen yet: the button says so from the start.
    updateRemoveButton();
}

CovaProjectMembersView::~CovaProjectMembersView()
{
    // m_model is set only beyond the constructor's early return, so it tells whether the view got
    // as far as registering as a listener.
    if (m_messageCenter && m_model)
        m_messageCenter->removeListener(this);
}

CovaMessageDialogView* CovaProjectMembersView::removalDialog() const
{
    return m_removalDialog;
}

void CovaProjectMembersView::projectSelected(ZuMediaProjectTreeItem* treeItem)
{
    if (!m_chatView || !treeItem || treeItem->isTrack())
        return;
    // The id is stored before updateList, which reads it; choosing the same project again spares
    // the rebuild but still passes the id to the chat.
    if (treeItem->id() != m_projectId) {
        m_projectId = treeItem->id();
        updateList();
    }
    m_chatView->setEnabled(true);
    m_chatView->setProjectId(quint64(treeItem->id()));
}

void CovaProjectMembersView::mediaProjectLoaded(ZuMediaProject* mediaProject)
{
    Q_UNUSED(mediaProject)
    if (!m_tableView)
        return;
    // clearSelection reports an empty selection, which selectionChanged ignores, so the model's
    // row is reset by hand. updateList then finds no choice to restore.
    m_tableView->clearSelection();
    m_model->setSelectedRow(-1);
    updateList();
    // Needed even after updateList, which returns without touching the button when there is no
    // handler or no shown project.
    updateRemoveButton();
}

void CovaProjectMembersView::projectChanged(ZuMediaProject* mediaProject)
{
    mediaProjectLoaded(mediaProject);
}

void CovaProjectMembersView::loginChanged()
{
    if (!m_model || !m_client)
        return;
    if (!m_client->isLoggedIn()) {
        m_model->clear();
        m_model->setSelectedRow(-1);
        updateRemoveButton();
    } else {
        updateList();
    }
}

void CovaProjectMembersView::onlineStateChanged(QString string)
{
    Q_UNUSED(string)
    updateList();
}

void CovaProjectMembersView::valueChanged(QGuiValue* value)
{
    // The values are listened to; their presses act elsewhere.
    Q_UNUSED(value)
}

void CovaProjectMembersView::updateList()
{
    // Without a handler, client or chosen project the present rows stay as they are; m_updating
    // keeps a nested call from clearing rows that are being filled.
    if (!ZuMediaProjectHandler::instance() || m_updating || !m_client || !m_model || m_projectId == 0)
        return;
    // The chosen member by id: the row goes with the rebuild.
    const ZuTableItem* selected = m_model->selectedItem(0);
    // Kept apart from the id, which is 0 when nothing is chosen: without this flag a member whose
    // id is 0 would then be picked.
    const bool hadChoice = selected != nullptr;
    const qint64 chosenId = hadChoice ? selected->id() : 0;
    m_model->clear();
    m_updating = true;
    const QList<ZuMediaProjectBuddy*> members = m_client->projectBuddies(quint64(m_projectId));
    for (ZuMediaProjectBuddy* member : members) {
        if (!member)
            continue;
        auto* item = new CovaBuddyTableItem(m_model);
        item->setId(qint64(member->m_id));
        item->setText(member->name());
        item->setName(member->name());
        item->setAlignment(kMembersCentred);
        item->setBackgroundColor(Qt::transparent);
        item->setSizeHint(QSize(-1, kMembersRowHeight));
        item->setForegroundColor(kMembersRowText);
        // paintDecoration reads this code back through the index: 1 draws the online dot, 0 the
        // offline one.
        item->setOnlineType(member->m_online ? 1 : 0);
        item->setBuddyType(onlineStateCode(member));
        m_model->addItem(item, 0);
    }
    m_tableView->resizeRowsToContents();
    // The view shows the model's choice or there is none; the button follows.
    chooseRowAgain(m_tableView, m_model,
                   [hadChoice, chosenId](const ZuTableItem* item) { return hadChoice && item->id() == chosenId; });
    m_updating = false;
    updateRemoveButton();
}

void CovaProjectMembersView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected)
    if (!m_model || !m_removeButton || selected.indexes().isEmpty())
        return;
    // Stored before the button is updated, because updateRemoveButton asks the model for the
    // selected item. Deselections return above, so code that drops the choice sets the row to -1
    // itself.
    m_model->setSelectedRow(selected.indexes().first().row());
    updateRemoveButton();
}

void CovaProjectMembersView::updateRemoveButton()
{
    if (!m_model || !m_removeButton)
        return;
    ZuMediaProject* project = handlerProject();
    // Removal acts on the open project: only its own list may offer it.
    const bool enabled = m_model->selectedItem(0) && project && m_client &&
                         project->owner() == m_client->nameOfBuddy(0) && project->projectId() == m_projectId;
    // With project 7 open and the list of project 9 shown, the button stays off even for the owner
    // of both.
    m_removeButton->setEnabled(enabled);
}

void CovaProjectMembersView::removeBuddyFromProjectAction()
{
    ZuMediaProject* project = handlerProject();
    if (!m_tableView || !m_tableView->selectionModel() || !project)
        return;
    // Reads the table's own selection rather than the model's row, so a press with nothing
    // highlighted does nothing.
    const QModelIndexList selection = m_tableView->selectionModel()->selectedIndexes();
    if (selection.isEmpty())
        return;
    ZuTableItem* item = m_model->item(selection.first().row(), 0);
    // The cast is the type test: a null item or a row of another kind opens no dialog.
    if (qobject_cast<CovaBuddyTableItem*>(item))
        showRemoveDialog(item, project);
}

void CovaProjectMembersView::showRemoveDialog(ZuTableItem* item, ZuMediaProject* project)
{
    if (!m_projectBrowser || !project || !m_client)
        return;
    delete m_removalDialog;
    // The dialog is created on the page that holds the project browser and resized to it, so it is
    // not confined to this view's area.
    QWidget* page = m_projectBrowser->parentWidget();
    m_removalDialog = createMessageDialog(page, tr("Remove Friend From Project"), m_client, kMembersRemovedFromProject,
                                          m_client->userId(), quint64(item->id()), quint64(project->projectId()));
    if (!m_removalDialog)
        return;
    m_removalDialog->resize(page->size());
    const QRect browser = m_projectBrowser->geometry();
    m_removalDialog->centerAt(
        QPoint(browser.x() / 2 + (browser.width() - 1) / 2, (browser.height() - 1) / 2));
    m_removalDialog->show();
}

QVariant CovaProjectMembersView::data(ZuTableItem* item, int role)
{
    return CovaBuddyTableItem::codeData(item, role);
}

int CovaProjectMembersView::paintDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    const int online = CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kOnlineTypeRole));
    // Any other code draws no dot, yet the same indent is returned, so the names of all rows line
    // up.
    if (painter && (online == 0 || online == 1)) {
        // Centres the dot on the row: with top 100 and height 50 this gives 119, and the inclusive
        // corners 10 to 19 and 119 to 128 make a square of 10 pixels.
        const int y = int(option.rect.height() * 0.5 + option.rect.top() - 6.0);
        // The painter belongs to the caller, so pen and brush are put back after the dot.
        painter->save();
        painter->setPen(kMembersDotPen);
        painter->setBrush(online == 1 ? kMembersOnlineDot : kMembersOfflineDot);
        painter->drawEllipse(QRect(QPoint(10, y), QPoint(19, y + 9)));
        painter->restore();
    }
    return kMembersTextIndent;
}

void CovaProjectMembersView::messageReceived(ZuNetMessage* message)
{
    if (!message || message->m_type != kMembersProjectComment || !m_marker || !m_commentsButton)
        return;
    // The marker is for comments that arrive while their slide is closed.
    if (m_commentsButton->isOff())
        m_marker->show();
}

void CovaProjectMembersView::slideButtonChanged(bool on)
{
    // Acts only when the comments slide opens; closing it leaves marker and tree rows alone.
    if (!on)
        return;
    // isHidden reports the marker's own state, so the test holds even while the view itself is off
    // screen.
    if (m_marker && !m_marker->isHidden())
        m_marker->hide();
    if (m_projectId == 0 || !m_projectBrowser || !m_projectBrowser->treeView())
        return;
    // Opening the comments counts as reading them, so each tree row with the shown project's id
    // loses its new-messages state.
    for (ZuMediaProjectTreeItem* row : m_projectBrowser->treeView()->projectItems()) {
        if (row->id() == m_projectId)
            row->setNewMessages(false);
    }
}
