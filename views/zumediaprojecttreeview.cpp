/*
 * Shows projects as the top rows of a four-column tree, with the tracks of the one shown project
 * below its row. setMediaProject retains that project and runs again on its signals: it refreshes
 * the track rows in place while the active row still matches, and otherwise empties all project
 * rows and builds the tracks anew. Project rows are looked up by name and id together. A choice by
 * click or by selection leaves through projectItemSelected. The view also supplies cell text,
 * sorting and the decoration painted around the text, and handles clicks on the branch image and
 * the check box itself.
 */
#include "views/zumediaprojecttreeview.h"

#include "controls/controlimages.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "views/zuitemdelegate.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zutreemodel.h"
#include "views/zutreerootmodelitem.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr int kColumnCount = 4;
constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kStateColumn = 2;
constexpr int kSizeColumn = 3;
// Left and vertically centred.
constexpr int kRowAlignment = Qt::AlignLeft | Qt::AlignVCenter;
const QColor kHeaderColor(59, 63, 63);
const QColor kDelegateSelectionColor(59, 63, 66);
const QColor kOpenOnlyForeground(106, 106, 106);

// Decoration measures.
constexpr int kProjectBarLeft = 2;
constexpr int kBarWidth = 6;
constexpr int kProjectBarInset = 2;
constexpr int kTrackBarOffset = 12;
constexpr int kTrackBarInset = 6;
constexpr double kProjectImageShift = 1.5;
constexpr int kCheckBoxLeft = 8;
constexpr int kCheckBoxTextGap = 16;
constexpr int kCheckBoxTextTop = 6;
constexpr int kCheckBoxTextShrink = 4;
constexpr int kStyleCheckBoxShift = 162;
constexpr int kStateImageGap = 3;
constexpr int kBranchImageLeft = 14;
constexpr int kStyleBranchLeft = 7;
constexpr int kStyleBranchWidth = 20;
constexpr int kNameIndent = 12;
constexpr int kOtherIndent = 8;
constexpr int kProjectNameMargin = 56;
constexpr int kOtherMargin = 10;

QRect columnRect(const QStyleOptionViewItem& option) { return option.rect; }

// Fills the colour bar with a vertical gradient between the two colours.
void fillBar(QPainter* painter, const QRect& bar, const QColor& start, const QColor& end)
{
    // The gradient runs in the painter's coordinates, so it has to start and end at the bar's own
    // top and bottom. Two equal colours, as track rows have, give a plain bar.
    QLinearGradient gradient(0, bar.top(), 0, bar.bottom());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter->setBrush(gradient);
    painter->fillRect(bar, painter->brush());
}

// Draws one frame of a two-frame strip (upper frame off, lower frame on)
// with its top-left corner at the point.
void drawStateFrame(QPainter* painter, const QPoint& at, const QPixmap& strip, bool on)
{
    // The source rectangle counts the pixmap's own pixels, the target logical ones. A strip of 32
    // x 64 pixels at ratio 2 has frames 32 high; "on" reads from y = 32 and is drawn 16 x 16.
    const int half = strip.height() / 2;
    const QRect source(0, on ? half : 0, strip.width(), half);
    const qreal ratio = strip.devicePixelRatio();
    const QRectF target(at, QSizeF(strip.width() / ratio, half / ratio));
    painter->drawPixmap(target, strip, source);
}

// The frame's logical height of a two-frame strip.
int halfHeight(const QPixmap& strip)
{
    return static_cast<int>(strip.height() / 2 / strip.devicePixelRatio());
}

int logicalWidth(const QPixmap& pixmap)
{
    return static_cast<int>(pixmap.width() / pixmap.devicePixelRatio());
}

int logicalHeight(const QPixmap& pixmap)
{
    return static_cast<int>(pixmap.height() / pixmap.devicePixelRatio());
}

} // namespace

