// The clip view on a real project and a generated wave: its place on the
// lane, the press zones, trims and fades with their undo points, refused
// edits of another user's track, clicks with each tool, the start of a
// clip drag, and the view's end when its clip goes.
#include "audio/files/zumediafile.h"
#include "audio/zutestwave.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/zumediaclipview.h"
#include "views/zumediaworkspace.h"
#include "views/zumidiimage.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drives clip views with mouse events and checks what they do to real clips, to the undo points
// and to a workspace that records the calls it gets. A view sits on a lane inside that workspace
// and turns pixels into seconds by the ruler's xZoom, 12 pixels a second unless a test changes it.
// The held keys live in one variable that feeds both the events and the handler's modifier query.
// Tests that loop over a table make a clip and a view for each row and take both away again, the
// view first.
constexpr int kLaneHeight = 40;
// Row 38 of 0 to 39, inside the lowest six rows (34 to 39) where a press can take hold of a clip's
// edge.
constexpr int kBottom = kLaneHeight - 2;
// The length of the wave, and so the limit for trims: a clip with offset 1 can last 3 seconds at
// most.
constexpr int kWaveSeconds = 4;
const char* const kRefusal = "Sorry, you are not allowed to modify this track.";

using Mode = ZuMediaClipView::EditMode;

// Records what the clip views call; may delete a view during a drop.
class RecordingWorkspace : public ZuMediaWorkspace
{
public:
    RecordingWorkspace()
        : ZuMediaWorkspace(nullptr, nullptr, nullptr, nullptr, nullptr)
    {
    }
    // Just notes the point, so no drag loop runs inside a test.
    void startClipDrag(QPoint globalPos) override { drags.append(globalPos); }
    void showDropIndicator(double time, int y) override { indicators.append({time, y}); }
    void hideDropIndicator() override { ++hides; }
    // Stands in for the canvas that a view forwards its drops to. The position is noted first,
    // then the view is deleted while its own handler is still running, and the event is accepted
    // last; that works because the test owns the event, not the view.
    void dropEvent(QDropEvent* event) override
    {
        ++drops;
        dropPoints.append(event->pos());
        delete deleteOnDrop;
        event->accept();
    }

    QList<QPoint> drags;
    QList<QPair<double, int>> indicators;
    int hides = 0;
    int drops = 0;
    QList<QPoint> dropPoints;
    // Null unless a test sets it, and deleting null does nothing, so other drops are unaffected.
    // It turns null by itself once the widget is gone.
    QPointer<QWidget> deleteOnDrop;
};

// A variable outside the fixture, because the handler's modifier query is a plain function that
// cannot reach a test object. It outlives a test, so SetUp resets it.
Qt::KeyboardModifiers s_keys = Qt::NoModifier;
Qt::KeyboardModifiers heldKeys()
{
    return s_keys;
}

class ClipViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_transport = new ZuTransport;
        m_application = std::make_unique<ZuApplication>();
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        ZuMediaProjectHandler::setModifierQuery(&heldKeys);
        s_keys = Qt::NoModifier;
        m_project = new ZuMediaProject;
        m_project->setProjectFolder(m_dir.path());
        // The tests act as this user; a track owned by someone else is then refused.
        m_project->setCurrentUserName(QStringLiteral("bob"));
        m_handler->setProject(m_project);
        m_wave = m_dir.filePath("take.wav");
        ASSERT_TRUE(orvanta::test::writeCodedWave(m_wave, 1, qint64(kWaveSeconds * orvanta::test::kCodedRate)));
        m_track = m_project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        // With the grid off, a move of some pixels gives exactly that many pixels' worth of time.
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(0.0);
        m_ruler = std::make_unique<ZuTimelineView>(nullptr, nullptr);
        m_workspace = std::make_unique<RecordingWorkspace>();
        m_workspace->resize(2000, 200);
        // The lane is owned by the workspace and lies 20 pixels down in it, an offset the
        // forwarded drop has to include.
        m_lane = new QWidget(m_workspace.get());
        m_lane->setGeometry(0, 20, 2000, kLaneHeight);
    }

    void TearDown() override
    {
        // Goes first: it deletes the lane and the views still on it while their clips and the
        // ruler exist.
        m_workspace.reset();
        m_ruler.reset();
        // The query is set for the handler class, not for one handler, so it is taken back here.
        ZuMediaProjectHandler::setModifierQuery(nullptr);
        delete m_handler;
        m_application.reset();
        m_transport->release();
    }

    ZuMediaClip* addClip(double start, double duration, double offset = 0.0, ZuMediaTrack* track = nullptr)
    {
        ZuMediaClip* clip = (track ? track : m_track)->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(m_wave);
        clip->setTimes(start, duration, offset);
        clip->setName(QStringLiteral("Kick"));
        return clip;
    }

    // The view is a child of the lane and also ends with its clip, so the caller does not have to
    // delete it. A test that does so has to do it before the clip goes.
    ZuMediaClipView* viewOf(ZuMediaClip* clip)
    {
        return new ZuMediaClipView(clip, m_lane, clip, m_ruler.get());
    }

    // The transport takes half the grid: a grid of 0.5 seconds is set as 0.25.
    void quantize(double grid)
    {
        m_transport->valueById(ZuTransport::QuantizeId)->setValue(grid / 2.0);
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(1.0);
    }

    // Follows Qt's rules for mouse events: a move names no button of its own, and a release
    // reports the buttons still down afterwards, so it is sent with held false.
    static void mouse(QWidget* view, QEvent::Type type, QPoint at, bool held = true)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = held ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, s_keys);
        QApplication::sendEvent(view, &event);
    }
    // A press at from, moves through the points, and the release there.
    static void gesture(QWidget* view, QPoint from, const QList<QPoint>& moves)
    {
        // Handling an event may delete the view, as a tool or a drop can; the guard stops the
        // gesture then instead of sending to a dead widget. With no moves the release falls on the
        // press point, which makes a plain click.
        QPointer<QWidget> alive(view);
        mouse(view, QEvent::MouseButtonPress, from);
        QPoint last = from;
        for (const QPoint& p : moves) {
            if (!alive)
                return;
            mouse(view, QEvent::MouseMove, p);
            last = p;
        }
        if (alive)
            mouse(view, QEvent::MouseButtonRelease, last, false);
    }

    QTemporaryDir m_dir;
    QString m_wave;
    ZuTransport* m_transport = nullptr;
    std::unique_ptr<ZuApplication> m_application;
    ZuMediaProjectHandler* m_handler = nullptr;
    ZuMediaProject* m_project = nullptr;
    ZuMediaTrack* m_track = nullptr;
    std::unique_ptr<ZuTimelineView> m_ruler;
    std::unique_ptr<RecordingWorkspace> m_workspace;
    QWidget* m_lane = nullptr;
};

} // namespace

TEST_F(ClipViewTest, PlacedOnTheLaneAtTheRulersScale)
{
    ZuMediaClip* clip = addClip(2.0, 1.0);
    ZuMediaClipView* view = viewOf(clip);
    // 2 s at 12 pixels a second is x 24, and 1 s is 12 pixels plus one closing column, hence 13.
    // At 24 pixels a second the same clip gives x 48 and width 25.
    EXPECT_EQ(view->geometry(), QRect(24, 0, 13, kLaneHeight));
    m_ruler->xZoomValue()->setValue(24.0);
    // The view follows the ruler and the clip by itself; no call asks it to move.
    EXPECT_EQ(view->geometry(), QRect(48, 0, 25, kLaneHeight));
    clip->setTime(3.0);
    EXPECT_EQ(view->x(), 72);
    // Far times are held, never overflowed.
    clip->setTimes(1.0e9, 1.0e9, 0.0);
    // At 24 pixels a second the start would be at 24000000000, far beyond what an int can hold.
    EXPECT_GE(view->x(), 0);
    EXPECT_GE(view->width(), ZuMediaClipView::kMinimumWidth);
    // No lane: hidden.
    ZuMediaClipView orphan(nullptr, nullptr, clip, m_ruler.get());
    EXPECT_TRUE(orphan.isHidden());
}

