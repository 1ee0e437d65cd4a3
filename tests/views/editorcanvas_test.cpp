// The editor page's canvas on a real project: header and lane rows for
// every kind of track (also the ones without a header or a lane), lane
// widths, folder colours, the horizontal scroll bar against the ruler,
// zoom steps and pinches, clip views and drops on lanes, the project
// view's splitter, layout and scroll sync, and the edit toolbar.
#include "app/zustartuphooks.h"
#include "audio/files/zumediafile.h"
#include "audio/zutestwave.h"
#include "audio/zutransport.h"
#include "controls/zudragrunner.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "support/testboxes.h"
#include "views/crosshairline.h"
#include "views/tracklistscrollarea.h"
#include "views/zumediaclipview.h"
#include "views/zumediaedittoolbar.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatracklistview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zumidiimage.h"
#include "views/zutimelinecursor.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDrag>
#include <QGestureEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Free pixels under each row, the last one included: the row test adds this after every track and
// expects the sum as the height of both the canvas and the header column.
constexpr int kGap = 3;

// Records the drops it is handed, then handles them as the program does.
class RecordingHandler : public ZuMediaProjectHandler
{
public:
    RecordingHandler()
        : ZuMediaProjectHandler(nullptr, nullptr)
    {
    }
    // Notes the time before the base class looks at the data, so a drop counts as handed over even
    // when the program's handler can do nothing with it. DropsOnLanes relies on that for its
    // unreadable documents.
    bool dropOnTrack(QDropEvent* event, ZuMediaTrack* track, double time) override
    {
        drops.append(time);
        return ZuMediaProjectHandler::dropOnTrack(event, track, time);
    }
    // One entry per call, in order. A size that stays the same after a drop shows that the lane
    // dealt with it itself; the value is the time the lane worked out from the x position.
    QList<double> drops;
};

// Shared ground for all the tests: a transport, an application, a handler and a project in a
// temporary folder. Tests then open either a bare canvas with makeWorkspace() or the whole page
// with makeView(). The tracks may be made before or after that, as the views follow the tree.
class EditorCanvasTest : public ::testing::Test
{
protected:
    // The transport, the application and the handler are made before any view. makeWorkspace() and
    // makeView() are not given them, yet the views react to their values, so a test must not open
    // a view ahead of this setup.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        installStartupHooks();
        m_transport = new ZuTransport;
        // Without this, start times could be moved to a grid. Tests that want snapping switch it
        // on with quantize().
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(0.0);
        m_application = std::make_unique<ZuApplication>();
        m_handler = new RecordingHandler;
        m_project = new ZuMediaProject;
        m_project->setProjectFolder(m_dir.path());
        // Tracks owned by "anna" are therefore another user's tracks in these tests.
        m_project->setCurrentUserName(QStringLiteral("bob"));
        m_handler->setProject(m_project);
        m_wave = m_dir.filePath("take.wav");
        // Four times the rate gives a file of four seconds. DropsOnLanes recognises a clip made
        // from this file by its duration of 4.0.
        ASSERT_TRUE(orvanta::test::writeCodedWave(m_wave, 1, qint64(4 * orvanta::test::kCodedRate)));
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        // A splitter position kept from an earlier test would change the geometry, and
        // SplitterStateIsRememberedAndLaidOut expects the default sizes of 200 and 400 on its
        // first view.
        settings->clear();
        ZuSettingsStore::save(*settings);
    }

    // Takes things down against the order of their use: views first, since they point to the
    // ruler, the project and the handler, then the handler, the application and the transport. The
    // unique_ptr members alone would not give this order, because the handler and the transport
    // are raw pointers.
    void TearDown() override
    {
        m_view.reset();
        // The scroll area became the parent of the workspace through setWidget() and would delete
        // it as well. Deleting the child first takes it out of its parent, so it is destroyed
        // once; the ruler it points to goes after it.
        m_workspace.reset();
        m_area.reset();
        m_ruler.reset();
        // The runners set in DropsOnLanes capture local variables of that test by reference and
        // must not stay installed once it has returned.
        ZuDragRunner::setRunner({});
        delete m_handler;
        m_application.reset();
        m_transport->release();
    }

    // Asks the project each time instead of keeping the pointer, because undo and redo replace the
    // root. A root pointer taken before an undo must not be used after it.
    ZuMediaTrack* root() { return m_project->rootNode(); }

    // Tracks made one after another under the same parent stand in that order, top to bottom,
    // which the row tests count on.
    ZuMediaTrack* add(ZuMediaTrack* parent, int type, const char* name)
    {
        ZuMediaTrack* track = parent->createSubTrack(type, nullptr, 0);
        track->setName(QLatin1String(name));
        return track;
    }

    // Audio, a folder with MIDI and video, another user's hidden track,
    // nested folders with audio, and audio last.
    QList<ZuMediaTrack*> buildTree()
    {
        // Filled depth first, each folder ahead of its children, so that index i is also the row i
        // from the top. It holds nine tracks, three of them folders.
        QList<ZuMediaTrack*> order;
        order << add(root(), ZuMediaTrack::kAudio, "Bass");
        ZuMediaTrack* folder = add(root(), ZuMediaTrack::kFolder, "Band");
        // Keys has to be created before Film for the list to match the tree. The << operator
        // evaluates its left side first, which gives that order.
        order << folder << add(folder, ZuMediaTrack::kMidi, "Keys") << add(folder, ZuMediaTrack::kVideo, "Film");
        ZuMediaTrack* hidden = add(root(), ZuMediaTrack::kAudio, "Secret");
        // Both settings are needed to take the lane away: another user's track with its visible
        // flag on does get one, as KeptLanesFollowTheVisibleFlag shows.
        hidden->setOwner(QStringLiteral("anna"));
        hidden->setVisible(false);
        order << hidden;
        ZuMediaTrack* outer = add(root(), ZuMediaTrack::kFolder, "Outer");
        ZuMediaTrack* inner = add(outer, ZuMediaTrack::kFolder, "Inner");
        order << outer << inner << add(inner, ZuMediaTrack::kAudio, "Deep");
        order << add(root(), ZuMediaTrack::kAudio, "Last");
        return order;
    }

    // A canvas of its own with a ruler of the given width.
    ZuMediaWorkspace* makeWorkspace(int rulerWidth = 500)
    {
        // Meant for one call per test. A second call would destroy the old ruler here while the
        // old workspace still points to it.
        m_ruler = std::make_unique<ZuTimelineView>(nullptr, nullptr);
        // The ruler's width, not the 600 pixels of the area, is what the tests count as the
        // visible span, for example in (2048 - 500) / zoom for the largest offset.
        m_ruler->setFixedWidth(rulerWidth);
        m_area = std::make_unique<QScrollArea>();
        m_area->resize(600, 300);
        m_workspace.reset(new ZuMediaWorkspace(root(), m_ruler.get(), m_area.get(), nullptr, nullptr));
        m_area->setWidget(m_workspace.get());
        m_area->show();
        return m_workspace.get();
    }

    ZuMediaProjectView* makeView(int width = 800, int height = 400)
    {
        // The new view is built before reset() deletes an old one. Tests that open the project a
        // second time therefore empty m_view first, so that two views do not overlap in time.
        m_view.reset(new ZuMediaProjectView(m_project, nullptr, nullptr));
        m_view->resize(width, height);
        // Delivers the resize and layout events still in the queue, so that the geometry a test
        // reads next is settled.
        QApplication::processEvents();
        return m_view.get();
    }

    // Returns null for a track without a lane, which several tests use as their check. Tracks are
    // compared by address, so after an undo it has to be asked with a track of the new root.
    static ZuMediaTrackView* laneOf(ZuMediaWorkspace* workspace, ZuMediaTrack* track)
    {
        for (ZuMediaTrackView* lane : workspace->lanes()) {
            if (lane->track() == track)
                return lane;
        }
        return nullptr;
    }

    // The transport holds half the grid step: quantize(1.0) stores 0.5, and a drop at about 2.3 s
    // then lands on 2.0 s.
    void quantize(double grid)
    {
        m_transport->valueById(ZuTransport::QuantizeId)->setValue(grid / 2.0);
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(1.0);
    }

    // The duration may be 0, which gives a clip that gets no view. updateLength() comes last
    // because it takes the track's end from the clip times set before it; a test that must leave
    // the track's length alone creates its clip without this helper.
    ZuMediaClip* addClip(ZuMediaTrack* track, double start, double duration)
    {
        ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(m_wave);
        clip->setTimes(start, duration, 0.0);
        clip->setName(QStringLiteral("Kick"));
        track->updateLength();
        return clip;
    }

    // A two-second MIDI clip with note 60 from 0.5 s to 1 s into it.
    static ZuMediaClip* addRiff(ZuMediaTrack* track, double start)
    {
        ZuMediaClip* riff = track->createClip(ZuMediaFile::kMidi);
        riff->setTimes(start, 2.0, 0.0);
        // A note on (0x90) and the matching note off (0x80) for the same note make up one drawn
        // note, so a MIDI image of this clip has a single entry in notes(). The times count from
        // the start of the clip, whatever start is.
        riff->addMidiEvent(ZuMidiEvent(0x90, 60, 100, 0.5, 0));
        riff->addMidiEvent(ZuMidiEvent(0x80, 60, 0, 1.0, 0));
        track->updateLength();
        return riff;
    }

    // A drop on the lane at x; the data is handed over to the event.
    static bool dropOn(ZuMediaTrackView* lane, int x, QMimeData* data)
    {
        // Calls the lane's handler directly, so no drag enter or move has to come first. The event
        // stores just the pointer to the data: the caller keeps the data alive, in a unique_ptr or
        // in a QDrag, until this returns.
        QDropEvent drop(QPointF(x, lane->height() / 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        lane->dropEvent(&drop);
        return drop.isAccepted();
    }

    // Removed together with the fixture object, which happens after TearDown() has closed
    // everything that may still have files open in it.
    QTemporaryDir m_dir;
    QString m_wave;
    ZuTransport* m_transport = nullptr;
    std::unique_ptr<ZuApplication> m_application;
    RecordingHandler* m_handler = nullptr;
    ZuMediaProject* m_project = nullptr;
    // Set by makeWorkspace() alone. Tests built on makeView() have to use the ruler of the view,
    // view->timeline(), as this one is null there.
    std::unique_ptr<ZuTimelineView> m_ruler;
    std::unique_ptr<QScrollArea> m_area;
    std::unique_ptr<ZuMediaWorkspace> m_workspace;
    std::unique_ptr<ZuMediaProjectView> m_view;
};

} // namespace