ZuMediaProjectTreeView::ZuMediaProjectTreeView(QWidget* parent, QHeaderView* header)
    : QTreeView(parent)
    , m_backgroundColor(Qt::transparent)
    , m_lineColor(255, 0, 0)
{
    // Both lists need kColumnCount entries, because the loop below reads them with at().
    const QStringList titles = {tr("Project Name"), tr("Owner"), tr("State"), tr("Size")};
    const QList<QSize> sizes = {QSize(230, 30), QSize(130, 30), QSize(190, 30), QSize(170, 30)};
    QList<ZuTreeModelColumn> columns;
    for (int i = 0; i < kColumnCount; ++i) {
        ZuTreeModelColumn column;
        column.m_title = titles.at(i);
        column.m_sizeHint = sizes.at(i);
        column.m_color = kHeaderColor;
        columns.append(column);
    }
    m_model = new ZuTreeModel(this, this, kColumnCount);
    if (header)
        setHeader(header);
    m_model->setRootItem(new ZuTreeRootModelItem(m_model, columns));
    // setModel creates the selection model that the last connect below listens to, so it has to
    // come first. Setting another model later would leave that connection on the old selection
    // model.
    setModel(m_model);
    if (QHeaderView* own = this->header()) {
        own->setSectionsMovable(false);
        own->resizeSections(QHeaderView::ResizeToContents);
    }
    m_delegate = new ZuItemDelegate(this, this);
    m_delegate->setSelectionColor(kDelegateSelectionColor);
    setItemDelegate(m_delegate);
    connect(this, &QTreeView::clicked, this, &ZuMediaProjectTreeView::itemClicked);
    // A row chosen without a click (a project loaded, the keys, the branch
    // image) is another project to the views that follow the choice.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { announceSelectedProject(); });
}

ZuMediaProjectTreeView::~ZuMediaProjectTreeView()
{
    // The reference taken in setMediaProject does not end with the view by itself and has to be
    // given back here.
    releaseProject();
}

void ZuMediaProjectTreeView::setBranchPixmaps(const QString& closedPath, const QString& openPath)
{
    // drawBranchImage needs both images; with either one missing the branches are drawn by the
    // style.
    loadCachedPixmap(closedPath, m_branchClosedPixmap);
    loadCachedPixmap(openPath, m_branchOpenPixmap);
}

void ZuMediaProjectTreeView::setMessagePixmap(const QString& path) { loadCachedPixmap(path, m_messagePixmap); }
void ZuMediaProjectTreeView::setLocalPixmap(const QString& path) { loadCachedPixmap(path, m_localPixmap); }
void ZuMediaProjectTreeView::setCloudPixmap(const QString& path) { loadCachedPixmap(path, m_cloudPixmap); }
void ZuMediaProjectTreeView::setCloudUpPixmap(const QString& path) { loadCachedPixmap(path, m_cloudUpPixmap); }
void ZuMediaProjectTreeView::setCloudDownPixmap(const QString& path) { loadCachedPixmap(path, m_cloudDownPixmap); }
void ZuMediaProjectTreeView::setCheckBoxPixmap(const QString& path) { loadCachedPixmap(path, m_checkBoxPixmap); }

void ZuMediaProjectTreeView::setSelectionColor(const QColor& color)
{
    m_delegate->setSelectionColor(color);
}

void ZuMediaProjectTreeView::setScrollBarStyleSheet(const QString& styleSheet)
{
    if (QScrollBar* bar = verticalScrollBar())
        bar->setStyleSheet(styleSheet);
}

// ---- project rows

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::addProjectItem(ZuMediaProjectProperties* record, bool local)
{
    if (!record)
        return nullptr;
    // An existing row is handed back as it is: its owner text and its local or cloud kind are not
    // refreshed from the record.
    if (ZuMediaProjectTreeItem* found = findProjectItem(record->name(), record->id()))
        return found;
    auto* item = new ZuMediaProjectTreeItem(m_model);
    item->setCloudProject(!local);
    item->setText(record->name());
    item->setOwner(record->ownerName());
    item->setId(record->id());
    item->setBackgroundColor(Qt::transparent);
    item->setForegroundColor(m_textColor);
    item->setAlignment(kRowAlignment);
    item->setSizeHint(QSize(-1, m_projectRowHeight));
    m_model->addItem(item);
    return item;
}

void ZuMediaProjectTreeView::removeProjectItem(ZuMediaProjectProperties* record)
{
    if (!record)
        return;
    ZuMediaProjectTreeItem* item = findProjectItem(record->name(), record->id());
    if (!item)
        return;
    // The row leaves the model before it is released, so that the views have let go of it by then.
    // updateTrackItems keeps the same order for track rows.
    m_model->removeItem(item, true);
    item->release();
}

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::findProjectItem(const QString& name, qint64 id) const
{
    return qobject_cast<ZuMediaProjectTreeItem*>(m_model->findItem(name, id));
}

