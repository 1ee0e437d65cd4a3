/*
 * Fills a one-column table with the cloud projects that have the selected user as a member.
 * Everything happens in setFriend: it clears the model, notes the id and name of each project,
 * then asks the client for each project's members and adds a row on a match. The view is its own
 * delegate client, which is how paintDecoration comes to set the text indent. Membership is read
 * only when another row is set, so later changes do not appear by themselves.
 */
#include "cova/social/covafriendprojectsview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendtableitem.h"
#include "media/zumediaprojectproperties.h"
#include "views/zuitemdelegate.h"
#include "views/zutablemodel.h"

#include <QHeaderView>

namespace {
constexpr int kFriendSharedRowHeight = 50;
constexpr int kFriendSharedCentred = 128;
constexpr int kFriendSharedTextIndent = 5;
const QColor kFriendSharedRowText(180, 180, 180);
const QColor kFriendSharedSelection(8, 80, 208);
} // namespace

CovaFriendProjectsView::CovaFriendProjectsView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : ZuGuiTableView(parent)
    , m_client(client)
{
    resize(width, height);
    m_font = mediumFont();
    m_model = new ZuTableModel(this, this, 1);
    m_model->setColumnTitle(0, tr("Shared Projects"));
    // The resize above must come first, as the column takes its width from the view.
    m_model->setColumnSize(0, QSize(this->width(), kFriendSharedRowHeight));

    setFont(m_font);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::NoSelection);
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();

    auto* delegate = new ZuItemDelegate(this, this);
    delegate->setSelectionColor(kFriendSharedSelection);
    setItemDelegate(delegate);
}

CovaFriendProjectsView::~CovaFriendProjectsView() = default;

CovaFriendTableItem* CovaFriendProjectsView::currentFriend() const
{
    return m_friend;
}

void CovaFriendProjectsView::setFriend(CovaFriendTableItem* item)
{
    // A destroyed row turns m_friend into null, so a new row at the same address is not mistaken
    // for the old one. A null item goes on, to empty the list.
    if (item && item == m_friend)
        return;
    m_friend = item;
    // Clearing comes before the checks, so that a null row, an id of 0 or a missing client leaves
    // an empty list and not the previous friend's projects.
    m_model->clear();
    // Id 0 stands for the service itself ("Orvanta" rows): no project has it.
    if (!item || item->id() == 0 || !m_client)
        return;
    const quint64 friendId = quint64(item->id());
    // Id and name first: the member requests may renew the client's records.
    QList<QPair<qint64, QString>> projects;
    for (const ZuMediaProjectProperties* project : m_client->cloudProjects()) {
        if (project)
            projects.append({project->id(), project->name()});
    }
    for (const QPair<qint64, QString>& project : qAsConst(projects)) {
        // The client is held weakly and tested again in each round; if it is gone, the rows added
        // so far stay.
        if (!m_client)
            return;
        for (const ZuMediaProjectBuddy* member : m_client->projectBuddies(quint64(project.first))) {
            // For friend 7, a project with members 3 and 7 gets a row, and one with member 3 alone
            // does not.
            if (!member || member->m_id != friendId)
                continue;
            auto* row = new ZuTableItem(m_model);
            row->setText(project.second);
            // This id is the project's, unlike the friend row's id, which is a user id.
            row->setId(project.first);
            row->setAlignment(kFriendSharedCentred);
            row->setBackgroundColor(Qt::transparent);
            row->setSizeHint(QSize(width(), kFriendSharedRowHeight));
            row->setForegroundColor(kFriendSharedRowText);
            m_model->addItem(row, 0);
        }
    }
}

int CovaFriendProjectsView::paintDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    Q_UNUSED(painter)
    Q_UNUSED(option)
    Q_UNUSED(index)
    return kFriendSharedTextIndent;
}