TEST_F(ClipViewTest, PressZones)
{
    // Four seconds give a width of 49, so the end edge is pressed at 43 and at 48, the last
    // column. A fade of 1 s moves its handle 12 pixels inwards: the fade-in is pressed at 14, the
    // fade-out at 49 - 1 - 12 - 5 + 2 = 33. The short clips are 11 wide, where the start zones win
    // over the end zones at x 4.
    const struct
    {
        const char* what;
        double duration;
        double fadeIn;
        double fadeOut;
        QPoint at;
        Mode mode;
    } cases[] = {
        {"x 0 of the lowest rows is the body", 4.0, 0, 0, QPoint(0, kBottom), Mode::None},
        {"start edge from x 1", 4.0, 0, 0, QPoint(1, kBottom), Mode::StartEdge},
        {"start edge to x 5, last row", 4.0, 0, 0, QPoint(5, kLaneHeight - 1), Mode::StartEdge},
        {"start edge only in the lowest six rows", 4.0, 0, 0, QPoint(3, kLaneHeight - 7), Mode::None},
        {"right of the start edge", 4.0, 0, 0, QPoint(6, kBottom), Mode::None},
        {"end edge", 4.0, 0, 0, QPoint(49 - 6, kBottom), Mode::EndEdge},
        {"end edge's last pixel", 4.0, 0, 0, QPoint(48, kLaneHeight - 1), Mode::EndEdge},
        {"fade-in handle at the fade", 4.0, 1.0, 0, QPoint(14, 2), Mode::FadeIn},
        {"fade-out handle at the fade", 4.0, 0, 1.0, QPoint(49 - 1 - 12 - 5 + 2, 4), Mode::FadeOut},
        {"body between", 4.0, 1.0, 1.0, QPoint(24, 20), Mode::None},
        // 10 pixels: the zones overlap.
        {"short: start edge before the end edge", 10.0 / 12, 0, 0, QPoint(4, kBottom), Mode::StartEdge},
        {"short: end edge", 10.0 / 12, 0, 0, QPoint(7, kBottom), Mode::EndEdge},
        {"short: fade-in before fade-out", 10.0 / 12, 0, 0, QPoint(4, 2), Mode::FadeIn},
        {"short: fade-out", 10.0 / 12, 0, 0, QPoint(7, 2), Mode::FadeOut},
    };
    for (const auto& c : cases) {
        ZuMediaClip* clip = addClip(0.0, c.duration);
        clip->setFadeIn(c.fadeIn);
        clip->setFadeOut(c.fadeOut);
        ZuMediaClipView* view = viewOf(clip);
        mouse(view, QEvent::MouseButtonPress, c.at);
        EXPECT_EQ(view->editMode(), c.mode) << c.what;
        // A press that hits no zone arms a clip drag, and one that hits a zone must not, or a trim
        // would carry the clip off as well.
        EXPECT_EQ(view->isDragArmed(), c.mode == Mode::None) << c.what;
        mouse(view, QEvent::MouseButtonRelease, c.at, false);
        EXPECT_EQ(view->editMode(), Mode::None) << c.what;
        // The view ends with its clip, so deleting it after the clip's removal could hit a pointer
        // to a view already gone.
        delete view;
        m_track->removeChild(clip);
    }
}