QList<ZuMediaProjectTreeItem*> ZuMediaProjectTreeView::projectItems() const
{
    // The list is the caller's own copy, so rows can be taken out of the model while going over
    // it, as sort does.
    QList<ZuMediaProjectTreeItem*> rows;
    for (ZuTreeModelItem* item : m_model->items()) {
        if (auto* row = qobject_cast<ZuMediaProjectTreeItem*>(item))
            rows.append(row);
    }
    return rows;
}

QList<ZuMediaProjectTreeItem*> ZuMediaProjectTreeView::cloudProjectItems() const
{
    QList<ZuMediaProjectTreeItem*> rows;
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        if (row->isCloudProject())
            rows.append(row);
    }
    return rows;
}

QList<ZuMediaProjectTreeItem*> ZuMediaProjectTreeView::localProjectItems() const
{
    QList<ZuMediaProjectTreeItem*> rows;
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        if (!row->isCloudProject())
            rows.append(row);
    }
    return rows;
}

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::selectedProjectItem() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return nullptr;
    // selectedRows reports a row only when all its columns are selected, which is why
    // selectProjectItem selects with the Rows flag. The result may be a track row; callers that
    // want a project have to check isTrack.
    const QModelIndexList rows = selection->selectedRows(0);
    return rows.isEmpty() ? nullptr : itemAt(rows.first());
}

void ZuMediaProjectTreeView::selectProjectItem(const QString& name, qint64 id)
{
    ZuMediaProjectTreeItem* item = findProjectItem(name, id);
    QItemSelectionModel* selection = selectionModel();
    if (!item || !selection)
        return;
    const QModelIndex index = m_model->index(m_model->itemRow(item), 0);
    // This passes through a moment with nothing selected, which announceSelectedProject ignores;
    // the select that follows is what may announce the project.
    selection->clearSelection();
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ZuMediaProjectTreeView::setProjectRowVisible(int row, bool visible)
{
    setRowHidden(row, QModelIndex(), !visible);
}

int ZuMediaProjectTreeView::columnSortState(int column) const
{
    const ZuTreeRootModelItem* root = m_model ? m_model->rootItem() : nullptr;
    return root ? root->columnSortState(column) : 0;
}

// ---- the shown project

void ZuMediaProjectTreeView::setMediaProject(ZuMediaProject* project)
{
    // Null does not empty the view, it leaves the shown project in place; clear() is the way to
    // drop it.
    if (!project)
        return;
    // Retaining and connecting happen only when the project changes. A repeated call for the same
    // one, as projectChanged makes, would otherwise add a reference and a second set of
    // connections each time.
    if (project != m_project) {
        releaseProject();
        m_project = project;
        project->retain();
        connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaProjectTreeView::projectChanged);
        connect(project, &ZuMediaProject::undoPointAdded, this, &ZuMediaProjectTreeView::localProjectChanged);
    }
    // The short way: while the active row still has the project's name and id, only its track rows
    // are brought up to date, and selection and expanded rows are left alone. A renamed project no
    // longer matches and takes the long way below.
    if (updateTrackItems(project))
        return;

    // The old track rows go inside a reset: views must not keep them.
    m_model->beginReset();
    // Every project row is cleared, not just the active one, so that at most one project is active
    // and shows tracks afterwards.
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        row->setActive(false);
        row->clearChildren();
    }
    m_model->endReset();

    ZuMediaProjectTreeItem* row = projectRowOf(project);
    if (!row) {
        // A project opened without a row in the list gets a local one, told apart by the grey
        // kOpenOnlyForeground. It carries the project's name and id, so that later calls can find
        // it again.
        row = new ZuMediaProjectTreeItem(m_model);
        row->setCloudProject(false);
        row->setId(project->projectId());
        row->setText(project->nodeName());
        row->setOwner(project->owner());
        row->setBackgroundColor(m_textColor);
        row->setForegroundColor(kOpenOnlyForeground);
        row->setAlignment(kRowAlignment);
        row->setSizeHint(QSize(-1, m_projectRowHeight));
        m_model->addItem(row);
    }
    rebuildTrackItems();
    // Closing everything first leaves the shown project as the only expanded one.
    collapseAll();
    row = projectRowOf(project);
    if (row)
        expand(m_model->index(m_model->itemRow(row), 0));
    if (row)
        row->setActive(true);
    // Selecting can emit projectItemSelected at once, so it comes last, when the row is active and
    // has its tracks.
    selectProjectItem(project->nodeName(), project->projectId());
}