TEST_F(EditorCanvasTest, EveryHeaderStandsBesideItsTracksLane)
{
    const struct
    {
        // The zoom the project has before the view is built. The view must take it over, then
        // follow the ruler to the second value. In the last case both are 40, so no change comes
        // and the rows have to be right from construction alone.
        double startZoom;
        double zoom;
        int row;
        // Folder rows are lower than the others: 12 at zoom 19 and 20, and 20 at zoom 40. That
        // fits half the zoom with a least height of 12, as 19 / 2 and 20 / 2 would fall below it.
        int folderRow;
    } cases[] = {
        {40.0, 19.0, 19, 12},
        {19.0, 20.0, 20, 12},
        {19.0, 40.0, 40, 20},
        {40.0, 40.0, 40, 20},
    };
    const QList<ZuMediaTrack*> tracks = buildTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        m_project->setYZoom(c.startZoom);
        ZuMediaProjectView* view = makeView();
        view->timeline()->yZoomValue()->setValue(c.zoom);
        ZuMediaWorkspace* workspace = view->workspace();
        const QList<QWidget*> headers = view->trackList()->headers();
        // Has to stop the test on a mismatch, since the loop below indexes headers with the
        // position of the track. Tracks without a header still have an entry, a null one.
        ASSERT_EQ(headers.size(), tracks.size());
        // Top of the current row. At zoom 19 the rows start at 0 (Bass), 22 (Band, 12 high), 37
        // (Keys), 59 (Film), 81 (Secret) and 103 (Outer).
        int y = 0;
        for (int i = 0; i < tracks.size(); ++i) {
            ZuMediaTrack* track = tracks[i];
            SCOPED_TRACE(track->nodeName().toStdString());
            const bool folder = track->mediaTrackType() == ZuMediaTrack::kFolder;
            const bool foreign = track->nodeName() == QLatin1String("Secret");
            const bool video = track->mediaTrackType() == ZuMediaTrack::kVideo;
            const int height = folder ? c.folderRow : c.row;
            ZuMediaTrackView* lane = laneOf(workspace, track);
            EXPECT_EQ(lane != nullptr, !foreign);
            // The two columns leave out different tracks: the hidden foreign track has neither
            // header nor lane, while the video track has a lane and no header.
            EXPECT_EQ(headers[i] != nullptr, !foreign && !video);
            if (lane) {
                EXPECT_EQ(lane->geometry(), QRect(0, y, workspace->laneWidth(), height));
            }
            if (headers[i]) {
                EXPECT_EQ(headers[i]->geometry(), QRect(0, y, ZuMediaTrackListView::kHeaderWidth, height));
            }
            // Advances for tracks without a lane or header too. Their rows stay empty, which keeps
            // every later header level with its lane.
            y += height + kGap;
        }
        // At zoom 19 this is six rows of 19, three folder rows of 12 and nine gaps of 3, together
        // 177.
        EXPECT_EQ(workspace->height(), y);
        EXPECT_EQ(view->trackList()->height(), y);
        // The next case sets the project's zoom before it opens a view, so the old view must not
        // be there to see the change.
        m_view.reset();
    }
}

TEST_F(EditorCanvasTest, FolderColoursResetAdvanceAndStayInsideFolders)
{
    ZuMediaTrack* first = add(root(), ZuMediaTrack::kFolder, "One");
    ZuMediaTrack* nested = add(first, ZuMediaTrack::kFolder, "Nested");
    ZuMediaTrack* second = add(root(), ZuMediaTrack::kFolder, "Two");
    ZuMediaProjectView* view = makeView();
    ZuMediaWorkspace* workspace = view->workspace();
    const QList<QWidget*> headers = view->trackList()->headers();
    ASSERT_EQ(headers.size(), 3);
    // The first folder takes the first colour of the cycle, so exact values can be expected here;
    // its bottom is each channel of the top less 32.
    const ZuGradientFrame::Colors one = laneOf(workspace, first)->colors();
    EXPECT_EQ(one.top, QColor(64, 48, 48));
    EXPECT_EQ(one.bottom, QColor(32, 16, 16));
    // A nested folder takes the colour of the folder around it. The cycle moves on with the next
    // top-level folder, which the following line checks.
    EXPECT_EQ(laneOf(workspace, nested)->colors().top, one.top);
    EXPECT_NE(laneOf(workspace, second)->colors().top, one.top);
    // The header column steps the same colours as the lanes.
    const QList<ZuMediaTrack*> order{first, nested, second};
    for (int i = 0; i < order.size(); ++i) {
        auto* header = qobject_cast<ZuGradientFrame*>(headers[i]);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->colors().top, laneOf(workspace, order[i])->colors().top);
    }
    // A rebuild starts the cycle again.
    workspace->restoreViews();
    // If the cycle went on from where it stood, the first folder would now get a later colour than
    // before.
    EXPECT_EQ(laneOf(workspace, first)->colors().top, QColor(64, 48, 48));
}

