/*
 * Stacks one header widget per track and keeps the stack in line with the track tree. A change of
 * the tree leads to rebuild, which deletes the headers and walks the tree depth first through
 * addTrackHeaders; a change of zoom only re-places the existing headers in setYZoom. Both use the
 * same row heights and gap and finish in fitToRows. m_headers and m_folderMarks run in parallel,
 * one entry each per row, and must be filled and cleared together.
 */
#include "views/zumediatracklistview.h"

#include "media/zumediaproject.h"
#include "media/zumediarootwatch.h"
#include "media/zumediatrack.h"
#include "views/heldpixel.h"
#include "views/tracklistscrollarea.h"

#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kMinimumListSize = 50;
constexpr double kGradientStop = 0.5;

} // namespace

ZuMediaTrackListView::ZuMediaTrackListView(ZuMediaTrack* rootTrack, TrackListScrollArea* scrollArea,
                                           QWidget* parent)
    : ZuGradientFrame(parent)
    , m_rootTrack(rootTrack)
    , m_scrollArea(scrollArea)
    , m_rootWatch(new ZuMediaRootWatch(rootTrack, this))
{
    if (rootTrack) {
        connect(rootTrack, &ZuMediaTrack::trackChanged, this, &ZuMediaTrackListView::trackChanged);
        if (ZuMediaProject* project = ZuMediaRootWatch::projectOf(rootTrack))
            connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaTrackListView::projectChanged);
    }
    // The root watch reports a replaced root, so the list can move its connection to the new one.
    connect(m_rootWatch, &ZuMediaRootWatch::rootChanged, this, &ZuMediaTrackListView::followRoot);
    setMinimumSize(kMinimumListSize, kMinimumListSize);
    setMiddleStop(kGradientStop);
    rebuild();
}

ZuMediaTrackListView::~ZuMediaTrackListView() = default;

int ZuMediaTrackListView::rowHeight(double zoom)
{
    return heldPixel(zoom);
}

int ZuMediaTrackListView::folderRowHeight(double zoom)
{
    // A row height of 40 gives folders 20; a row height of 20 would give 10 and is raised to 12.
    return std::max(kMinimumFolderHeight, rowHeight(zoom) / 2);
}

QList<QWidget*> ZuMediaTrackListView::headers() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& header : m_headers)
        list.append(header.data());
    return list;
}

void ZuMediaTrackListView::setYZoom(double zoom)
{
    m_rowHeight = zoom;
    const int h = rowHeight(zoom);
    const int f = folderRowHeight(zoom);
    int y = 0;
    for (int i = 0; i < m_headers.size(); ++i) {
        // The mark stands in for the track type, so re-placing rows needs no access to the tracks.
        const int height = m_folderMarks.value(i) ? f : h;
        if (QWidget* header = m_headers[i]) {
            header->setFixedHeight(height);
            header->move(0, y);
        }
        // Advances even when the header is gone, or the rows below would slip up beside the wrong
        // lanes. With a row height of 40, a folder and two tracks start at 0, 23 and 66, and y
        // ends at 109.
        y += height + kRowGap;
    }
    fitToRows(y);
}

void ZuMediaTrackListView::setYOffset(double y)
{
    if (m_scrollArea)
        m_scrollArea->verticalScrollBar()->setValue(heldPixel(y));
}

void ZuMediaTrackListView::rebuild()
{
    if (!m_rootTrack)
        return;
    // A header may have been destroyed elsewhere; its pointer is then null and the delete does
    // nothing.
    for (const QPointer<QWidget>& header : m_headers)
        delete header.data();
    m_headers.clear();
    m_folderMarks.clear();
    int y = 0;
    bool firstFolder = true;
    bool insideFolder = false;
    // The three variables are passed by reference through the recursion, so y ends up as the
    // height of the whole stack.
    addTrackHeaders(m_rootTrack->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
    fitToRows(y);
}

void ZuMediaTrackListView::addTrackHeaders(const QList<ZuMediaTrack*>& tracks, int& y, bool& firstFolder,
                                           bool& insideFolder)
{
    const int h = rowHeight(m_rowHeight);
    const int f = folderRowHeight(m_rowHeight);
    for (ZuMediaTrack* track : tracks) {
        if (!track)
            continue;
        const bool folder = track->mediaTrackType() == ZuMediaTrack::kFolder;
        // Only an outermost folder moves on to the next colours; folders nested in it and the
        // tracks inside keep the same ones.
        if (folder && !insideFolder) {
            nextTrackColors(firstFolder);
            firstFolder = false;
        }
        const int height = folder ? f : h;
        QWidget* header = track->createChannelView(this);
        if (header) {
            applyTrackColors(qobject_cast<ZuGradientFrame*>(header));
            header->move(0, y);
            header->setFixedHeight(height);
            header->setFixedWidth(kHeaderWidth);
            header->show();
        }
        // The row stays when there is no header, as the lane's does.
        m_headers.append(header);
        m_folderMarks.append(folder ? 1 : 0);
        y += height + kRowGap;
        if (folder) {
            // Put back after the sub-tracks, so the next outermost folder is again seen as one and
            // gets its own colours.
            const bool wasInside = insideFolder;
            insideFolder = true;
            addTrackHeaders(track->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
            insideFolder = wasInside;
        }
    }
}

// Rows depend on the zoom and not on this widget's size, which fitToRows sets itself, so there is
// nothing to re-place.
void ZuMediaTrackListView::resizeEvent(QResizeEvent*)
{
}

void ZuMediaTrackListView::trackChanged(ZuMediaTrack*)
{
    rebuild();
}

void ZuMediaTrackListView::projectChanged()
{
    // Comes before the rebuild, which reads m_rootTrack: a new root is put there by followRoot.
    m_rootWatch->check();
    rebuild();
}

// The rebuild of the projectChanged that brought the new root follows.
void ZuMediaTrackListView::followRoot(ZuMediaTrack* root)
{
    // Drops the old root's signals only; the connection to the project stays and keeps bringing
    // projectChanged.
    if (m_rootTrack && m_rootTrack != root)
        disconnect(m_rootTrack, nullptr, this, nullptr);
    m_rootTrack = root;
    // Being told of the same root twice must not make each track change rebuild the list twice,
    // hence the unique connection.
    if (root)
        connect(root, &ZuMediaTrack::trackChanged, this, &ZuMediaTrackListView::trackChanged, Qt::UniqueConnection);
}

void ZuMediaTrackListView::fitToRows(int stackedHeight)
{
    // As high as the canvas, empty rows at the end included, so both
    // scroll to the same bottom.
    setFixedSize(childrenRect().size().width(), std::max(stackedHeight, childrenRect().bottom() + 1));
}
