/*
 * Lists the user's own audio and MIDI tracks and lets a press in column 0 switch each one's
 * exclusion. The project handler's signal leads to projectChanged, which follows the new project's
 * signals; these run mediaProjectChanged, which refills the model. For drawing, paintDecoration
 * asks the index for the sync role, whose answer comes from data. A press goes the other way, from
 * pressed to the track, then the item, then a save of the project. The sync type is thus held
 * twice, in the track and in the item, and both have to change together.
 */
#include "cova/shell/covatrackstabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/controlimages.h"
#include "controls/qguiimage.h"
#include "controls/zuguipanel.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covatrackstableitem.h"
#include "framework/imagepath.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/zuitemdelegate.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <QPainter>

namespace {

const QString kTracksSkinFile = QStringLiteral("loxskin1.xml");
const QString kTracksPanel = QStringLiteral("covatransportsync");
const QString kTracksToolbarImage = QStringLiteral("toolbar.png");
const QString kTracksAreaImage = QStringLiteral("mainbglarge.png");
const QString kTracksOfflineImage = QStringLiteral("buddyoffline.png");
const QString kTracksOnlineImage = QStringLiteral("buddyonline.png");
const QString kTracksFontFamily = QStringLiteral("PT sans");
const QString kTracksTableStyle = QStringLiteral("background-color: transparent;");
const QColor kTracksSelectionColor(8, 80, 208);
constexpr int kTracksFontPixels = 16;
constexpr int kTracksAreaGap = 9;
constexpr int kTracksColumns = 2;
constexpr int kTracksSwitchColumn = 0;
constexpr int kTracksItemAlignment = Qt::AlignVCenter;
constexpr int kTracksSynchronised = 1;
constexpr int kTracksLeftOut = 0;

} // namespace

CovaTracksTabView::CovaTracksTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    // Registers the type name before data first builds a variant with it.
    covaTrackSyncMetaType();
    auto* toolbar = new QGuiImage(this, imagePath(kTracksToolbarImage));
    toolbar->move(0, 0);
    m_panel = new ZuGuiPanel(client, toolbar);
    m_panel->buildFromFile(imagePath(kTracksSkinFile), kTracksPanel, true);
    m_panel->move(0, 0);

    m_area = new QGuiImage(this, imagePath(kTracksAreaImage));
    // The area hangs below the panel, so the panel must be built before its height is read; the
    // page's fixed size in turn follows from the area's position.
    m_area->move(0, m_panel->height() + kTracksAreaGap);
    setFixedSize(qMax(toolbar->width(), m_area->width()), m_area->y() + m_area->height());

    m_font.setPixelSize(kTracksFontPixels);
    m_font.setFamily(kTracksFontFamily);
    setFont(m_font);

    // Loaded before fitTable runs, because the column widths come from the online image; with no
    // image the switch column would be 0 wide.
    loadCachedPixmap(imagePath(kTracksOfflineImage), m_offlinePixmap);
    loadCachedPixmap(imagePath(kTracksOnlineImage), m_onlinePixmap);

    m_model = new ZuTableModel(this, this, kTracksColumns);
    m_tableView = new ZuGuiTableView(m_area);
    m_tableView->setStyleSheet(kTracksTableStyle);
    m_tableView->setFont(m_font);
    m_tableView->setShowGrid(false);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    m_tableView->setModel(m_model);
    auto* delegate = new ZuItemDelegate(m_tableView, this);
    delegate->setSelectionColor(kTracksSelectionColor);
    m_tableView->setItemDelegate(delegate);
    connect(m_tableView, &QAbstractItemView::pressed, this, &CovaTracksTabView::pressed);
    fitTable();

    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        connect(handler, &ZuMediaProjectHandler::projectChanged, this, &CovaTracksTabView::projectChanged);
}

QWidget* CovaTracksTabView::area() const
{
    return m_area;
}

ZuMediaProject* CovaTracksTabView::shownProject() const
{
    return m_shownProject;
}

QVariant CovaTracksTabView::data(ZuTableItem* item, int role)
{
    auto* trackItem = qobject_cast<CovaTracksTableItem*>(item);
    if (role != kCovaTrackSyncRole || !trackItem)
        return QVariant();
    const int syncType = trackItem->syncType();
    // The variant copies the integer, so pointing it at a local is enough.
    return QVariant(covaTrackSyncMetaType(), &syncType);
}