TEST_F(EditorCanvasTest, LaneWidthFollowsTheRulerAndTheProjectEnd)
{
    ZuMediaTrack* track = add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaWorkspace* workspace = makeWorkspace(500);
    m_ruler->xZoomValue()->setValue(12.0);
    // Without clips the ruler's 500 pixels and the margin of 80 come to 580, far less than the
    // least canvas width of 2048, so that minimum applies.
    EXPECT_EQ(workspace->laneWidth(), 2048);
    EXPECT_EQ(workspace->width(), 2048);
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kMidi);
    clip->setTimes(0.0, 300.0, 0.0);
    track->updateLength();
    workspace->restoreViews();
    // The project now ends at 300 s, which at 12 pixels a second is 3600 pixels. Adding the
    // ruler's 500 and the margin of 80 gives 4180, above the minimum.
    EXPECT_EQ(workspace->laneWidth(), 500 + 80 + 3600);
    EXPECT_EQ(laneOf(workspace, track)->width(), 4180);
    EXPECT_EQ(workspace->width(), 4180);
}

TEST_F(EditorCanvasTest, HorizontalBarAndRulerOffsetStayInStep)
{
    add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaWorkspace* workspace = makeWorkspace(500);
    QScrollBar* bar = workspace->horizontalBar();
    ASSERT_EQ(m_area->horizontalScrollBar(), bar);
    const double zoom = m_ruler->xZoomValue()->value();
    // Seconds that do not fit on the ruler: the 1548 pixels of canvas beyond its width, divided by
    // the pixels per second. The ruler must not scroll further than this.
    const double extent = (2048 - 500) / zoom;
    EXPECT_NEAR(m_ruler->maximumOffset(), extent, 1e-9);
    ASSERT_GT(bar->maximum(), 0);

    // Counts rebuilds of the lanes. Scrolling in either direction must cause none, while a change
    // of the horizontal zoom must cause exactly one.
    QSignalSpy rebuilt(workspace, &ZuMediaWorkspace::viewsRestored);
    m_ruler->offsetValue()->setValue(extent / 2);
    EXPECT_EQ(bar->value(), int(bar->maximum() * 0.5));
    EXPECT_EQ(rebuilt.count(), 0);
    // Now the other way round: the bar moves and the ruler follows. A bar at its end has to mean
    // the largest offset.
    bar->setValue(bar->maximum());
    EXPECT_NEAR(m_ruler->offsetValue()->value(), extent, 1e-9);
    EXPECT_EQ(rebuilt.count(), 0);
    m_ruler->xZoomValue()->setValue(zoom * 2);
    EXPECT_EQ(rebuilt.count(), 1);

    // A ruler as wide as the canvas or wider: nothing to scroll.
    for (int width : {workspace->width(), workspace->width() + 500}) {
        SCOPED_TRACE(width);
        m_ruler->setFixedWidth(width);
        workspace->timelineOffsetChanged();
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(m_ruler->maximumOffset(), 0.0);
        // The slot is called directly with the end position, as the bar itself may have no range
        // left to move in. The offset must stay at 0 all the same.
        workspace->horizontalScrollBarChanged(bar->maximum());
        EXPECT_EQ(m_ruler->offsetValue()->value(), 0.0);
    }
}

TEST_F(EditorCanvasTest, HeldScrollBarPausesFollowingUntilReleased)
{
    ZuMediaWorkspace* workspace = makeWorkspace();
    QGuiValue* autoScroll = m_transport->valueById(ZuTransport::AutoScrollId);
    QGuiValue* stationary = m_transport->valueById(ZuTransport::StationaryId);
    // Both starting values of Stationary are tried, because release has to bring back what was set
    // before the press and not a fixed value.
    for (double before : {0.0, 1.0}) {
        autoScroll->setValue(1.0);
        stationary->setValue(before);
        // Emitting the bar's own signals stands for the mouse, so the test covers the connections
        // to the workspace as well as what they do.
        emit workspace->horizontalBar()->sliderPressed();
        EXPECT_EQ(autoScroll->value(), 0.0);
        EXPECT_EQ(stationary->value(), 0.0);
        emit workspace->horizontalBar()->sliderReleased();
        EXPECT_EQ(autoScroll->value(), 1.0);
        EXPECT_EQ(stationary->value(), before);
    }
}

TEST_F(EditorCanvasTest, ZoomStepsAndPinchesStayInRange)
{
    ZuMediaWorkspace* workspace = makeWorkspace();
    QGuiValue* yZoom = m_ruler->yZoomValue();
    const struct
    {
        double from;
        bool zoomIn;
        bool locked;
        double to;
    } cases[] = {
        {480.0, true, false, 500.0}, {100.0, true, false, 110.0}, {20.0, false, false, 19.0},
        {110.0, false, false, 100.0}, {100.0, true, true, 100.0},  {100.0, false, true, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        workspace->lockYzoom(c.locked);
        yZoom->setValue(c.from);
        c.zoomIn ? workspace->yZoomIn() : workspace->yZoomOut();
        EXPECT_NEAR(yZoom->value(), c.to, 1e-9);
    }
    // The last case left the lock on, and the pinches below need the vertical zoom free.
    workspace->lockYzoom(false);

    // The horizontal buttons step the ruler's zoom; locked, they do nothing.
    const double x = m_ruler->xZoomValue()->value();
    workspace->lockXzoom(true);
    emit workspace->horizontalBar()->zoomInPressed();
    EXPECT_EQ(m_ruler->xZoomValue()->value(), x);
    workspace->lockXzoom(false);
    emit workspace->horizontalBar()->zoomInPressed();
    EXPECT_GT(m_ruler->xZoomValue()->value(), x);

    // A hand-built pinch event without a recogniser's state changes nothing.
    yZoom->setValue(40.0);
    auto* pinch = new QPinchGesture;
    pinch->setChangeFlags(QPinchGesture::ScaleFactorChanged);
    // If this factor were applied, 40 would grow to the upper limit, so the unchanged value below
    // shows that the event was ignored.
    pinch->setScaleFactor(30.0);
    QGestureEvent event({pinch});
    QApplication::sendEvent(workspace, &event);
    EXPECT_EQ(yZoom->value(), 40.0);
    EXPECT_FALSE(workspace->isGestureActive());
    // A QGestureEvent does not own the gestures it carries, so the test has to delete this one
    // after the event has been sent.
    delete pinch;

    // Spread far apart and pinched together: the ruler keeps its range.
    const struct
    {
        double factor;
        double bound;
    } pinches[] = {{30.0, ZuTimelineView::kMaximumLaneHeight}, {0.01, ZuTimelineView::kMinimumLaneHeight}};
    for (const auto& p : pinches) {
        // Each pinch starts from 40, since the first leaves the zoom at its maximum. From 40 a
        // factor of 30 asks for 1200 and a factor of 0.01 for 0.4, both outside the range, so each
        // must stop exactly at its bound.
        yZoom->setValue(40.0);
        workspace->pinchStep(Qt::GestureStarted, 1.0);
        EXPECT_TRUE(workspace->isGestureActive());
        workspace->pinchStep(Qt::GestureUpdated, p.factor);
        EXPECT_EQ(yZoom->value(), p.bound);
        workspace->pinchStep(Qt::GestureFinished, p.factor);
        EXPECT_FALSE(workspace->isGestureActive());
    }
}

TEST_F(EditorCanvasTest, LanesMakeOnlyTheMissingClipViews)
{
    ZuMediaTrack* track = add(root(), ZuMediaTrack::kAudio, "Bass");
    addClip(track, 1.0, 2.0);
    // Starts and ends at 0, so there is nothing to show and the lane must not make a view for it.
    ZuMediaClip* empty = addClip(track, 0.0, 0.0);
    ZuMediaWorkspace* workspace = makeWorkspace();
    ZuMediaTrackView* lane = laneOf(workspace, track);
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->findChildren<ZuMediaClipView*>().size(), 1);
    EXPECT_EQ(lane->findClipView(empty), nullptr);
    // Both notices arrive without anything new to show. A lane that made views on every notice
    // would now have two for the first clip.
    lane->trackChanged(track);
    lane->timelineChanged();
    EXPECT_EQ(lane->findChildren<ZuMediaClipView*>().size(), 1);
    ZuMediaClip* later = addClip(track, 3.0, 1.0);
    lane->trackChanged(track);
    ASSERT_NE(lane->findClipView(later), nullptr);
    // The clip view leaves two pixels free at the top and two at the bottom of its lane, hence the
    // 4 taken off the lane height in the next check.
    EXPECT_EQ(lane->findClipView(later)->y(), 2);
    EXPECT_EQ(lane->findClipView(later)->height(), int(m_ruler->yZoomValue()->value()) - 4);
    EXPECT_EQ(lane->findChildren<ZuMediaClipView*>().size(), 2);
}

