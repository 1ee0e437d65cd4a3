/*
 * Builds the editor page and carries zoom and scroll between its parts and the project. The
 * constructor puts the project's stored zoom and offset into the ruler's values, then builds the
 * header list and the canvas on the same root track and restores the splitter. From then on a
 * change of a ruler value arrives in valueChanged and vertical scrolling of the canvas in
 * yOffsetChanged; both update the header list where it is concerned and store the number in the
 * project. The ruler and the cursor lie outside the splitter, so they are placed by hand from its
 * sizes after each move or resize.
 */
#include "views/zumediaprojectview.h"

#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "views/heldpixel.h"
#include "views/tracklistscrollarea.h"
#include "views/zumediaedittoolbar.h"
#include "views/zumediatracklistview.h"
#include "views/zumediaworkspace.h"
#include "views/zupalette.h"
#include "views/zutimelinecursor.h"
#include "views/zutimelineview.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>

#include <algorithm>
#include <memory>

const char* const ZuMediaProjectView::kSplitterKey = "projectView/splitterSizes";
const char* const ZuMediaProjectView::kSeqSplitterKey = "seqView/splitterSizes";
const char* const ZuMediaProjectView::kSeqGeometryKey = "seqView/geometry";

namespace {

constexpr int kFirstPaneSize = 200;
constexpr int kSecondPaneSize = 400;
constexpr int kHandleWidth = 5;
constexpr int kToolbarPosition = 8;
constexpr int kCursorHeightLoss = 20;
// The ruler: at least kRulerMinimum + kRulerExtra wide, kRulerHeight high,
// kRulerTop below the top, one pixel right of the splitter handle.
constexpr int kRulerMinimum = 40;
// Added after the minimum is applied, so the narrowest ruler is 40 + 16 = 56 pixels wide.
constexpr int kRulerExtra = 16;
constexpr int kRulerScrollBarRoom = 18;
constexpr int kRulerHeight = 34;
constexpr int kRulerTop = 4;
const QColor kRulerMarker(QStringLiteral("#80f0a0"));
const QColor kRulerBackground(QStringLiteral("#101030"));
const QColor kRulerCycle(QStringLiteral("#203040"));

} // namespace