// Returns the width taken by the image in logical pixels, or 0 when nothing was drawn: another
// column, no sync type, an unknown type or an image that did not load.
int CovaTracksTabView::paintDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (index.column() != kTracksSwitchColumn)
        return 0;
    const QVariant type = index.data(kCovaTrackSyncRole);
    if (!type.isValid())
        return 0;
    const QPixmap* pixmap = nullptr;
    if (type.toInt() == kTracksSynchronised)
        pixmap = &m_offlinePixmap;
    else if (type.toInt() == kTracksLeftOut)
        pixmap = &m_onlinePixmap;
    if (!pixmap || pixmap->isNull())
        return 0;
    // Pixmap sizes are in device pixels and the row in logical ones. An image 40 high at ratio 2
    // counts as 20, so in a row of 30 it starts 5 below the top.
    const double ratio = pixmap->devicePixelRatio();
    const int y = option.rect.top() + int((option.rect.height() - pixmap->height() / ratio) * 0.5);
    const int x = option.rect.left() + m_onlinePixmap.width() / 2;
    painter->drawPixmap(x, y, *pixmap);
    return int(pixmap->width() / ratio);
}

// The items of column 0 carry the track name as well; this keeps it from being drawn beside the
// switch.
bool CovaTracksTabView::drawsText(int, int column)
{
    return column != kTracksSwitchColumn;
}

void CovaTracksTabView::projectChanged(ZuMediaProject* project)
{
    // Cut before the new project is stored. Otherwise the former project would go on refilling the
    // table, and announcing the same project twice would connect it twice.
    if (m_shownProject)
        m_shownProject->disconnect(this);
    m_shownProject = project;
    if (project) {
        connect(project, &ZuMediaProject::projectChanged, this, &CovaTracksTabView::mediaProjectChanged);
        connect(project, &ZuMediaProject::undoPointAdded, this, &CovaTracksTabView::mediaProjectChanged);
    }
    // Runs for a null project too, which empties the table.
    mediaProjectChanged();
}

void CovaTracksTabView::mediaProjectChanged()
{
    // Cleared before the checks, so a missing project or client leaves an empty table and not the
    // former tracks.
    m_model->clear();
    if (!m_shownProject || !m_client)
        return;
    const QString ownName = m_client->userName();
    for (ZuMediaTrack* track : m_shownProject->allTracks(ZuMediaTrack::kAllTypes)) {
        const int type = track->mediaTrackType();
        // Excluded tracks are not filtered out: they stay listed so that their switch can bring
        // them back.
        if ((type != ZuMediaTrack::kAudio && type != ZuMediaTrack::kMidi) || track->owner() != ownName)
            continue;
        for (int column = 0; column < kTracksColumns; ++column) {
            // Each track gets one item per column, both with the same text and sync type. Only the
            // one in column 0 has its type drawn and changed later.
            auto* item = new CovaTracksTableItem(nullptr, track);
            item->setText(track->nodeName());
            item->setAlignment(kTracksItemAlignment);
            item->setBackgroundColor(Qt::transparent);
            item->setForegroundColor(track->color());
            item->setSyncType(track->isExcluded() ? kTracksLeftOut : kTracksSynchronised);
            m_model->addItem(item, column);
        }
    }
}

void CovaTracksTabView::pressed(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != kTracksSwitchColumn)
        return;
    // The item's track pointer turns null when the track is destroyed, so a press on a row that
    // outlived its track does nothing.
    auto* item = qobject_cast<CovaTracksTableItem*>(m_model->item(index.row(), kTracksSwitchColumn));
    ZuMediaTrack* track = item ? item->track() : nullptr;
    if (!track)
        return;
    // Read before the change, since it decides both new states: an excluded track becomes not
    // excluded and its item gets type 1, any other becomes excluded and gets type 0.
    const bool wasExcluded = track->isExcluded();
    track->setExcluded(!wasExcluded);
    item->setSyncType(wasExcluded ? kTracksSynchronised : kTracksLeftOut);
    // Saving skips an unmodified project that is on disk: the switch would be lost.
    track->setProjectModified();
    if (m_client)
        m_client->saveCurrentProject();
    // The item was changed directly, without the model knowing, so the view has to be told to draw
    // again.
    emit m_model->layoutChanged();
}

void CovaTracksTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTable();
}

void CovaTracksTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A project with unsaved changes is listed afresh when the page appears, which also picks up
    // changes that came without one of the connected signals.
    if (m_shownProject && m_shownProject->isModified())
        mediaProjectChanged();
}

// With a switch image 20 wide and an area of 600, column 0 gets 40 and column 1 gets 520, which
// leaves 40 free at the right.
void CovaTracksTabView::fitTable()
{
    const int switchWidth = m_onlinePixmap.isNull() ? 0 : int(m_onlinePixmap.width() / m_onlinePixmap.devicePixelRatio());
    m_tableView->setFixedSize(m_area->size());
    m_tableView->setColumnWidth(0, 2 * switchWidth);
    m_tableView->setColumnWidth(1, m_area->width() - 4 * switchWidth);
}