// What a change leaves: every lane and clip view it does not touch is the
// same widget afterwards, at the place its clip gives.
TEST_F(EditorCanvasTest, ChangesKeepTheViewsTheyDoNotTouch)
{
    ZuMediaTrack* bass = add(root(), ZuMediaTrack::kAudio, "Bass");
    addClip(bass, 1.0, 2.0);
    ZuMediaClip* doomed = addClip(bass, 4.0, 1.0);
    ZuMediaTrack* keys = add(root(), ZuMediaTrack::kMidi, "Keys");
    addRiff(keys, 0.5);
    ZuMediaTrack* last = add(root(), ZuMediaTrack::kAudio, "Last");
    addClip(last, 2.0, 1.0);
    ZuMediaProjectView* view = makeView();
    ZuMediaWorkspace* workspace = view->workspace();

    using Views = QList<QPointer<QWidget>>;
    // Lists what the canvas shows now: each lane, then its clip views that are not hidden, then
    // its MIDI images. The entries are QPointers, so a widget deleted later turns to null in a
    // list taken earlier; comparing an old list with a new one therefore finds deleted, added and
    // reordered widgets.
    const auto viewsNow = [workspace] {
        Views views;
        for (ZuMediaTrackView* lane : workspace->lanes()) {
            views << lane;
            for (ZuMediaClipView* clipView : lane->findChildren<ZuMediaClipView*>()) {
                if (!clipView->isHidden())
                    views << clipView;
            }
            for (ZuMidiImage* image : lane->findChildren<ZuMidiImage*>())
                views << image;
        }
        return views;
    };
    // Checks positions against the clips themselves. The x position is cut to whole pixels just as
    // the view does it, and a MIDI image has to fill its clip view.
    const auto placedByTheirClips = [view, workspace] {
        const double zoom = view->timeline()->pixelsPerSecond();
        for (ZuMediaTrackView* lane : workspace->lanes()) {
            for (ZuMediaClipView* clipView : lane->findChildren<ZuMediaClipView*>()) {
                if (clipView->isHidden())
                    continue;
                EXPECT_EQ(clipView->x(), int(zoom * clipView->clip()->time())) << clipView->clip()->nodeName().toStdString();
                if (ZuMidiImage* image = clipView->midiImage()) {
                    EXPECT_EQ(image->size(), clipView->size());
                }
            }
        }
    };
    QGuiValue* marker = m_transport->valueById(ZuTransport::Marker1Id);
    QGuiValue* tempo = m_transport->valueById(ZuTransport::TempoId);
    QGuiValue* autoScroll = m_transport->valueById(ZuTransport::AutoScrollId);
    ZuTimelineView* ruler = view->timeline();
    // Changes on the ruler or the transport that must leave every widget in place. They run one
    // after another on the same view, so each starts from the state the one before it left.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } rulerChanges[] = {
        {"marker 1 dragged", [marker] { for (double t : {1.0, 1.5, 2.0}) marker->setValue(t); }},
        {"tempo", [tempo] { tempo->setValue(97.0); }},
        {"AutoScroll", [autoScroll] { autoScroll->setValue(autoScroll->value() > 0 ? 0.0 : 1.0); }},
        {"horizontal bar pressed", [workspace] {
             workspace->horizontalScrollBarPressed();
             workspace->horizontalScrollBarReleased();
         }},
        {"scrolled", [ruler] { ruler->offsetValue()->setValue(0.5); }},
        {"x zoom", [ruler] { ruler->xZoomValue()->setValue(ruler->xZoomValue()->value() * 1.5); }},
    };
    for (const auto& c : rulerChanges) {
        SCOPED_TRACE(c.what);
        const Views before = viewsNow();
        ZuMidiImage* image = laneOf(workspace, keys)->findChildren<ZuMidiImage*>().value(0);
        ASSERT_NE(image, nullptr);
        // A copy, because the image may rewrite its notes during the change.
        const QRect noteBefore = image->notes().value(0).rect;
        c.change();
        // Widgets given to deleteLater() go away when their deferred delete event is delivered,
        // and no event loop runs here. Without this line a replaced view would still exist and the
        // null check below would prove nothing.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(viewsNow(), before) << "no view made or deleted";
        EXPECT_FALSE(before.contains(nullptr));
        placedByTheirClips();
        // The note's rectangle is relative to its image, so scrolling, markers and tempo leave it
        // alone. The x zoom alone moves it, to half a second's worth of pixels, since the note
        // starts 0.5 s into the clip.
        if (QByteArray(c.what) != "x zoom")
            EXPECT_EQ(image->notes().value(0).rect, noteBefore);
        else
            EXPECT_EQ(image->notes().value(0).rect.x(), int(ruler->pixelsPerSecond() * 0.5));
    }

    // One clip deleted: its view goes, all else stays.
    Views before = viewsNow();
    const QPointer<ZuMediaClipView> doomedView = laneOf(workspace, bass)->findClipView(doomed);
    ASSERT_TRUE(doomedView);
    // Only this clip is selected, so that removeClips(true) takes it and leaves the others. The
    // undo point set after it must not replace any view either.
    doomed->setSelected(true);
    ASSERT_TRUE(root()->removeClips(true));
    m_project->addUndoPoint(QStringLiteral("Remove selected clips"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(doomedView);
    // Drops the entries of widgets that are now gone. What remains must equal the new list, in the
    // same order, which means the survivors are the same objects and no new one was made.
    before.removeAll(nullptr);
    EXPECT_EQ(viewsNow(), before);

    // One track removed: the other lanes stay, moved up.
    before = viewsNow();
    const QPointer<ZuMediaTrackView> bassLane = laneOf(workspace, bass);
    root()->removeSubTrack(bass);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bassLane);
    before.removeAll(nullptr);
    EXPECT_EQ(viewsNow(), before);
    // Bass was the top row; with its row gone, Keys has to close the gap.
    EXPECT_EQ(laneOf(workspace, keys)->y(), 0);
    placedByTheirClips();
}