void ZuMediaProjectTreeView::clear()
{
    // The project goes first, so none of its signals can fill the rows again while they are being
    // emptied. The project rows themselves stay in the tree, without tracks or active mark.
    releaseProject();
    if (QItemSelectionModel* selection = selectionModel())
        selection->clearSelection();
    collapseAll();
    m_model->beginReset();
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        row->setActive(false);
        row->clearChildren();
    }
    m_model->endReset();
}

void ZuMediaProjectTreeView::resetModel()
{
    // Unlike clear(), this keeps the shown project retained and connected; only the selection and
    // the model's contents go.
    if (QItemSelectionModel* selection = selectionModel())
        selection->clearSelection();
    m_model->clear();
}

void ZuMediaProjectTreeView::clearDirtyMarks()
{
    ZuMediaProjectTreeItem* row = projectRowOf(m_project);
    if (!row)
        return;
    row->setLocalDirty(false);
    row->setCloudDirty(false);
    // The setters of the dirty marks only store a flag, so the repaint has to be asked for here.
    viewport()->update();
}

void ZuMediaProjectTreeView::setCloudProjectDirty(quint64 projectId, bool dirty)
{
    if (m_busy)
        return;
    // The id alone decides here, not the name, and the search stops at the first match. Row ids
    // are signed, hence the cast: a row id of -1 compares as 18446744073709551615.
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        if (static_cast<quint64>(row->id()) == projectId) {
            row->setCloudDirty(dirty);
            break;
        }
    }
    viewport()->update();
}

void ZuMediaProjectTreeView::projectChanged()
{
    if (m_project)
        setMediaProject(m_project);
}

void ZuMediaProjectTreeView::localProjectChanged()
{
    if (m_busy)
        return;
    // Updating comes before marking, because the update may be what creates the project's row or
    // gives it its new name; projectRowOf then finds the row to mark.
    if (m_project)
        setMediaProject(m_project);
    if (ZuMediaProjectTreeItem* row = projectRowOf(m_project)) {
        row->setLocalDirty(true);
        viewport()->update();
    }
}

void ZuMediaProjectTreeView::itemClicked(const QModelIndex& index)
{
    ZuMediaProjectTreeItem* row = itemAt(index);
    if (!row || row->isTrack())
        return;
    // A click on a project row is passed on even when that project was announced before.
    // Remembering it here keeps announceSelectedProject from repeating the same project
    // afterwards.
    m_announced = true;
    m_announcedId = row->id();
    m_announcedName = row->text();
    emit projectItemSelected(row);
}

void ZuMediaProjectTreeView::announceSelectedProject()
{
    // Nothing chosen for a moment (a reset, a new choice) changes nothing.
    ZuMediaProjectTreeItem* row = selectedProjectItem();
    // Id and name are compared instead of the row pointer, so a row made anew for the same project
    // is not announced a second time. m_announced keeps the comparison out of play until there is
    // something remembered to compare with.
    if (!row || row->isTrack() || (m_announced && row->id() == m_announcedId && row->text() == m_announcedName))
        return;
    m_announced = true;
    m_announcedId = row->id();
    m_announcedName = row->text();
    emit projectItemSelected(row);
}

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::itemAt(const QModelIndex& index) const
{
    // The internal pointer means something only for indexes of this view's own model, so an index
    // of another model gives null before the pointer is read. qobject_cast then gives null for any
    // other kind of row.
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    return qobject_cast<ZuMediaProjectTreeItem*>(static_cast<ZuModelItem*>(index.internalPointer()));
}

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::projectRowOf(ZuMediaProject* project) const
{
    return project ? findProjectItem(project->nodeName(), project->projectId()) : nullptr;
}