ZuMediaProjectView::ZuMediaProjectView(ZuMediaProject* project, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(owner)
    , m_project(project)
{
    setObjectName(QStringLiteral("ZuMediaProjectView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(kMinimumPane, kMinimumPane);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setMinimumSize(kMinimumPane, kMinimumPane);
    m_splitter->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setGeometry(0, kBandHeight, width(), height() - kBandHeight);
    connect(m_splitter, &QSplitter::splitterMoved, this, &ZuMediaProjectView::splitterMoved);

    m_timeline = new ZuTimelineView(this, this);
    m_timeline->setColors(ZuPalette::silverGrey, kRulerMarker, kRulerBackground, kRulerCycle);
    // The start values go in before this view listens, so setting them does not run valueChanged,
    // which uses m_trackList before it exists.
    if (project) {
        m_timeline->xZoomValue()->setValue(project->xZoom());
        m_timeline->yZoomValue()->setValue(project->yZoom());
        m_timeline->offsetValue()->setValue(project->xOffset());
    }
    m_timeline->xZoomValue()->connectListener(this);
    m_timeline->yZoomValue()->connectListener(this);
    m_timeline->offsetValue()->connectListener(this);
    m_timeline->show();

    m_cursor = new ZuTimelineCursor(m_timeline, 0, this, this);
    m_cursor->setFixedHeight(std::max(height() - kCursorHeightLoss, 0));
    m_cursor->show();

    ZuMediaTrack* root = project ? project->rootNode() : nullptr;
    m_trackListArea = new TrackListScrollArea;
    m_splitter->addWidget(m_trackListArea);
    m_trackListArea->setMinimumSize(kMinimumPane, kMinimumPane);
    // The pane may grow no wider than the headers themselves, which have the same fixed width of
    // 248.
    m_trackListArea->setMaximumWidth(kHeaderPaneWidth);
    // On in both panes, so both viewports lose the same height to it and rows and lanes can scroll
    // to the same end. The vertical bar is hidden here, but setYOffset still scrolls through it.
    m_trackListArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_trackListArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trackList = new ZuMediaTrackListView(root, m_trackListArea, nullptr);
    m_trackList->setYZoom(m_timeline->yZoomValue()->value());
    m_trackListArea->setWidget(m_trackList);
    m_trackList->show();
    m_trackListArea->show();

    m_workspaceArea = new QScrollArea;
    m_splitter->addWidget(m_workspaceArea);
    m_workspaceArea->setMinimumSize(kMinimumPane, kMinimumPane);
    m_workspace = new ZuMediaWorkspace(root, m_timeline, m_workspaceArea, this, nullptr);
    m_workspaceArea->setWidget(m_workspace);
    m_workspaceArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_workspaceArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_workspace->show();
    m_workspaceArea->show();

    m_toolbar = new ZuMediaEditToolbar(project, m_workspace, this);
    m_toolbar->move(kToolbarPosition, kToolbarPosition);
    m_toolbar->show();

    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    const QByteArray state = settings->value(QLatin1String(kSplitterKey)).toByteArray();
    // A missing key yields an empty array. Then, or when the stored state is refused, the panes
    // share the width in the ratio 200 to 400.
    if (state.isEmpty() || !m_splitter->restoreState(state))
        m_splitter->setSizes({kFirstPaneSize, kSecondPaneSize});

    m_splitter->refresh();
    m_splitter->setHandleWidth(kHandleWidth);
    m_splitter->show();
    // Only now: both layouts read the splitter's pane sizes and handle width, which the lines
    // above settle.
    layoutTimeline();
    layoutToolbar();
    show();

    const double yOffset = project ? project->yOffset() : 0.0;
    m_workspaceArea->verticalScrollBar()->setValue(heldPixel(yOffset));
    m_trackList->setYOffset(yOffset);
    // Connected last, so that nothing the canvas emits while the start position is set is written
    // back to the project.
    connect(m_workspace, &ZuMediaWorkspace::yOffsetChanged, this, &ZuMediaProjectView::yOffsetChanged);
}

ZuMediaProjectView::~ZuMediaProjectView()
{
    // The state is read while the splitter still exists; it is deleted below.
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(QLatin1String(kSplitterKey), m_splitter->saveState());
    ZuSettingsStore::save(*settings);
    // The canvas goes before the ruler it listens to.
    delete m_toolbar;
    // Takes both scroll areas with it, and so the header list and the canvas. The ruler is a
    // direct child of this view and is still alive at this point.
    delete m_splitter;
}

void ZuMediaProjectView::setTimelineColors(const QColor& tick, const QColor& marker, const QColor& background)
{
    m_timeline->setColors(tick, marker, background, m_timeline->cycleColor());
}

int ZuMediaProjectView::headerPaneWidth() const
{
    const QList<int> sizes = m_splitter->sizes();
    // An empty size list counts as 0, so the result is 80 at least, even before the splitter has
    // been laid out.
    return std::max(sizes.value(0), kMinimumPane);
}

void ZuMediaProjectView::layoutTimeline()
{
    const int pane = headerPaneWidth();
    const int handle = m_splitter->handleWidth();
    // With a width of 1000, a pane of 248 and a handle of 5, this gives 1000 - 248 - 5 - 18 = 729,
    // plus 16 = 745. The ruler starts at x = 254 and so ends at 999, just inside the view.
    const int rulerWidth = std::max(kRulerMinimum, width() - pane - handle - kRulerScrollBarRoom) + kRulerExtra;
    m_timeline->setFixedSize(rulerWidth, kRulerHeight);
    m_timeline->move(pane + handle + 1, kRulerTop);
    m_cursor->setXOffset(pane + handle);
    m_cursor->setFixedHeight(std::max(height() - kCursorHeightLoss, 0));
    m_cursor->update();
}

void ZuMediaProjectView::layoutToolbar()
{
    if (!m_toolbar)
        return;
    m_toolbar->setFixedWidth(headerPaneWidth() + m_splitter->handleWidth());
    m_toolbar->update();
}

// The arguments are not needed, as the layouts read the sizes from the splitter. Qt sends this
// signal when a handle is moved, not on setSizes or restoreState, so the constructor lays out by
// itself.
void ZuMediaProjectView::splitterMoved(int, int)
{
    layoutTimeline();
    layoutToolbar();
}

void ZuMediaProjectView::resizeEvent(QResizeEvent*)
{
    // The splitter is resized and refreshed first, because the two layouts below depend on its new
    // pane sizes.
    m_splitter->setGeometry(0, kBandHeight, width(), height() - kBandHeight);
    m_splitter->refresh();
    layoutTimeline();
    layoutToolbar();
}

void ZuMediaProjectView::closeEvent(QCloseEvent* event)
{
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    // Closing stores the splitter under a key of its own, together with the window geometry; the
    // destructor writes to kSplitterKey instead.
    settings->setValue(QLatin1String(kSeqSplitterKey), m_splitter->saveState());
    settings->setValue(QLatin1String(kSeqGeometryKey), saveGeometry());
    ZuSettingsStore::save(*settings);
    event->accept();
}

void ZuMediaProjectView::valueChanged(QGuiValue* value)
{
    if (!m_project || !value)
        return;
    const double number = value->value();
    // One slot serves all three ruler values, told apart by name; other names are ignored. Only
    // yZoom reaches the header list, since headers have a height but no time axis.
    const QString name = value->name();
    if (name == QLatin1String("yZoom")) {
        m_trackList->setYZoom(number);
        m_project->setYZoom(number);
    } else if (name == QLatin1String("xZoom")) {
        m_project->setXZoom(number);
    } else if (name == QLatin1String("xOffset")) {
        m_project->setXOffset(number);
    }
}

void ZuMediaProjectView::yOffsetChanged(double yOffset)
{
    if (!m_project)
        return;
    // The canvas leads and the headers follow, which keeps each header beside its lane.
    m_trackList->setYOffset(yOffset);
    m_project->setYOffset(yOffset);
}