TEST_F(EditorCanvasTest, DropsOnLanes)
{
    ZuMediaTrack* audio = add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaTrack* foreign = add(root(), ZuMediaTrack::kAudio, "Theirs");
    foreign->setOwner(QStringLiteral("anna"));
    ZuMediaTrack* folder = add(root(), ZuMediaTrack::kFolder, "Band");
    ZuMediaWorkspace* workspace = makeWorkspace();
    const double zoom = m_ruler->xZoomValue()->value();
    quantize(1.0);

    // A clip of another track, written as a "Media clip" document.
    ZuMediaTrack* source = add(root(), ZuMediaTrack::kAudio, "Source");
    ZuMediaClip* model = addClip(source, 0.0, 1.0);
    // The same bytes serve all the way through the test. What decides how a lane treats them is
    // whether the drag is one this process runs.
    const QByteArray clipDocument = nodeDocumentText(model, QLatin1String(ZuMediaTrackView::kClipDocumentType));
    auto clipData = [&](bool withFile) {
        auto* data = new QMimeData;
        data->setData(QLatin1String(ZuMediaTrackView::kClipMimeType), clipDocument);
        if (withFile)
            data->setUrls({QUrl::fromLocalFile(m_wave)});
        return data;
    };
    // Cut to a whole pixel, so it stands for slightly less than 2.3 s at most zooms. The expected
    // drop time is therefore worked out as x / zoom below and not written as 2.3.
    const int x = int(2.3 * zoom);

    // Another user's lane refuses, whatever the drop carries.
    orvanta::test::answerNextBox(QMessageBox::Ok);
    std::unique_ptr<QMimeData> files(clipData(true));
    dropOn(laneOf(workspace, foreign), x, files.get());
    ASSERT_EQ(orvanta::test::shownBoxes().size(), 1);
    EXPECT_EQ(orvanta::test::shownBoxes()[0].title, "No Access");
    EXPECT_EQ(orvanta::test::shownBoxes()[0].text, "Sorry, you are not allowed to modify this track.");
    EXPECT_TRUE(foreign->clips().isEmpty());

    // Foreign "Media clip" bytes take the file road: the handler gets the
    // file with the time where it was dropped, off the grid.
    std::unique_ptr<QMimeData> foreignData(clipData(true));
    dropOn(laneOf(workspace, audio), x, foreignData.get());
    EXPECT_EQ(m_handler->drops, QList<double>({x / zoom}));
    ASSERT_EQ(audio->clips().size(), 1);
    // Four seconds is the length of the wave file; the clip in the document lasts one second. The
    // duration thus tells which of the two was used.
    EXPECT_EQ(audio->clips()[0]->duration(), 4.0);

    // The same data from a drag this process runs lands as the clip, on
    // the grid, and the handler is not asked.
    ZuDragRunner::setRunner([&](QDrag* drag, Qt::DropActions, Qt::DropAction) {
        const bool accepted = dropOn(laneOf(workspace, audio), x, drag->mimeData());
        return accepted ? Qt::CopyAction : Qt::IgnoreAction;
    });
    QDrag drag(workspace);
    drag.setMimeData(clipData(true));
    EXPECT_EQ(ZuDragRunner::exec(&drag, Qt::CopyAction), Qt::CopyAction);
    // Still the one entry from the foreign drop before.
    EXPECT_EQ(m_handler->drops.size(), 1);
    ASSERT_EQ(audio->clips().size(), 2);
    int landed = 0;
    for (ZuMediaClip* clip : audio->clips()) {
        // The clip is found by its length of one second, so the test does not depend on the order
        // of the list. Its time of 2.0 is the drop position on the grid of one second.
        if (clip->duration() == 1.0) {
            EXPECT_EQ(clip->time(), 2.0);
            ++landed;
        }
    }
    EXPECT_EQ(landed, 1);
    // Once exec() has returned, no data may count as running, or a later drop from elsewhere could
    // be taken for one of this program's own drags.
    EXPECT_EQ(ZuDragRunner::runningData(), nullptr);

    // A runner's drag whose document is no clip takes the file road too.
    ZuDragRunner::setRunner([&](QDrag* drag, Qt::DropActions, Qt::DropAction) {
        dropOn(laneOf(workspace, audio), x, drag->mimeData());
        return Qt::CopyAction;
    });
    // One text that cannot be read as a document and one that can, with the right document type
    // but a track inside. Both must fall back to the handler.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"not XML", QByteArray("<unclosed")},
        {"a track", nodeDocumentText(source, QLatin1String(ZuMediaTrackView::kClipDocumentType))},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        QDrag other(workspace);
        auto* data = new QMimeData;
        data->setData(QLatin1String(ZuMediaTrackView::kClipMimeType), b.bytes);
        other.setMimeData(data);
        const int before = m_handler->drops.size();
        // The handler knows no format in it.
        orvanta::test::answerNextBox(QMessageBox::Ok);
        ZuDragRunner::exec(&other, Qt::CopyAction);
        // The handler was asked once and made nothing of the data, so the lane still has the two
        // clips from the steps above.
        EXPECT_EQ(m_handler->drops.size(), before + 1);
        EXPECT_EQ(audio->clips().size(), 2);
    }

    // Folder lanes accept no drag; other lanes show the indicator at their centre.
    ZuMediaTrackView* folderLane = laneOf(workspace, folder);
    ZuMediaTrackView* audioLane = laneOf(workspace, audio);
    std::unique_ptr<QMimeData> plain(clipData(true));
    // Enter and move are both tried, as each event has to be accepted on its own. The folder lane
    // comes first, so the indicator checked below is the one the audio lane left.
    for (ZuMediaTrackView* lane : {folderLane, audioLane}) {
        QDragEnterEvent enter(QPoint(x, 2), Qt::CopyAction, plain.get(), Qt::LeftButton, Qt::NoModifier);
        lane->dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), lane == audioLane);
        QDragMoveEvent move(QPoint(x, 2), Qt::CopyAction, plain.get(), Qt::LeftButton, Qt::NoModifier);
        lane->dragMoveEvent(&move);
        EXPECT_EQ(move.isAccepted(), lane == audioLane);
    }
    ASSERT_NE(workspace->verticalLine(), nullptr);
    EXPECT_TRUE(workspace->verticalLine()->isVisibleTo(workspace));
    // The pointer is at about 2.3 s, and the line stands at 2.0 s: the indicator shows where the
    // clip would land on the grid, not where the pointer is.
    EXPECT_EQ(workspace->verticalLine()->x(), int(2.0 * zoom));
    // The pointer is at y 2 of the lane, so a line at the lane's centre shows that its height does
    // not follow the pointer.
    EXPECT_EQ(workspace->horizontalLine()->y(), audioLane->y() + audioLane->height() / 2);
    QDragLeaveEvent leave;
    audioLane->dragLeaveEvent(&leave);
    EXPECT_FALSE(workspace->verticalLine()->isVisibleTo(workspace));

    // Through the canvas: the drag reaches the lane under the pointer at
    // the lane's own position.
    QDragMoveEvent over(audioLane->geometry().topLeft() + QPoint(x, 5), Qt::CopyAction, plain.get(), Qt::LeftButton,
                        Qt::NoModifier);
    workspace->dragMoveEvent(&over);
    EXPECT_TRUE(over.isAccepted());
    // The drag leave above hid the indicator; this move is sent to the canvas in canvas
    // coordinates and must give the same position as the one sent to the lane itself.
    EXPECT_EQ(workspace->verticalLine()->x(), int(2.0 * zoom));
}