ZuMediaProjectTreeItem* ZuMediaProjectTreeView::activeItem() const
{
    for (ZuMediaProjectTreeItem* row : projectItems()) {
        if (row->isActive())
            return row;
    }
    return nullptr;
}

QList<ZuMediaTrack*> ZuMediaProjectTreeView::trackList() const
{
    if (!m_project)
        return {};
    // Tracks are grouped by type, not kept in project order: audio A, MIDI B, audio C come out as
    // A, C, B.
    return m_project->tracksOfType(ZuMediaTrack::kAudio) + m_project->tracksOfType(ZuMediaTrack::kMidi)
        + m_project->tracksOfType(ZuMediaTrack::kInstrument);
}

void ZuMediaProjectTreeView::rebuildTrackItems()
{
    ZuMediaProjectTreeItem* row = projectRowOf(m_project);
    if (!row)
        return;
    // setMediaProject has already emptied the row inside its own reset; this second reset runs
    // only if tracks are still there.
    if (row->hasChildren()) {
        m_model->beginReset();
        row->clearChildren();
        m_model->endReset();
    }
    for (ZuMediaTrack* track : trackList()) {
        auto* trackRow = new ZuMediaProjectTreeItem(m_model);
        fillTrackItem(trackRow, track);
        row->addChild(trackRow);
    }
    emit m_model->layoutChanged();
}

bool ZuMediaProjectTreeView::updateTrackItems(ZuMediaProject* project)
{
    ZuMediaProjectTreeItem* row = activeItem();
    // The project has to be m_project already, as in setMediaProject, because trackList below
    // reads the member and not the argument.
    if (!project || !row || row->text() != project->nodeName() || row->id() != project->projectId())
        return false;
    const QList<ZuMediaTrack*> tracks = trackList();
    QList<qint64> ids;
    for (ZuMediaTrack* track : tracks) {
        const qint64 id = static_cast<qint64>(track->mediaIds().mediaID);
        ids.append(id);
        // Rows are matched by media id. With rows 1, 2, 3 and tracks 2, 3, 4, rows 2 and 3 are
        // refilled, a row for 4 is added and the loop below removes row 1. Rows that stay keep
        // their place, so their order can differ from trackList until the next rebuild.
        auto* trackRow = qobject_cast<ZuMediaProjectTreeItem*>(row->childById(id));
        if (!trackRow) {
            trackRow = new ZuMediaProjectTreeItem(m_model);
            fillTrackItem(trackRow, track);
            row->addChild(trackRow);
        } else {
            fillTrackItem(trackRow, track);
        }
    }
    for (ZuTreeModelItem* child : row->children()) {
        if (child && !ids.contains(child->id())) {
            m_model->removeChildItem(row, child);
            child->release();
        }
    }
    emit m_model->layoutChanged();
    return true;
}

void ZuMediaProjectTreeView::fillTrackItem(ZuMediaProjectTreeItem* item, ZuMediaTrack* track) const
{
    item->setId(static_cast<qint64>(track->mediaIds().mediaID));
    item->setText(track->nodeName());
    item->setOwner(track->owner());
    item->setBackgroundColor(Qt::transparent);
    item->setForegroundColor(m_textColor);
    item->setSizeHint(QSize(-1, m_trackRowHeight));
    item->setHighlightColors(track->color(), track->color());
    item->setAlignment(kRowAlignment);
    // This flag keeps the row from being announced as a project, moves its colour bar into the
    // indentation and replaces the cloud images in the state column.
    item->setTrack(true);
    item->setOwnTrack(track->canEdit(QString()));
    item->setTrackVisible(track->isVisible());
}

void ZuMediaProjectTreeView::releaseProject()
{
    if (!m_project)
        return;
    // The member is emptied and the signals are cut before the reference is given up, so nothing
    // that release() sets off can reach this view with a project that is going away. A second call
    // finds null and returns.
    ZuMediaProject* project = m_project;
    m_project = nullptr;
    disconnect(project, nullptr, this, nullptr);
    project->release();
}

// ---- model client

QVariant ZuMediaProjectTreeView::data(ZuTreeModelItem*, int, int)
{
    return QVariant();
}