TEST_F(ClipViewTest, Trims)
{
    // The new edge lies under the pointer, counted from the clip's start, wherever the press was:
    // x 9 gives 2 + 9 / 12 = 2.75 and leaves 3 pixels, the least allowed. At x 10 just 2 are left
    // and nothing changes. A start before the file or before time 0 is refused outright, while an
    // end past the file is held to it: 60 pixels ask for 5 s and get 4 - 1 = 3.
    const struct
    {
        const char* what;
        double zoom;
        double grid; // 0: off
        double start, duration, offset;
        bool startEdge;
        int moveX;
        double time, newDuration, newOffset;
    } cases[] = {
        {"start: 0.25 s left at xZoom 12", 12, 0, 2, 1, 0, true, 9, 2.75, 0.25, 0.75},
        {"start: 0.17 s would be left", 12, 0, 2, 1, 0, true, 10, 2, 1, 0},
        {"start: back into the file", 12, 0, 2, 1, 1, true, -6, 1.5, 1.5, 0.5},
        {"start: before the file start", 12, 0, 2, 1, 0.5, true, -12, 2, 1, 0.5},
        {"start: before time 0", 12, 0, 0.5, 1, 1, true, -12, 0.5, 1, 1},
        {"start: -0.3 quantized to -0.5", 10, 0.5, 2, 1, 1, true, -3, 1.5, 1.5, 0.5},
        {"end: 2 s", 12, 0, 1, 1, 0, false, 24, 1, 2, 0},
        {"end: held to the file", 12, 0, 1, 1, 1, false, 60, 1, 3, 1},
        {"end: shorter than 3 px", 12, 0, 1, 1, 0, false, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // Switched off for each row, since the grid of an earlier row would still be on.
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(0.0);
        if (c.grid > 0)
            quantize(c.grid);
        m_ruler->xZoomValue()->setValue(c.zoom);
        ZuMediaClip* clip = addClip(c.start, c.duration, c.offset);
        // The limits in the table rest on the wave's length being known; without it the row would
        // say nothing.
        ASSERT_DOUBLE_EQ(clip->mediaLength(), kWaveSeconds) << c.what;
        ZuMediaClipView* view = viewOf(clip);
        // Three pixels in from either side lies inside the edge zones.
        const QPoint press = c.startEdge ? QPoint(3, kBottom) : QPoint(view->width() - 3, kBottom);
        gesture(view, press, {QPoint(c.moveX, kBottom)});
        EXPECT_DOUBLE_EQ(clip->time(), c.time) << c.what;
        EXPECT_DOUBLE_EQ(clip->duration(), c.newDuration) << c.what;
        EXPECT_DOUBLE_EQ(clip->offset(), c.newOffset) << c.what;
        EXPECT_FALSE(m_workspace->indicators.isEmpty()) << c.what;
        delete view;
        m_track->removeChild(clip);
    }
}

TEST_F(ClipViewTest, MediaOfLengthZeroIsNotTrimmed)
{
    const QString empty = m_dir.filePath("empty.wav");
    ASSERT_TRUE(orvanta::test::writeCodedWave(empty, 1, 0));
    ZuMediaClip* clip = m_track->createClip(ZuMediaFile::kAudio);
    clip->setMediaFile(empty);
    clip->setTimes(1.0, 1.0, 0.0);
    // Read back from the clip, so the comparison is with what it holds and not with what was asked
    // for.
    const double time = clip->time();
    const double duration = clip->duration();
    ZuMediaClipView* view = viewOf(clip);
    const int undoPoints = m_project->undoPointNames().size();
    gesture(view, QPoint(3, kBottom), {QPoint(6, kBottom)});
    // Pulls the end 15 pixels to the right, which would lengthen the clip if there were media to
    // show.
    gesture(view, QPoint(view->width() - 3, kBottom), {QPoint(view->width() + 12, kBottom)});
    EXPECT_EQ(clip->time(), time);
    EXPECT_EQ(clip->duration(), duration);
    EXPECT_EQ(m_project->undoPointNames().size(), undoPoints);
}

TEST_F(ClipViewTest, OneNamedUndoPointPerChangingRelease)
{
    // The changing rows move twice and still expect a single name, so the undo point belongs to
    // the release and not to the moves. Negative x values count from the right edge in the rows
    // marked fromEnd: -4 on a view 25 wide is x 21.
    const struct
    {
        const char* what;
        bool fromEnd;
        QPoint press;
        QList<QPoint> moves;
        const char* undoPoint; // null: none
    } cases[] = {
        {"start trim", false, QPoint(3, kBottom), {QPoint(6, kBottom), QPoint(9, kBottom)}, "Change start clip Kick"},
        {"end trim", true, QPoint(-3, kBottom), {QPoint(30, kBottom), QPoint(36, kBottom)}, "Change end clip Kick"},
        {"fade-in", false, QPoint(2, 2), {QPoint(6, 2), QPoint(12, 2)}, "Change clip Kick fade-in"},
        {"fade-out", true, QPoint(-4, 2), {QPoint(-12, 2), QPoint(-20, 2)}, "Change clip Kick fade-out"},
        {"trim back to where it was", false, QPoint(3, kBottom), {}, nullptr},
        {"fade-in unchanged", false, QPoint(2, 2), {QPoint(0, 2)}, nullptr},
        {"body click", false, QPoint(20, 20), {}, nullptr},
    };
    for (const auto& c : cases) {
        ZuMediaClip* clip = addClip(1.0, 2.0);
        ZuMediaClipView* view = viewOf(clip);
        // Called after the clip and its view are made, so that making them does not count as a
        // change.
        m_project->clearUndo();
        const QStringList before = m_project->undoPointNames();
        const QPoint press = c.fromEnd ? c.press + QPoint(view->width(), 0) : c.press;
        QList<QPoint> moves;
        for (const QPoint& p : c.moves)
            moves.append(c.fromEnd && p.x() < 0 ? p + QPoint(view->width(), 0) : p);
        gesture(view, press, moves);
        // Names beyond those present before the gesture; the list need not have been empty.
        QStringList added = m_project->undoPointNames().mid(before.size());
        if (c.undoPoint) {
            EXPECT_EQ(added, QStringList{QString::fromLatin1(c.undoPoint)}) << c.what;
        } else {
            EXPECT_TRUE(added.isEmpty()) << c.what << " " << added.join(", ").toStdString();
            EXPECT_FALSE(m_project->isModified()) << c.what;
        }
        delete view;
        m_track->removeChild(clip);
    }
}

TEST_F(ClipViewTest, AnotherUsersTrackIsRefused)
{
    ZuMediaTrack* foreign = m_project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    foreign->setOwner(QStringLiteral("anna"));
    // Were the track editable, the rows below would fail for a reason that has nothing to do with
    // the views.
    ASSERT_FALSE(foreign->canEdit(QString()));
    const struct
    {
        const char* what;
        QPoint press;
        QPoint move;
    } cases[] = {
        {"start trim", QPoint(3, kBottom), QPoint(9, kBottom)},
        {"end trim", QPoint(-3, kBottom), QPoint(12, kBottom)},
        {"fade-in", QPoint(2, 2), QPoint(12, 2)},
        {"fade-out", QPoint(-4, 2), QPoint(-20, 2)},
    };
    for (const auto& c : cases) {
        ZuMediaClip* clip = addClip(1.0, 2.0, 0.0, foreign);
        ZuMediaClipView* view = viewOf(clip);
        m_project->clearUndo();
        // Emptied so that each row has to bring up the message itself and cannot pass on the one
        // before.
        m_application->setMessageText(QString());
        const QStringList before = m_project->undoPointNames();
        const int w = view->width();
        auto place = [w](QPoint p) { return p.x() < 0 ? p + QPoint(w, 0) : p; };
        gesture(view, place(c.press), {place(c.move)});
        // A refusal has to be told to the user and must leave the clip, the undo points and the
        // modified state untouched.
        EXPECT_EQ(m_application->messageText(), kRefusal) << c.what;
        EXPECT_EQ(clip->time(), 1.0) << c.what;
        EXPECT_EQ(clip->duration(), 2.0) << c.what;
        EXPECT_EQ(clip->fadeIn(), 0.0) << c.what;
        EXPECT_EQ(clip->fadeOut(), 0.0) << c.what;
        EXPECT_EQ(m_project->undoPointNames(), before) << c.what;
        EXPECT_FALSE(m_project->isModified()) << c.what;
        delete view;
        foreign->removeChild(clip);
    }
}

TEST_F(ClipViewTest, PointerClicksSelectAndDragsStartAtTheDistance)
{
    ZuMediaClip* a = addClip(0.0, 2.0);
    ZuMediaClip* b = addClip(3.0, 2.0);
    ZuMediaClipView* viewA = viewOf(a);
    ZuMediaClipView* viewB = viewOf(b);
    gesture(viewA, QPoint(10, 20), {});
    EXPECT_TRUE(a->selected());
    gesture(viewB, QPoint(10, 20), {});
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(b->selected());
    s_keys = Qt::ControlModifier;
    gesture(viewA, QPoint(10, 20), {});
    EXPECT_TRUE(a->selected());
    EXPECT_TRUE(b->selected());
    gesture(viewA, QPoint(10, 20), {});
    EXPECT_FALSE(a->selected()) << "Ctrl toggles";
    s_keys = Qt::NoModifier;

    // Read from Qt, as the distance depends on the platform's settings.
    const int distance = QApplication::startDragDistance();
    mouse(viewA, QEvent::MouseButtonPress, QPoint(10, 20));
    mouse(viewA, QEvent::MouseMove, QPoint(10 + distance - 1, 20));
    EXPECT_TRUE(m_workspace->drags.isEmpty());
    mouse(viewA, QEvent::MouseMove, QPoint(10 + distance, 20));
    ASSERT_EQ(m_workspace->drags.size(), 1);
    // The drag starts from the point where the distance was reached, not from the press.
    EXPECT_EQ(m_workspace->drags.first(), viewA->mapToGlobal(QPoint(10 + distance, 20)));
    // The press fell on a clip that was not selected while the other one was; dragging it selects
    // it.
    EXPECT_TRUE(a->selected());
    mouse(viewA, QEvent::MouseMove, QPoint(10 + 3 * distance, 20));
    EXPECT_EQ(m_workspace->drags.size(), 1) << "one drag per press";
    mouse(viewA, QEvent::MouseButtonRelease, QPoint(10 + 3 * distance, 20), false);
    EXPECT_GE(m_workspace->hides, 1);
}

TEST_F(ClipViewTest, ScissorsSplitAtTheClickedTime)
{
    ZuMediaClip* clip = addClip(1.0, 2.0);
    ZuMediaClipView* view = viewOf(clip);
    m_handler->setScissorsTool();
    // The view starts at 1.0 s, and 12 pixels add one second. No release follows, because the
    // scissors cut on the press.
    mouse(view, QEvent::MouseButtonPress, QPoint(12, 20)); // 2.0 s
    ASSERT_EQ(m_track->clips().size(), 2);
    // The clicked clip keeps the left part, and a new clip takes over from the cut.
    EXPECT_DOUBLE_EQ(clip->endTime(), 2.0);
    EXPECT_DOUBLE_EQ(m_track->clips().at(1)->time(), 2.0);
}

TEST_F(ClipViewTest, ErasedClipTakesItsView)
{
    ZuMediaClip* clip = addClip(1.0, 2.0);
    QPointer<ZuMediaClipView> view = viewOf(clip);
    QPointer<ZuMediaClip> guard(clip);
    m_handler->setEraserTool();
    gesture(view, QPoint(12, 20), {});
    // The eraser leaves the clip in place until the handler's next tick, so the view is still
    // there when its mouse handler returns.
    ASSERT_TRUE(view);
    m_handler->tick();
    EXPECT_TRUE(m_track->clips().isEmpty());
    // Both guards turn null only when the objects are destroyed, which shows more than an empty
    // clip list would.
    EXPECT_FALSE(guard);
    EXPECT_FALSE(view);
}

TEST_F(ClipViewTest, ViewDeletedDuringAForwardedDrop)
{
    ZuMediaClip* clip = addClip(1.0, 2.0);
    QPointer<ZuMediaClipView> view = viewOf(clip);
    m_workspace->deleteOnDrop = view.data();
    QMimeData data;
    data.setText(QStringLiteral("x"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers drops only to the target of an accepted drag enter.
    view->dropEvent(&drop);
    // The view is gone by now; the recorder and the event belong to the test and can still be
    // read.
    EXPECT_EQ(m_workspace->drops, 1);
    EXPECT_TRUE(drop.isAccepted()) << "the canvas's answer comes back";
    // At the canvas's own position: the clip at x 12 on the lane at y 20.
    EXPECT_EQ(m_workspace->dropPoints.value(0), QPoint(12 + 5, 20 + 5));
    EXPECT_FALSE(view);
    // Holding the clip through the drop adds a reference, which has to be released even though the
    // view died in between; a count above 1 would mean it leaked.
    EXPECT_EQ(clip->referenceCount(), 1) << "the clip's hold is given back";
}

TEST_F(ClipViewTest, Captions)
{
    ZuMediaClip* wave = addClip(0.0, 1.0);
    ZuMediaClip* offline = m_track->createClip(ZuMediaFile::kAudio);
    offline->setMediaFile(m_dir.filePath("gone.wav"));
    offline->setName(QStringLiteral("Kick"));
    offline->setTimes(2.0, 1.0, 0.0);
    ZuMediaClip* midi = m_track->createClip(ZuMediaFile::kMidi);
    midi->setName(QStringLiteral("Riff"));
    midi->setTimes(4.0, 1.0, 0.0);
    ZuMediaClipView* waveView = viewOf(wave);
    ZuMediaClipView* offlineView = viewOf(offline);
    ZuMediaClipView* midiView = viewOf(midi);
    // Asked right after the view is made, before its wave image is ready. Passing true leaves out
    // the remark on the state.
    EXPECT_EQ(waveView->caption(false), "Kick (Building image...)");
    EXPECT_EQ(waveView->caption(true), "Kick");
    EXPECT_EQ(offlineView->caption(false), "Kick (Media offline)");
    // This clip has no media file at all, yet MIDI clips are not reported as offline.
    EXPECT_EQ(midiView->caption(false), "Riff");
    ASSERT_NE(midiView->midiImage(), nullptr);
    // A MIDI clip has its image at once, at the view's size; an audio clip has none of this kind.
    EXPECT_EQ(midiView->midiImage()->size(), midiView->size());
    EXPECT_EQ(waveView->midiImage(), nullptr);
}