TEST_F(EditorCanvasTest, ToolsSwitchOnPressAndDeselectAll)
{
    ZuMediaTrack* track = add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaClip* clip = addClip(track, 1.0, 1.0);
    clip->setSelected(true);
    ZuMediaProjectView* view = makeView();
    ZuMediaEditToolbar* toolbar = view->toolbar();
    const struct
    {
        QPushButton* button;
        long tool;
    } cases[] = {
        {toolbar->scissorsButton(), ZuMediaProjectHandler::kScissorsTool},
        {toolbar->eraserButton(), ZuMediaProjectHandler::kEraserTool},
        {toolbar->pointerButton(), ZuMediaProjectHandler::kPointerTool},
    };
    for (const auto& c : cases) {
        // Only the press is sent, without a release or click, since the tool has to change as soon
        // as the button goes down.
        emit c.button->pressed();
        EXPECT_EQ(m_handler->getEditTool(), c.tool);
    }
    // The five buttons stand 40 pixels apart, except for a step of 46 between the second and the
    // third.
    EXPECT_EQ(toolbar->buttonsByX().keys(), QList<int>({0, 40, 86, 126, 166}));
    view->workspace()->deselectAllClips();
    EXPECT_FALSE(clip->selected());

    const int before = root()->subTracks(ZuMediaTrack::kAllTypes).size();
    // Prepared before the click, because the question for the type of track opens and waits inside
    // it.
    orvanta::test::answerNextBoxWithButton(QStringLiteral("MIDI"));
    toolbar->addButton()->click();
    EXPECT_EQ(root()->subTracks(ZuMediaTrack::kAllTypes).size(), before + 1);
    // A toolbar without a project or views: the click must leave the track count alone and must
    // not need any of the missing objects.
    ZuMediaEditToolbar alone(nullptr, nullptr, nullptr);
    alone.addButton()->click();
    EXPECT_EQ(root()->subTracks(ZuMediaTrack::kAllTypes).size(), before + 1);
}

TEST_F(EditorCanvasTest, SplitterStateIsRememberedAndLaidOut)
{
    ZuMediaProjectView* view = makeView(605, 400);
    EXPECT_EQ(view->splitter()->sizes(), QList<int>({200, 400}));
    const int handle = view->splitter()->handleWidth();
    // The ruler begins one pixel right of the splitter handle, and its right edge lies one pixel
    // short of the view's width whatever the handle measures. With a handle of 5 in a view of 605
    // it starts at 206 and is 398 wide.
    EXPECT_EQ(view->timeline()->geometry(), QRect(200 + handle + 1, 4, view->width() - 200 - handle - 18 + 16, 34));
    EXPECT_EQ(view->toolbar()->width(), 200 + handle);
    EXPECT_EQ(view->toolbar()->pos(), QPoint(8, 8));
    // Matches the left edge of the canvas, so that the cursor's times are counted from there and
    // not from the edge of the view.
    EXPECT_EQ(view->cursor()->xOffset(), 200 + handle);

    // Differs from the default 200, so that a restored position can be told from a fresh one.
    view->splitter()->setSizes({150, 450});
    view->close();
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    EXPECT_TRUE(settings->contains(QLatin1String(ZuMediaProjectView::kSeqSplitterKey)));
    EXPECT_TRUE(settings->contains(QLatin1String(ZuMediaProjectView::kSeqGeometryKey)));
    m_view.reset();
    // The view writes through a QSettings object of its own; sync() makes this one pick up what
    // was written since it was opened. The key read next is checked once the view is gone.
    settings->sync();
    EXPECT_FALSE(settings->value(QLatin1String(ZuMediaProjectView::kSplitterKey)).toByteArray().isEmpty());

    // Restored, then stretched a little as the view takes its size.
    view = makeView(605, 400);
    EXPECT_NEAR(view->splitter()->sizes().value(0), 150, 8);

    // Narrow: the ruler keeps its least width.
    view->resize(120, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->timeline()->width(), 56);
}

TEST_F(EditorCanvasTest, HeadersFollowTheCanvasOnly)
{
    for (int i = 0; i < 20; ++i)
        add(root(), ZuMediaTrack::kAudio, "Track");
    ZuMediaProjectView* view = makeView(800, 300);
    QScrollBar* headers = view->trackListArea()->verticalScrollBar();
    QScrollBar* canvas = view->workspaceArea()->verticalScrollBar();
    // Twenty lanes are enough to overflow a page 300 pixels high. Without this much range the bar
    // could not reach 60 and the checks below would fail for the wrong reason.
    ASSERT_GT(canvas->maximum(), 60);

    canvas->setValue(60);
    EXPECT_EQ(headers->value(), 60);
    EXPECT_EQ(m_project->yOffset(), 60.0);

    // One notch downwards over the header column, which a plain scroll area would answer by
    // scrolling. The column must ignore it, or the headers would no longer stand beside their
    // lanes.
    QWheelEvent wheel(QPointF(10, 10), view->trackListArea()->mapToGlobal(QPoint(10, 10)), QPoint(0, -120),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->trackListArea()->viewport(), &wheel);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view->trackListArea(), &down);
    // An event that is not accepted goes on to the parent widget, so the key is still free for
    // others to handle.
    EXPECT_FALSE(down.isAccepted());
    EXPECT_EQ(headers->value(), 60);

    // A change of another ruler value changes nothing in the project.
    view->valueChanged(view->timeline()->displayModeValue());
    EXPECT_EQ(m_project->yOffset(), 60.0);
}

TEST_F(EditorCanvasTest, ProjectReopensWithItsZoomAndOffsets)
{
    for (int i = 0; i < 20; ++i)
        add(root(), ZuMediaTrack::kAudio, "Track");
    ZuMediaProjectView* view = makeView(800, 300);
    // The zooms are set before the offsets because they decide how far the page can scroll. Twenty
    // lanes of 60 with their gaps give a canvas of 1260 pixels, so the vertical position 45 is
    // within range.
    view->timeline()->xZoomValue()->setValue(30.0);
    view->timeline()->yZoomValue()->setValue(60.0);
    view->timeline()->offsetValue()->setValue(3.0);
    view->workspaceArea()->verticalScrollBar()->setValue(45);
    // The project takes each value over at once, while the view is still open; nothing has been
    // closed or saved yet.
    EXPECT_EQ(m_project->xZoom(), 30.0);
    EXPECT_EQ(m_project->yZoom(), 60.0);
    EXPECT_EQ(m_project->xOffset(), 3.0);
    EXPECT_EQ(m_project->yOffset(), 45.0);
    m_view.reset();

    // The second view has nothing but the project to read these values from, and both vertical
    // bars must start at the stored offset.
    view = makeView(800, 300);
    EXPECT_EQ(view->timeline()->xZoomValue()->value(), 30.0);
    EXPECT_EQ(view->timeline()->yZoomValue()->value(), 60.0);
    EXPECT_EQ(view->timeline()->offsetValue()->value(), 3.0);
    EXPECT_EQ(view->trackList()->yZoom(), 60.0);
    EXPECT_EQ(view->workspaceArea()->verticalScrollBar()->value(), 45);
    EXPECT_EQ(view->trackListArea()->verticalScrollBar()->value(), 45);
}