bool ZuMediaProjectTreeView::displayText(ZuTreeModelItem* item, int column, QString& text)
{
    auto* row = qobject_cast<ZuMediaProjectTreeItem*>(item);
    if (!row)
        return false;
    // False leaves text untouched. The state column lands there because paintDecoration draws its
    // contents; drawsText names the same three text columns and has to stay in step with this
    // switch.
    switch (column) {
    case kNameColumn:
        text = row->text();
        return true;
    case kOwnerColumn:
        text = row->owner();
        return true;
    case kSizeColumn:
        text = row->sizeText();
        return true;
    default:
        return false;
    }
}

void ZuMediaProjectTreeView::sort(int column, int order)
{
    QList<ZuMediaProjectTreeItem*> rows = projectItems();
    // The rows are taken out only to be added again in their new order, so they are not released
    // here. Their track rows stay attached to them.
    for (ZuMediaProjectTreeItem* row : rows)
        m_model->removeItem(row, false);
    // For the state and size columns nothing is compared and the rows go back in the order they
    // had.
    if (column == kNameColumn || column == kOwnerColumn) {
        const bool ascending = order == Qt::AscendingOrder;
        auto key = [column](const ZuMediaProjectTreeItem* row) {
            return (column == kNameColumn ? row->text() : row->owner()).toLower();
        };
        std::stable_sort(rows.begin(), rows.end(), [&](ZuMediaProjectTreeItem* a, ZuMediaProjectTreeItem* b) {
            // Descending order swaps the operands instead of negating the result: equal keys then
            // compare false both ways, as std::stable_sort requires, and keep their previous
            // order. The keys are in lower case, so "Alpha" sorts before "beta".
            return ascending ? key(a) < key(b) : key(b) < key(a);
        });
    }
    for (ZuMediaProjectTreeItem* row : rows)
        m_model->addItem(row);
}

// ---- painting

bool ZuMediaProjectTreeView::drawsText(int, int column)
{
    return column == kNameColumn || column == kOwnerColumn || column == kSizeColumn;
}

int ZuMediaProjectTreeView::rightMargin(const QModelIndex& index)
{
    const ZuMediaProjectTreeItem* row = itemAt(index);
    // Project names get the wider margin because the local or cloud image sits at the right end of
    // their cell.
    return row && !row->isTrack() && index.column() == kNameColumn ? kProjectNameMargin : kOtherMargin;
}