TEST_F(EditorCanvasTest, ViewsOutliveRebuildsAndRemovedTracks)
{
    ZuMediaTrack* first = add(root(), ZuMediaTrack::kAudio, "One");
    ZuMediaTrack* second = add(root(), ZuMediaTrack::kAudio, "Two");
    addClip(second, 1.0, 1.0);
    ZuMediaTrack* keys = add(root(), ZuMediaTrack::kMidi, "Keys");
    addRiff(keys, 0.0);
    ZuMediaProjectView* view = makeView();
    // Watched through QPointers, as these lanes are replaced and later deleted within the test.
    QPointer<ZuMediaTrackView> old = laneOf(view->workspace(), second);
    QPointer<ZuMediaTrackView> oldKeys = laneOf(view->workspace(), keys);

    // A track goes between rebuilds; the old lanes wait for deletion.
    root()->removeSubTrack(first);
    EXPECT_EQ(view->workspace()->lanes().size(), 2);
    EXPECT_EQ(view->trackList()->headers().size(), 2);
    // A changed lane height replaces the lanes with new ones. The old ones wait for their deferred
    // deletion, which this test holds back on purpose until the end.
    view->timeline()->yZoomValue()->setValue(30.0);
    ASSERT_TRUE(old);
    // Replaced lanes are hidden and no longer follow the ruler.
    EXPECT_TRUE(old->isRetired());
    EXPECT_TRUE(old->isHidden());
    const QRect before = old->findChildren<ZuMediaClipView*>().value(0)->geometry();
    ASSERT_TRUE(oldKeys);
    const QPointer<ZuMidiImage> image = oldKeys->findChildren<ZuMidiImage*>().value(0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->notes().size(), 1);
    const QRect noteBefore = image->notes().first().rect;
    // Reaches the new lanes; the clip view and the note of the replaced ones have to keep the
    // rectangles copied just before.
    view->timeline()->xZoomValue()->setValue(40.0);
    EXPECT_EQ(old->findChildren<ZuMediaClipView*>().value(0)->geometry(), before);
    // Nor are the notes of a replaced lane rebuilt.
    ASSERT_TRUE(image) << "the old image is still there";
    ASSERT_EQ(image->notes().size(), 1);
    EXPECT_EQ(image->notes().first().rect, noteBefore);
    // The view goes before the loop deletes them.
    m_view.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleted by the view or by the events delivered after it. The tracks are removed after that,
    // when no lane is left to react.
    EXPECT_FALSE(old);
    root()->removeSubTrack(second);
    root()->removeSubTrack(keys);
}

// Another member's track shows while its visible flag is on: the next
// rebuild after the flag went off takes its lane away, also when the lane
// height stayed, and gives one back once the flag is on again. The header
// column keeps the row either way.
TEST_F(EditorCanvasTest, KeptLanesFollowTheVisibleFlag)
{
    add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaTrack* theirs = add(root(), ZuMediaTrack::kAudio, "Theirs");
    theirs->setOwner(QStringLiteral("anna"));
    theirs->setVisible(true);
    ZuMediaTrack* last = add(root(), ZuMediaTrack::kAudio, "Last");
    ZuMediaProjectView* view = makeView();
    ZuMediaWorkspace* workspace = view->workspace();
    ASSERT_NE(laneOf(workspace, theirs), nullptr);
    // Theirs stands above this row. An unchanged top shows that its row keeps its space while the
    // lane is gone.
    const int lastTop = laneOf(workspace, last)->y();
    const struct
    {
        bool visible;
        bool lane;
    } steps[] = {{false, false}, {true, true}, {false, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.visible);
        theirs->setVisible(step.visible);
        // Any change of the tree rebuilds; the lane height is the same.
        root()->removeSubTrack(add(root(), ZuMediaTrack::kAudio, "Passing"));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ZuMediaTrackView* lane = laneOf(workspace, theirs);
        EXPECT_EQ(lane != nullptr, step.lane);
        // Looks at the widgets on the canvas as well, because a lane that is merely missing from
        // lanes() could still be painted there.
        for (QObject* child : workspace->children()) {
            auto* widget = qobject_cast<ZuMediaTrackView*>(child);
            if (widget && widget->track() == theirs) {
                EXPECT_EQ(widget->isVisible(), step.lane) << "a lane of the track is left on the canvas";
            }
        }
        EXPECT_EQ(laneOf(workspace, last)->y(), lastTop) << "the row stays";
        EXPECT_EQ(view->trackList()->headers().size(), 3);
    }
}

// Every rebuild hands the lane colour to every clip view, also to a view
// that was given another colour meanwhile.
TEST_F(EditorCanvasTest, RebuildsHandEveryClipViewTheLaneColour)
{
    ZuMediaTrack* track = add(root(), ZuMediaTrack::kAudio, "Bass");
    ZuMediaClip* first = addClip(track, 1.0, 1.0);
    ZuMediaClip* second = addClip(track, 3.0, 1.0);
    ZuMediaWorkspace* workspace = makeWorkspace();
    ZuMediaTrackView* lane = laneOf(workspace, track);
    ASSERT_NE(lane, nullptr);
    const QColor laneColor = ZuMediaWorkspace::kStartLaneColor;
    const QColor other(200, 10, 10);
    for (ZuMediaClip* clip : {first, second}) {
        ASSERT_NE(lane->findClipView(clip), nullptr);
        EXPECT_EQ(lane->findClipView(clip)->color(), laneColor);
    }
    lane->findClipView(second)->setColor(other);
    workspace->restoreViews();
    // With a new lane the colour would be right in any case, so the check below means something
    // only if the lane and its clip views are the old ones.
    ASSERT_EQ(laneOf(workspace, track), lane) << "the lane is kept";
    EXPECT_EQ(lane->findClipView(second)->color(), laneColor);
    // Must reach the clip views directly, without a call of restoreViews().
    workspace->setLaneColor(other);
    for (ZuMediaClip* clip : {first, second})
        EXPECT_EQ(lane->findClipView(clip)->color(), other);
}