// Draws what surrounds the text of one cell and returns the left indent for that text: 12 for name
// and owner, 8 for the others. Without a row only the column line is drawn and, in a selected
// cell, the branch image is tried.
int ZuMediaProjectTreeView::paintDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    const QRect cell = columnRect(option);
    const int x1 = cell.left();
    const int y1 = cell.top();
    // QRect::right() is the last pixel inside the cell: a cell at 0 with width 230 gives 229. That
    // is why widths and edges below add or take off 1.
    const int x2 = cell.right();
    const int y2 = cell.bottom();
    const int h = cell.height();
    const int column = index.column();
    ZuMediaProjectTreeItem* row = itemAt(index);

    if (row && column == kNameColumn) {
        const bool colours = row->highlightStartColor().isValid() && row->highlightEndColor().isValid();
        if (colours && !row->isTrack()) {
            // The bar stands at a fixed x, whatever the cell's left edge. A row from y 0 to 29
            // gets a bar over x 2 to 7 and y 2 to 27.
            const QRect bar(QPoint(kProjectBarLeft, y1 + kProjectBarInset),
                            QPoint(kProjectBarLeft + kBarWidth - 1, y2 - kProjectBarInset));
            fillBar(painter, bar, row->highlightStartColor(), row->highlightEndColor());
        } else if (colours) {
            // A track's bar lies left of its cell, in the indentation: with the cell at x 40 it
            // covers x 28 to 33.
            const QRect bar(QPoint(x1 - kTrackBarOffset, y1 + kTrackBarInset),
                            QPoint(x1 - kTrackBarOffset + kBarWidth - 1, y2 - kTrackBarInset));
            fillBar(painter, bar, row->highlightStartColor(), row->highlightEndColor());
        }
        if (!row->isTrack()) {
            const QPixmap& image = row->isCloudProject() ? m_cloudPixmap : m_localPixmap;
            if (!image.isNull()) {
                const int w = logicalWidth(image);
                const int hh = logicalHeight(image);
                // One and a half widths from the right edge leaves half an image free beside it.
                // With x2 = 229 and a 16 wide image, x is 230 - 24 = 206 and 8 pixels stay empty.
                const int x = static_cast<int>(x2 + 1 - kProjectImageShift * w);
                painter->drawPixmap(x, y1 + h / 2 - hh / 2, image);
            }
        }
    }

    if (row && column == kStateColumn) {
        const QColor roleColor = index.data(Qt::ForegroundRole).value<QColor>();
        if (row->isActive()) {
            painter->setFont(option.font);
            painter->setPen(roleColor);
            painter->drawText(cell, Qt::AlignCenter, tr("active"));
        }
        if (row->isTrack() && row->isOwnTrack()) {
            painter->setPen(roleColor);
            painter->setFont(option.font);
            if (!m_checkBoxPixmap.isNull()) {
                const int half = halfHeight(m_checkBoxPixmap);
                drawStateFrame(painter, QPoint(x1 + kCheckBoxLeft, y1 + h / 2 - half / 2), m_checkBoxPixmap,
                               row->isTrackVisible());
                // The gap counts from the cell's edge and so includes the box's own offset of 8.
                // With x1 = 360 and a 16 wide image, the box covers 368 to 383 and the text starts
                // at 392.
                const int textLeft = x1 + logicalWidth(m_checkBoxPixmap) + kCheckBoxTextGap;
                const QRect box(textLeft, y1 + kCheckBoxTextTop, x2 - textLeft + 1, h - kCheckBoxTextShrink);
                painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, tr("visible"));
            } else {
                QStyleOptionViewItem box(option);
                // The state is replaced, not extended, so that selection or hover of the row does
                // not show in the indicator.
                box.state = QStyle::State_Enabled | QStyle::State_Active
                    | (row->isTrackVisible() ? QStyle::State_On : QStyle::State_Off);
                // setLeft keeps the right edge where it is, so the rectangle grows to the left by
                // the shift instead of moving.
                box.rect.setLeft(box.rect.left() - kStyleCheckBoxShift);
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
                painter->drawText(cell, Qt::AlignCenter, tr("visible"));
            }
        }
        if (!row->isTrack()) {
            if (!m_cloudUpPixmap.isNull()) {
                const int w = logicalWidth(m_cloudUpPixmap);
                const int half = halfHeight(m_cloudUpPixmap);
                // Two images of equal width stand edge to edge, up before down: with x2 = 549 and
                // width 20 they start at 506 and 526. The lower frame shows unsaved local changes
                // in the first and cloud changes in the second.
                drawStateFrame(painter, QPoint(x2 - 2 * w - kStateImageGap, y1 + h / 2 - half / 2), m_cloudUpPixmap,
                               row->isLocalDirty());
            }
            if (!m_cloudDownPixmap.isNull()) {
                const int w = logicalWidth(m_cloudDownPixmap);
                const int half = halfHeight(m_cloudDownPixmap);
                drawStateFrame(painter, QPoint(x2 - w - kStateImageGap, y1 + h / 2 - half / 2), m_cloudDownPixmap,
                               row->isCloudDirty());
            }
        }
        if (row->hasNewMessages()) {
            if (!m_messagePixmap.isNull()) {
                painter->drawPixmap(x1, y1 + h / 2 - logicalHeight(m_messagePixmap) / 2, m_messagePixmap);
            } else {
                painter->setFont(option.font);
                painter->setPen(m_textColor);
                painter->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, tr("mail"));
            }
        }
    }

    const QHeaderView* own = header();
    // The last column gets no line. Comparing the logical column with the count works because the
    // constructor makes the sections immovable.
    if (own && column < own->count() - 1) {
        painter->setPen(m_lineColor);
        painter->drawLine(x2, y1, x2, y2 + 1);
    }
    // The branch image is drawn once more on top of the selected cell, so that a selection
    // background cannot hide it. Columns other than the first are turned away inside the call.
    if (option.state & QStyle::State_Selected)
        drawBranchImage(painter, cell, index);
    return column == kNameColumn || column == kOwnerColumn ? kNameIndent : kOtherIndent;
}