// A clip that has no view because of its times gets one as soon as a
// change of its times shows it, without a change of its track; the view
// stands where the clip's new times put it.
TEST_F(EditorCanvasTest, ClipsGetTheirViewOnceTheirTimesShowThem)
{
    const struct
    {
        const char* what;
        int type;
        double start;
        std::function<void(ZuMediaClip*)> change;
    } cases[] = {
        // At 0 without length: it ends at 0.
        {"at 0, gets a length", ZuMediaFile::kAudio, 0.0, [](ZuMediaClip* clip) { clip->setDuration(1.5); }},
        // Past the track's end: every clip before it ends earlier.
        {"past the end, gets a length", ZuMediaFile::kAudio, 10.0, [](ZuMediaClip* clip) { clip->setDuration(1.5); }},
        {"past the end, all times at once", ZuMediaFile::kAudio, 20.0,
         [](ZuMediaClip* clip) { clip->setTimes(20.0, 1.0, 0.0); }},
        // As the notes of a MIDI file read aside arrive.
        {"at 0, notes come", ZuMediaFile::kMidi, 0.0, [](ZuMediaClip* clip) {
             ZuMidiEvent on(0x90, 60, 100, 0.5, 0);
             ZuMidiEvent off(0x80, 60, 0, 1.0, 0);
             clip->appendMidiEvents({&on, &off});
         }},
    };
    ZuMediaTrack* track = add(root(), ZuMediaTrack::kAudio, "Bass");
    addClip(track, 0.0, 1.0);
    ZuMediaWorkspace* workspace = makeWorkspace();
    ZuMediaTrackView* lane = laneOf(workspace, track);
    ASSERT_NE(lane, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made without addClip(), which would call updateLength(). Here nothing but the clip's own
        // change may bring the view about.
        ZuMediaClip* clip = track->createClip(c.type);
        clip->setTimes(c.start, 0.0, 0.0);
        ASSERT_EQ(lane->findClipView(clip), nullptr);
        // Starts counting after the clip has been made and placed, so that only the change under
        // test is seen.
        QSignalSpy trackChanges(track, &ZuMediaTrack::trackChanged);
        c.change(clip);
        EXPECT_EQ(trackChanges.count(), 0);
        ZuMediaClipView* view = lane->findClipView(clip);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->x(), int(m_ruler->pixelsPerSecond() * c.start));
        // Both edges are cut to whole pixels separately and the end pixel is included. At 12
        // pixels a second, a clip from 10 s to 11.5 s goes from 120 to 138 and is 19 wide.
        EXPECT_EQ(view->width(), int(m_ruler->pixelsPerSecond() * clip->endTime()) - view->x() + 1);
        EXPECT_TRUE(view->isVisible());
        // Later changes move the one view; no second one is made.
        clip->setTime(c.start + 1.0);
        const QList<ZuMediaClipView*> views = lane->findChildren<ZuMediaClipView*>();
        // The lane also holds views of the other clips, so only those of this clip are counted.
        EXPECT_EQ(std::count_if(views.begin(), views.end(), [clip](ZuMediaClipView* v) { return v->clip() == clip; }),
                  1);
    }
}

// Undo and redo give the project a new root with new tracks and clips: the
// headers and the lanes follow it, one per track, with one clip view per
// clip, the picture shows each clip where it stands, and a track added
// afterwards gets its lane.
TEST_F(EditorCanvasTest, UndoAndRedoKeepTheEditorOnTheProjectsRoot)
{
    addClip(add(root(), ZuMediaTrack::kAudio, "One"), 0.0, 1.0);
    ZuMediaTrack* two = add(root(), ZuMediaTrack::kAudio, "Two");
    addClip(two, 1.0, 1.0);
    addClip(two, 3.0, 1.0);
    // Each undo point stores the state at that moment: two tracks with three clips here, three
    // tracks with four clips at the next. One undo goes back from the second to the first.
    m_project->addUndoPoint(QStringLiteral("Start"));
    addClip(add(root(), ZuMediaTrack::kAudio, "Three"), 2.0, 1.0);
    m_project->addUndoPoint(QStringLiteral("Third track"));
    ZuMediaProjectView* view = makeView();

    // Asks the view and the project anew on each call, as undo and redo replace the tracks and
    // clips. Every lane has to show a track of the present root, and every clip view a clip of its
    // own lane's track; a leftover from the old tree would fail one of the two.
    const auto expectShown = [&](int tracks, int clips) {
        ZuMediaWorkspace* workspace = view->workspace();
        EXPECT_EQ(workspace->rootTrack(), root());
        EXPECT_EQ(view->trackList()->rootTrack(), root());
        const QList<ZuMediaTrackView*> lanes = workspace->lanes();
        ASSERT_EQ(lanes.size(), tracks);
        ASSERT_EQ(view->trackList()->headers().size(), tracks);
        int clipViews = 0;
        for (ZuMediaTrackView* lane : lanes) {
            ASSERT_NE(lane->track(), nullptr);
            EXPECT_TRUE(root()->subTracks(ZuMediaTrack::kAllTypes).contains(lane->track()));
            const QList<ZuMediaClipView*> shown = lane->findChildren<ZuMediaClipView*>();
            for (ZuMediaClipView* clipView : shown)
                EXPECT_TRUE(lane->track()->clips().contains(clipView->clip()));
            clipViews += shown.size();
        }
        EXPECT_EQ(clipViews, clips);
        for (QWidget* header : view->trackList()->headers())
            EXPECT_NE(header, nullptr);
    };
    // The page as painted after each step, replaced views and all: every
    // clip's frame (light grey, unselected) stands on its track's lane
    // where its times put it, and none where the third track's clip stood
    // while that track is gone.
    const QColor frame(Qt::lightGray);
    const auto expectPainted = [&](bool thirdClip) {
        // Without an event loop nothing else delivers these deletions before the picture is taken.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QImage page = view->grab().toImage();
        ASSERT_FALSE(page.isNull());
        ZuMediaWorkspace* workspace = view->workspace();
        const double zoom = view->timeline()->pixelsPerSecond();
        const int rowPitch = workspace->laneHeight() + ZuMediaWorkspace::kLaneGap;
        // Takes canvas coordinates and turns them into those of the whole page. They match the
        // pixels of the image as long as the screen uses one device pixel per unit.
        const auto pixelAt = [&](int x, int y) { return page.pixelColor(workspace->mapTo(view, QPoint(x, y))); };
        int framed = 0;
        for (ZuMediaTrackView* lane : workspace->lanes()) {
            // Half way down a lane, clear of the frame's horizontal edges, so a grey pixel there
            // belongs to its left or right side.
            const int y = lane->y() + lane->height() / 2;
            for (ZuMediaClip* clip : lane->track()->clips()) {
                SCOPED_TRACE(clip->time());
                const int left = int(zoom * clip->time());
                const int right = int(zoom * clip->endTime());
                EXPECT_EQ(pixelAt(left + 1, y), frame);
                EXPECT_EQ(pixelAt(right - 1, y), frame);
                // Two pixels past the end must be free of the frame. That works because no two
                // clips of a lane touch here: those of the second track run from 1 s to 2 s and
                // from 3 s to 4 s.
                EXPECT_NE(pixelAt(right + 2, y), frame) << "the clip ends there";
                ++framed;
            }
        }
        // Makes sure the loop really looked at the clips; with no lanes it would otherwise pass
        // without a single check.
        EXPECT_EQ(framed, thirdClip ? 4 : 3);
        // Row 2, where the clip from 2 s to 3 s stands while its track does.
        const int thirdLeft = int(zoom * 2.0);
        // Looks at a fixed row and not at a lane, so it works while the track is gone too. After
        // the last step an empty track fills that row, and no frame may show there either.
        EXPECT_EQ(pixelAt(thirdLeft + 1, 2 * rowPitch + workspace->laneHeight() / 2) == frame, thirdClip);
    };

    expectShown(3, 4);
    expectPainted(true);
    m_project->undo();
    expectShown(2, 3);
    expectPainted(false);
    m_project->redo();
    expectShown(3, 4);
    expectPainted(true);
    m_project->undo();
    // root() is asked after the undo, so the track goes into the new tree. The restored two tracks
    // and three clips plus this empty track make the three and three expected next.
    ZuMediaTrack* added = add(root(), ZuMediaTrack::kAudio, "Added");
    expectShown(3, 3);
    EXPECT_NE(laneOf(view->workspace(), added), nullptr);
    expectPainted(false);
}