bool ZuMediaProjectTreeView::drawBranchImage(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The result tells whether images stand in for the style's branches, not whether one was
    // drawn: a row without children draws nothing and still returns true, which keeps the style
    // from drawing there.
    if (m_branchClosedPixmap.isNull() || m_branchOpenPixmap.isNull() || index.column() != 0)
        return false;
    const ZuTreeModelItem* item = itemAt(index);
    if (item && item->hasChildren()) {
        const QPixmap& image = isExpanded(index) ? m_branchOpenPixmap : m_branchClosedPixmap;
        const int y = rect.top() + (rowHeight(index) - logicalHeight(image)) / 2;
        painter->drawPixmap(kBranchImageLeft, y, image);
    }
    return true;
}

void ZuMediaProjectTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (drawBranchImage(painter, rect, index))
        return;
    // The style gets a fixed strip, x 7 to 26, whatever the depth of the row.
    QTreeView::drawBranches(painter, QRect(kStyleBranchLeft, rect.top(), kStyleBranchWidth, rowHeight(index)),
                            index);
}

void ZuMediaProjectTreeView::paintEvent(QPaintEvent* event)
{
    if (const QHeaderView* own = header()) {
        // The painter has to be gone before QTreeView::paintEvent opens its own on the same
        // viewport, which the enclosing block sees to. Painting first puts the lines behind the
        // rows and carries them on below the last one.
        QPainter painter(viewport());
        painter.setPen(m_lineColor);
        int x = 0;
        for (int i = 0; i < own->count() - 1; ++i) {
            x += own->sectionSize(i);
            // The line falls on the last pixel of each section, where paintDecoration draws it
            // too: widths 230 and 130 give x 229 and 359.
            painter.drawLine(x - 1, 0, x - 1, height());
        }
    }
    QTreeView::paintEvent(event);
}

// ---- clicks

void ZuMediaProjectTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    const int column = header() ? header()->logicalIndexAt(pos.x()) : -1;
    // A handled click does not reach QTreeView, so clicked is not emitted and itemClicked does not
    // run. The press before it has gone through QTreeView as usual and may already have selected
    // the row.
    if ((column == kNameColumn && clickBranchImage(pos)) || (column == kStateColumn && clickCheckBox(pos))) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

bool ZuMediaProjectTreeView::clickBranchImage(const QPoint& pos)
{
    if (m_branchClosedPixmap.isNull())
        return false;
    // Expansion and children belong to the first column, so the index is moved there whichever
    // cell was hit. An invalid index stays invalid and ends at the null check below.
    const QModelIndex index = indexAt(pos).sibling(indexAt(pos).row(), kNameColumn);
    const QRect row = visualRect(index);
    const ZuTreeModelItem* item = itemAt(index);
    // Only the part right of the indentation counts: a press in the
    // indentation already toggles the row through QTreeView.
    if (!item || !row.contains(pos) || !item->hasChildren())
        return false;
    const int w = logicalWidth(m_branchClosedPixmap);
    const int h = logicalHeight(m_branchClosedPixmap);
    // This has to be the rectangle drawBranchImage paints into, or clicks miss the image. A row at
    // y 60, 30 high, with a 12 high image gives y = 69.
    const QRect area(kBranchImageLeft, row.top() + (rowHeight(index) - h) / 2, w, h);
    if (!area.contains(pos))
        return false;
    if (isExpanded(index)) {
        collapse(index);
    } else {
        // Opening one project closes the others, so at most one is expanded this way.
        collapseAll();
        expand(index);
    }
    return true;
}

bool ZuMediaProjectTreeView::clickCheckBox(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    const QRect row = visualRect(index);
    ZuMediaProjectTreeItem* item = itemAt(index);
    // Project rows have no check box, so a click there returns false and is left to QTreeView.
    if (!item || !row.contains(pos) || !item->isTrack())
        return false;
    QStyleOptionButton option;
    option.initFrom(this);
    const QSize size = style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this).size();
    // The area starts at the left offset used for painting and is centred on the row: with the row
    // at y 60, 30 high, and a click size 16 high, it starts at 67.
    const QRect area(QPoint(columnViewportPosition(kStateColumn) + kCheckBoxLeft,
                            row.top() + rowHeight(index) / 2 - size.height() / 2),
                     size);
    if (!area.contains(pos))
        return false;
    item->setTrackVisible(!item->isTrackVisible());
    viewport()->update();
    return true;
}
