// Editing on the clip canvas: the key table, the rubber band, clip drags
// through the drag runner with their drops (move, copy, refusals), the
// dragged clips' lifetime, and a scripted editing run on a generated
// project through the editor page.
#include "audio/files/zumediafile.h"
#include "audio/zutestwave.h"
#include "audio/zutransport.h"
#include "controls/zudragrunner.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/mediafixtures.h"
#include "media/zumediaclip.h"
#include "media/zumediadrag.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "support/testboxes.h"
#include "views/editorworld.h"
#include "views/zumediaclipview.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Records the keys that reach it, as the canvas's parent would get them.
class KeyScrollArea : public QScrollArea
{
public:
    // Qt passes a key event that the canvas ignores up its parent chain, which leads here. The
    // base class is not called, so the scroll area's own handling of the arrow keys cannot move
    // the bar and pass for the canvas's.
    void keyPressEvent(QKeyEvent* event) override
    {
        reached.append(event->key());
        event->ignore();
    }
    QList<int> reached;
};

class WorkspaceEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_world.dir.isValid());
        m_wave = m_world.dir.filePath("take.wav");
        // The length is seconds times the rate, here 20 seconds. That covers the clips of addClip,
        // which last 1 to 3 seconds.
        ASSERT_TRUE(orvanta::test::writeCodedWave(m_wave, 1, qint64(20 * orvanta::test::kCodedRate)));
    }

    void TearDown() override
    {
        // The order matters. The scroll area takes its widget as a child and would delete it, so
        // the workspace has to go before the area, or its unique_ptr would delete it a second
        // time. The ruler goes last because the workspace was built with it.
        m_view.reset();
        m_workspace.reset();
        m_area.reset();
        m_ruler.reset();
        // The runner belongs to the process and not to the test, so the one dragTo installed is
        // taken out before the next test.
        ZuDragRunner::setRunner({});
        // No event loop runs between tests, so objects waiting in deleteLater are destroyed here.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZuMediaTrack* root() { return m_project->rootNode(); }

    ZuMediaTrack* add(int type, const char* name, const char* owner = nullptr)
    {
        ZuMediaTrack* track = root()->createSubTrack(type, nullptr, 0);
        track->setName(QLatin1String(name));
        // Without a name the owner stays as the project made it, and the track counts as the
        // current user's own: Delete may remove its clips.
        if (owner)
            track->setOwner(QLatin1String(owner));
        return track;
    }

    ZuMediaClip* addClip(ZuMediaTrack* track, double start, double duration, int type = ZuMediaFile::kAudio)
    {
        ZuMediaClip* clip = track->createClip(type);
        // A MIDI clip gets no media file, which matters to the drag data: such a clip gives no
        // region there.
        if (type == ZuMediaFile::kAudio)
            clip->setMediaFile(m_wave);
        clip->setTimes(start, duration, 0.0);
        clip->setName(QStringLiteral("Clip"));
        // The times were set on the clip itself, so the track is told to work out its length
        // again.
        track->updateLength();
        return clip;
    }

    // Builds the canvas without the editor page. One of this and makeView must run before zoom,
    // laneOf or dragTo, since those read m_canvas and m_timeline, which are null until then.
    ZuMediaWorkspace* makeWorkspace()
    {
        m_ruler = std::make_unique<ZuTimelineView>(nullptr, nullptr);
        m_ruler->setFixedWidth(500);
        m_area = std::make_unique<KeyScrollArea>();
        m_area->resize(600, 300);
        m_workspace.reset(new ZuMediaWorkspace(root(), m_ruler.get(), m_area.get(), nullptr, nullptr));
        // The area becomes the canvas's parent, so keys that the canvas leaves reach
        // KeyScrollArea. It also makes the area a second owner; TearDown deals with that.
        m_area->setWidget(m_workspace.get());
        m_area->show();
        m_canvas = m_workspace.get();
        m_timeline = m_ruler.get();
        return m_workspace.get();
    }

    // The editor page over the project, whose canvas the helpers use.
    ZuMediaProjectView* makeView()
    {
        m_view.reset(new ZuMediaProjectView(m_project, nullptr, nullptr));
        m_view->resize(900, 500);
        m_view->show();
        // Lets the shown page handle its pending layout and paint events before the helpers look
        // up lanes and positions.
        QApplication::processEvents();
        m_canvas = m_view->workspace();
        m_timeline = m_view->timeline();
        return m_view.get();
    }

    // Pixels per second: a time multiplied by this gives the x position on the canvas.
    double zoom() const { return m_timeline->xZoomValue()->value(); }

    ZuMediaTrackView* laneOf(ZuMediaTrack* track) const { return orvanta::test::laneOf(m_canvas, track); }

    // Drags the selected clips and drops them so that the block's top-left
    // lands at the time on the lane; what the runner saw while it ran.
    struct DragSeen
    {
        bool dragging = false;
        bool pending = false;
        int regions = 0;
        // Stays IgnoreAction when no drag ever started, so a test can tell that the runner was not
        // called.
        Qt::DropAction action = Qt::IgnoreAction;
    };
    // Replaces Qt's blocking drag loop with a runner that plays the drop target. It notes the
    // canvas's state, sends a drag move and a drop straight to the canvas, and returns the result.
    // The drag runs inside the start call, so all of it is over when dragTo returns.
    DragSeen dragTo(double time, ZuMediaTrack* lane, Qt::KeyboardModifiers keys,
                    const std::function<void()>& start = {})
    {
        DragSeen seen;
        ZuMediaWorkspace* canvas = m_canvas;
        ZuDragRunner::setRunner([&](QDrag* drag, Qt::DropActions actions, Qt::DropAction) {
            seen.dragging = canvas->isDraggingClips();
            bool pending = false;
            // Called by name, with a direct connection so that the answer is there on return. If
            // the call fails, pending stays false.
            QMetaObject::invokeMethod(canvas, "hasPendingItems", Qt::DirectConnection, Q_RETURN_ARG(bool, pending));
            seen.pending = pending;
            seen.regions = ZuMediaDrag::decodeRegionList(drag->mimeData()->text()).size();
            // The hot spot is the cursor's offset inside the dragged block. Adding it puts the
            // block's top-left corner on the target: at a zoom of 50 with a hot spot of (10, 5),
            // time 4 gives x = 200 + 10.
            const QPoint hot = canvas->dragHotSpot();
            const QPoint at(int(std::lround(time * zoom())) + hot.x(), laneOf(lane)->y() + hot.y());
            // A drag move comes before the drop, as in a real drag, so the canvas has seen the
            // position once when the drop arrives.
            QDragMoveEvent move(at, actions, drag->mimeData(), Qt::LeftButton, keys);
            canvas->dragMoveEvent(&move);
            QDropEvent drop(at, actions, drag->mimeData(), Qt::LeftButton, keys);
            canvas->dropEvent(&drop);
            // CopyAction only marks an accepted drop here; it is reported for moves as well as for
            // copies.
            seen.action = drop.isAccepted() ? Qt::CopyAction : Qt::IgnoreAction;
            return seen.action;
        });
        // A test can begin the drag its own way, for instance through mouse events on a clip view.
        // Otherwise the canvas starts it directly with the selected clips.
        if (start)
            start();
        else
            canvas->startClipDrag(canvas->mapToGlobal(QPoint(0, 0)));
        return seen;
    }

    QStringList undoNames() const { return m_project->undoPointNames(); }

    orvanta::test::EditorWorld m_world;
    QString m_wave;
    // A reference to the world's own pointer, unlike the two copies below, so it shows what the
    // world holds at the moment, also after dropTransport.
    ZuTransport*& m_transport = m_world.transport;
    ZuMediaProjectHandler* m_handler = m_world.handler;
    // A copy, so a test that loads another project must set it again before root, undoNames or
    // makeView are used.
    ZuMediaProject* m_project = m_world.project;
    // The four owners are declared so that destruction in reverse order matches TearDown: page,
    // workspace, area, ruler.
    std::unique_ptr<ZuTimelineView> m_ruler;
    std::unique_ptr<KeyScrollArea> m_area;
    std::unique_ptr<ZuMediaWorkspace> m_workspace;
    std::unique_ptr<ZuMediaProjectView> m_view;
    ZuMediaWorkspace* m_canvas = nullptr;
    ZuTimelineView* m_timeline = nullptr;
};

} // namespace

TEST_F(WorkspaceEditingTest, KeyTable)
{
    ZuMediaTrack* own = add(ZuMediaTrack::kAudio, "Bass");
    ZuMediaTrack* foreign = add(ZuMediaTrack::kAudio, "Theirs", "anna");
    // Eight clips of 3 seconds, starting at 0, 10 and so on up to 70. With anna's clip that makes
    // the 9 that Ctrl+A must select, and the length gives the canvas something to scroll.
    for (int i = 0; i < 8; ++i)
        addClip(own, 10.0 * i, 3.0);
    ZuMediaClip* theirs = addClip(foreign, 1.0, 1.0);
    ZuMediaWorkspace* canvas = makeWorkspace();
    QScrollBar* bar = canvas->horizontalBar();
    // With no range the percentage rows below would all compare 0 with 0.
    ASSERT_GT(bar->maximum(), 0);
    QGuiValue* autoScroll = m_transport->valueById(ZuTransport::AutoScrollId);
    QGuiValue* yZoom = m_ruler->yZoomValue();
    auto selected = [&] { return root()->allSelectedClips().size(); };
    // An arrow key moves the bar by a tenth of its range, from 0.5 to 0.4, and with Shift by a
    // quarter of that, to 0.475. At 5 % a whole step no longer fits, and the bar stays where it is
    // instead of going to 0. Positions are cut to int in the same way here and in the checks.
    auto barAt = [bar](double f) { bar->setValue(int(f * bar->maximum())); };
    // Shared by the zoom rows: their setup stores the zoom and their check compares with it.
    double before = 0.0;

    // The rows run in order on one project, and some build on earlier ones: the split leaves 9 own
    // clips, and the Ctrl+S row after it expects the same 9.
    const struct Case
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers keys;
        std::function<void()> setup;
        std::function<void()> check;
        bool reachesParent;
    } cases[] = {
        {"Ctrl+A selects every clip", Qt::Key_A, Qt::ControlModifier, [&] { m_project->deselectSelectedClips(); },
         [&] { EXPECT_EQ(selected(), 9); }, false},
        {"A alone does nothing", Qt::Key_A, Qt::NoModifier, [&] { m_project->deselectSelectedClips(); },
         [&] { EXPECT_EQ(selected(), 0); }, false},
        {"F toggles auto scroll on", Qt::Key_F, Qt::NoModifier, [&] { autoScroll->setValue(0.0); },
         [&] { EXPECT_EQ(autoScroll->value(), 1.0); }, false},
        {"F toggles auto scroll off", Qt::Key_F, Qt::NoModifier, [&] { autoScroll->setValue(1.0); },
         [&] { EXPECT_EQ(autoScroll->value(), 0.0); }, false},
        {"G zooms out in time", Qt::Key_G, Qt::NoModifier, [&] { before = zoom(); },
         [&] { EXPECT_LT(zoom(), before); }, false},
        {"H zooms in in time", Qt::Key_H, Qt::NoModifier, [&] { before = zoom(); },
         [&] { EXPECT_GT(zoom(), before); }, false},
        {"Shift+G lowers the lanes", Qt::Key_G, Qt::ShiftModifier, [&] { yZoom->setValue(44.0); },
         [&] { EXPECT_DOUBLE_EQ(yZoom->value(), 40.0); }, false},
        {"Shift+H raises the lanes", Qt::Key_H, Qt::ShiftModifier, [&] { yZoom->setValue(40.0); },
         [&] { EXPECT_DOUBLE_EQ(yZoom->value(), 44.0); }, false},
        {"S splits the selected clips at the play position", Qt::Key_S, Qt::NoModifier,
         [&] {
             // The first clip runs from 0 to 3, so 1.5 lies inside it and the split makes 9 clips
             // out of 8.
             m_project->deselectSelectedClips();
             own->clips().first()->setSelected(true);
             m_transport->locate(1.5);
         },
         [&] { EXPECT_EQ(own->clips().size(), 9); }, false},
        {"Ctrl+S splits nothing", Qt::Key_S, Qt::ControlModifier,
         [&] {
             // After the split the first clip runs from 0 to 1.5, so 0.5 would be a valid place to
             // cut; the count shows that the modifier prevents it.
             own->clips().first()->setSelected(true);
             m_transport->locate(0.5);
         },
         [&] { EXPECT_EQ(own->clips().size(), 9); }, false},
        {"Left at 50 %", Qt::Key_Left, Qt::NoModifier, [&] { barAt(0.5); },
         [&] { EXPECT_EQ(bar->value(), int(0.4 * bar->maximum())); }, false},
        {"Shift+Left at 50 %", Qt::Key_Left, Qt::ShiftModifier, [&] { barAt(0.5); },
         [&] { EXPECT_EQ(bar->value(), int(0.475 * bar->maximum())); }, false},
        {"Left at 5 % does nothing", Qt::Key_Left, Qt::NoModifier, [&] { barAt(0.05); },
         [&] { EXPECT_EQ(bar->value(), int(0.05 * bar->maximum())); }, false},
        {"Right at 50 %", Qt::Key_Right, Qt::NoModifier, [&] { barAt(0.5); },
         [&] { EXPECT_EQ(bar->value(), int(0.6 * bar->maximum())); }, false},
        {"Right at 95 % does nothing", Qt::Key_Right, Qt::NoModifier, [&] { barAt(0.95); },
         [&] { EXPECT_EQ(bar->value(), int(0.95 * bar->maximum())); }, false},
        {"Up swallowed", Qt::Key_Up, Qt::NoModifier, [] {}, [] {}, false},
        {"Down swallowed", Qt::Key_Down, Qt::NoModifier, [] {}, [] {}, false},
        {"PageUp swallowed", Qt::Key_PageUp, Qt::NoModifier, [] {}, [] {}, false},
        {"PageDown swallowed", Qt::Key_PageDown, Qt::NoModifier, [] {}, [] {}, false},
        {"another key goes to the parent", Qt::Key_Q, Qt::NoModifier, [] {}, [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        // Cleared after the setup, so only the key sent below can fill it.
        m_area->reached.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.keys);
        // sendEvent delivers at once, including the way up to the parents, so the checks can
        // follow directly.
        QApplication::sendEvent(canvas, &press);
        c.check();
        EXPECT_EQ(!m_area->reached.isEmpty(), c.reachesParent);
    }

    // Delete and Backspace remove the own selected clips, warn once about
    // another user's, and make one undo point each.
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        own->clips().first()->setSelected(true);
        theirs->setSelected(true);
        const int clips = own->clips().size();
        const int boxes = orvanta::test::shownBoxes().size();
        const int points = undoNames().size();
        // The answer has to be waiting before the key is sent, because the message box comes up
        // inside the key's handling.
        orvanta::test::answerNextBox(QMessageBox::Ok);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        EXPECT_EQ(own->clips().size(), clips - 1);
        EXPECT_TRUE(foreign->clips().contains(theirs));
        // An ASSERT, since the next lines read the last element of this list.
        ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
        EXPECT_EQ(orvanta::test::shownBoxes().last().title, "Remove clip(s)");
        EXPECT_EQ(orvanta::test::shownBoxes().last().text,
                  "Some clip(s) can not be removed because you are not the owner.");
        ASSERT_EQ(undoNames().size(), points + 1);
        EXPECT_EQ(undoNames().last(), "Remove selected clips");
        theirs->setSelected(false);
    }

    // Nothing removed is no edit: with nothing selected, or only another
    // user's clip (which is still warned about), the history and the
    // project's changed state stay as they were.
    const struct
    {
        const char* name;
        ZuMediaClip* selected;
        // The number of new message boxes the key press should cause; it also decides whether an
        // answer is queued.
        int boxes;
    } untouched[] = {{"nothing selected", nullptr, 0}, {"only another user's clip", theirs, 1}};
    for (const auto& c : untouched) {
        SCOPED_TRACE(c.name);
        m_project->deselectSelectedClips();
        if (c.selected)
            c.selected->setSelected(true);
        // The whole list is kept and not its length, so a point that replaced another would show
        // as well.
        const QStringList points = undoNames();
        const int index = m_project->undoIndex();
        const bool modified = m_project->isModified();
        const int boxes = orvanta::test::shownBoxes().size();
        // Queued only when a box is due; an answer left over could be given to a later box.
        if (c.boxes)
            orvanta::test::answerNextBox(QMessageBox::Ok);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        EXPECT_EQ(undoNames(), points);
        EXPECT_EQ(m_project->undoIndex(), index);
        EXPECT_EQ(m_project->isModified(), modified);
        EXPECT_EQ(orvanta::test::shownBoxes().size(), boxes + c.boxes);
        if (c.selected)
            c.selected->setSelected(false);
    }

    // Without a range to scroll, Left and Right change nothing but are taken.
    m_area->resize(3000, 300);
    // The area is now wider than the canvas's content, so the bar has no range left.
    ASSERT_EQ(bar->maximum(), 0);
    for (int key : {Qt::Key_Left, Qt::Key_Right}) {
        m_area->reached.clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(m_area->reached.isEmpty());
    }

    // Without a transport F does nothing and is not handed on.
    m_world.dropTransport();
    m_area->reached.clear();
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
    QApplication::sendEvent(canvas, &f);
    EXPECT_TRUE(m_area->reached.isEmpty());
}

TEST_F(WorkspaceEditingTest, RubberBandSelectsWhatItMeets)
{
    ZuMediaTrack* top = add(ZuMediaTrack::kAudio, "Top");
    ZuMediaTrack* bottom = add(ZuMediaTrack::kAudio, "Bottom");
    ZuMediaClip* a = addClip(top, 1.0, 1.0);
    ZuMediaClip* b = addClip(top, 6.0, 1.0);
    ZuMediaClip* c = addClip(bottom, 1.5, 1.0);
    ZuMediaWorkspace* canvas = makeWorkspace();
    // Selected beforehand to show that the press alone clears an older selection.
    b->setSelected(true);
    const int lower = laneOf(bottom)->y();
    // Sends one left-button event to the canvas at a canvas position. The buttons argument is the
    // state after the event, so a release passes none.
    auto mouse = [canvas](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };

    // From left of the first clips down into the lower lane: the band meets
    // a and c; b is left out and deselected.
    const QPoint from(int(0.5 * zoom()), 5);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // An ASSERT, because the band is dereferenced after the move.
    ASSERT_NE(canvas->rubberBand(), nullptr);
    EXPECT_FALSE(b->selected());
    // The band spans 0.5 s to 3 s. It meets a at 1 s and c at 1.5 s, while b starts at 6 s and
    // stays outside.
    const QPoint to(int(3.0 * zoom()), lower + 5);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    EXPECT_EQ(canvas->rubberBand()->geometry(), QRect(from, to).normalized());
    EXPECT_TRUE(a->selected());
    EXPECT_TRUE(c->selected());
    EXPECT_FALSE(b->selected());
    // Back up again: the lower clip drops out.
    mouse(QEvent::MouseMove, QPoint(int(3.0 * zoom()), 10), Qt::LeftButton);
    EXPECT_TRUE(a->selected());
    EXPECT_FALSE(c->selected());
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(canvas->rubberBand(), nullptr);

    // Scissors and eraser make no band.
    for (auto tool : {&ZuMediaWorkspace::scissorsSelected, &ZuMediaWorkspace::eraserSelected}) {
        (canvas->*tool)();
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        EXPECT_EQ(canvas->rubberBand(), nullptr);
        mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
    }
    canvas->pointerSelected();
}

TEST_F(WorkspaceEditingTest, DropsMoveAndCopyTheDraggedClips)
{
    ZuMediaTrack* first = add(ZuMediaTrack::kAudio, "First");
    ZuMediaTrack* second = add(ZuMediaTrack::kAudio, "Second");
    ZuMediaTrack* keys = add(ZuMediaTrack::kMidi, "Keys");
    ZuMediaTrack* foreign = add(ZuMediaTrack::kAudio, "Theirs", "anna");
    makeWorkspace();

    struct Start
    {
        ZuMediaTrack* track;
        double time;
        int type;
    };
    const struct Case
    {
        const char* what;
        QList<Start> clips;
        // Where the left edge of the dragged block, the start of its earliest clip, should land;
        // the other clips keep their distance. With clips at 2 and 5 and a target of -1 the shift
        // would be -3, but it is held at -2, so they end at 0 and 3.
        double target;
        // An index into tracks below: 0 is first, 1 second, 2 keys and 3 foreign.
        int lane;
        Qt::KeyboardModifiers keys;
        // 0 leaves the grid off.
        double grid;
        // Expected starts per track after the drop: first, second, keys, foreign.
        QList<QList<double>> after;
        // Says whether the drop should place anything. It also picks the selection check: after a
        // successful drop the sources are deselected, after a refused one they stay selected.
        bool undoPoint;
    } cases[] = {
        {"shift 0 changes nothing, even over another lane",
         {{first, 2.0, 1}}, 2.0, 1, Qt::NoModifier, 0.0, {{2.0}, {}, {}, {}}, false},
        {"the earliest clip stops at 0",
         {{first, 2.0, 1}, {first, 5.0, 1}}, -1.0, 0, Qt::NoModifier, 0.0, {{0.0, 3.0}, {}, {}, {}}, true},
        {"a move to the lane below", {{first, 2.0, 1}}, 4.0, 1, Qt::NoModifier, 0.0, {{}, {4.0}, {}, {}}, true},
        {"each copy snaps to the grid on its own",
         {{first, 2.3, 1}, {first, 5.6, 1}}, 3.0, 0, Qt::NoModifier, 1.0, {{3.0, 7.0}, {}, {}, {}}, true},
        {"Ctrl copies: the sources stay",
         {{first, 2.0, 1}}, 6.0, 1, Qt::ControlModifier, 0.0, {{2.0}, {6.0}, {}, {}}, true},
        {"a MIDI clip over an audio lane stays, the audio clip moves",
         {{first, 2.0, 1}, {keys, 3.0, 2}}, 4.0, 1, Qt::NoModifier, 0.0, {{}, {4.0}, {3.0}, {}}, true},
        {"a clip of another user's track is copied and kept",
         {{foreign, 1.0, 1}}, 8.0, 0, Qt::NoModifier, 0.0, {{8.0}, {}, {}, {1.0}}, true},
        {"nothing placed: no undo point", {{keys, 3.0, 2}}, 5.0, 0, Qt::NoModifier, 0.0, {{}, {}, {3.0}, {}}, false},
        {"onto another user's lane: nothing placed", {{first, 2.0, 1}}, 5.0, 3, Qt::NoModifier, 0.0,
         {{2.0}, {}, {}, {}}, false},
    };
    const QList<ZuMediaTrack*> tracks{first, second, keys, foreign};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starts of all clips on a track are compared after the drop, so those of the row
        // before have to go first.
        for (ZuMediaTrack* track : tracks)
            track->removeClipsOfType(0);
        QList<ZuMediaClip*> sources;
        for (const Start& s : c.clips) {
            ZuMediaClip* clip = addClip(s.track, s.time, 1.0, s.type);
            clip->setSelected(true);
            sources.append(clip);
        }
        // The lanes make the views of the clips placed since.
        for (ZuMediaTrack* track : tracks)
            track->notifyChanged();
        if (c.grid > 0.0)
            m_world.quantize(c.grid);
        // Counted after the setup, so just the drop's own undo point makes the difference.
        const int points = undoNames().size();
        const DragSeen seen = dragTo(c.target, tracks[c.lane], c.keys);
        // Switched off after each drop, so the grid of one row does not reach the next.
        m_transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(0.0);
        EXPECT_TRUE(seen.dragging);
        EXPECT_TRUE(seen.pending);
        // The state lasts only while the drag runs: true inside the runner, false once dragTo is
        // back.
        EXPECT_FALSE(m_canvas->isDraggingClips());
        for (int t = 0; t < tracks.size(); ++t) {
            QList<double> starts;
            for (ZuMediaClip* clip : tracks[t]->clips())
                starts.append(clip->time());
            // The expected starts are listed in ascending order, whatever the order of the clips
            // on the track.
            std::sort(starts.begin(), starts.end());
            EXPECT_EQ(starts, c.after[t]) << "track " << t;
        }
        EXPECT_EQ(undoNames().size(), points + (c.undoPoint ? 1 : 0));
        if (c.undoPoint) {
            EXPECT_EQ(undoNames().last(), "Move clips");
            // The sources are deselected, the copies selected.
            for (ZuMediaClip* clip : sources)
                EXPECT_FALSE(clip->selected());
            EXPECT_FALSE(root()->allSelectedClips().isEmpty());
        } else {
            for (ZuMediaClip* clip : sources)
                EXPECT_TRUE(clip->selected());
        }
        for (ZuMediaClip* clip : sources)
            clip->setSelected(false);
        // Delivers the queued calls that release the moved clips. The pointers in sources must not
        // be used after this.
        QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

TEST_F(WorkspaceEditingTest, DragDataAndTheMovedClipsViewAfterTheDrag)
{
    ZuMediaTrack* first = add(ZuMediaTrack::kAudio, "First");
    ZuMediaTrack* second = add(ZuMediaTrack::kAudio, "Second");
    ZuMediaTrack* keys = add(ZuMediaTrack::kMidi, "Keys");
    ZuMediaClip* clip = addClip(first, 2.0, 1.0);
    // Selected so that it joins the drag, which shows below that a clip without a region does not
    // disturb the others.
    addClip(keys, 2.0, 1.0, ZuMediaFile::kMidi)->setSelected(true);
    ZuMediaWorkspace* canvas = makeWorkspace();
    // QPointers for the view and, below, for the clip, because the test has to see the moment they
    // are destroyed.
    QPointer<ZuMediaClipView> view = laneOf(first)->findClipView(clip);
    ASSERT_TRUE(view);
    QPointer<ZuMediaClip> source(clip);

    // The drag starts from the clip view's own mouse handler, as by hand.
    auto press = [&view](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // Twice the start distance is past Qt's threshold for a drag. The drop then happens inside the
    // delivery of this move event.
    const DragSeen seen = dragTo(5.0, second, Qt::NoModifier, [&] {
        const QPoint middle = view->rect().center();
        press(QEvent::MouseButtonPress, middle, Qt::LeftButton);
        press(QEvent::MouseMove, middle + QPoint(2 * QApplication::startDragDistance(), 0), Qt::LeftButton);
    });
    EXPECT_EQ(seen.action, Qt::CopyAction);
    // One region: the MIDI clip is dragged but gives none.
    EXPECT_EQ(seen.regions, 1);
    EXPECT_EQ(second->clips().size(), 1);
    EXPECT_TRUE(first->clips().isEmpty());
    // The moved clip and its view last until the loop runs again.
    EXPECT_TRUE(source);
    // The drop ran within the view's own mouse handler, so destroying the view there would leave
    // that handler working on a dead object.
    EXPECT_TRUE(view);
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(source);
    EXPECT_FALSE(view);
    EXPECT_FALSE(canvas->isDraggingClips());
}

TEST_F(WorkspaceEditingTest, DraggedClipsOutliveTheCanvas)
{
    ZuMediaTrack* first = add(ZuMediaTrack::kAudio, "First");
    ZuMediaTrack* second = add(ZuMediaTrack::kAudio, "Second");
    addClip(first, 2.0, 1.0)->setSelected(true);
    makeWorkspace();
    dragTo(5.0, second, Qt::NoModifier);
    // The canvas goes before the loop releases the moved clip.
    m_workspace.reset();
    // The queued release has to work without the canvas that started the drag.
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(second->clips().size(), 1);
    EXPECT_TRUE(first->clips().isEmpty());
}

TEST_F(WorkspaceEditingTest, ScriptedEditingRun)
{
    // A saved project: audio, a folder with audio, MIDI, and another user's
    // hidden track; generated WAV and MIDI files imported by the handler.
    const QString file = m_world.dir.filePath("song/song.mediaprj");
    m_project->setFilePath(file);
    m_project->setProjectFolder(m_world.dir.filePath("song"));
    ZuMediaTrack* drums = add(ZuMediaTrack::kAudio, "Drums");
    ZuMediaTrack* band = add(ZuMediaTrack::kFolder, "Band");
    ZuMediaTrack* bass = band->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ZuMediaTrack* keys = add(ZuMediaTrack::kMidi, "Keys");
    ZuMediaTrack* secret = add(ZuMediaTrack::kAudio, "Secret", "anna");
    secret->setVisible(false);
    ZuMediaClip* hidden = addClip(secret, 1.0, 1.0);
    const QString beat = m_world.dir.filePath("beat.wav");
    const QString tune = m_world.dir.filePath("tune.mid");
    // Three seconds long, so the drums clip placed at 1 s runs to 4 s.
    ASSERT_TRUE(orvanta::test::writeCodedWave(beat, 1, qint64(3 * orvanta::test::kCodedRate)));
    ASSERT_TRUE(orvanta::test::writeBytes(tune, orvanta::test::midiFileBytes({0.0, 0.5}, 2.0)));
    m_handler->importAudioFile(beat, 1.0, drums);
    m_handler->importAudioFile(m_wave, 2.0, bass);
    m_handler->importMidiFile(tune, 0.0, keys);
    ASSERT_EQ(drums->clips().size(), 1);
    ASSERT_EQ(bass->clips().size(), 1);
    ASSERT_EQ(keys->clips().size(), 1);
    ZuMediaProjectView* view = makeView();
    ZuMediaWorkspace* canvas = m_canvas;
    // Counts the undo points made so far, so that the list checked near the end holds those of the
    // script alone.
    const int marks = undoNames().size();
    auto mouse = [](QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    auto key = [canvas](int code, Qt::KeyboardModifiers keys) {
        QKeyEvent press(QEvent::KeyPress, code, keys);
        QApplication::sendEvent(canvas, &press);
    };
    // Draws a band from the top of the canvas to 5 pixels into the last lane, so the lanes in
    // between are crossed too. The selection follows the move, which is why the release needs no
    // position. The underscore keeps the name apart from the folder track band.
    auto band_ = [&](double from, double to, ZuMediaTrack* last) {
        mouse(canvas, QEvent::MouseButtonPress, QPoint(int(from * zoom()), 1), Qt::LeftButton);
        mouse(canvas, QEvent::MouseMove, QPoint(int(to * zoom()), laneOf(last)->y() + 5), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, QPoint(), Qt::NoButton);
    };

    // A band over the drums and the bass selects their clips.
    band_(0.5, 2.5, bass);
    // Drums starts at 1 s and bass at 2 s, both inside the band from 0.5 s to 2.5 s. The order of
    // the result is checked as well.
    EXPECT_EQ(root()->allSelectedClips(), (QList<ZuMediaClip*>{drums->clips()[0], bass->clips()[0]}));
    // Ctrl+A takes every clip, the hidden one too.
    key(Qt::Key_A, Qt::ControlModifier);
    // Drums, bass, keys and the hidden clip.
    EXPECT_EQ(root()->allSelectedClips().size(), 4);

    // Move the drums from 1 s to 4 s, then copy the bass to 6 s.
    band_(0.5, 1.5, drums);
    // Only the drums clip is dragged, because the press of the band before it cleared the Ctrl+A
    // selection.
    dragTo(4.0, drums, Qt::NoModifier);
    ASSERT_EQ(drums->clips().size(), 1);
    EXPECT_EQ(drums->clips()[0]->time(), 4.0);
    // The band crosses the drums lane too, but that clip now runs from 4 s to 7 s, so the bass
    // clip alone is met.
    band_(2.5, 3.0, bass);
    ASSERT_EQ(root()->allSelectedClips(), QList<ZuMediaClip*>{bass->clips()[0]});
    dragTo(6.0, bass, Qt::ControlModifier);
    EXPECT_EQ(bass->clips().size(), 2);
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    // S splits the moved drums clip at the play position.
    band_(4.5, 5.0, drums);
    // Five seconds lies inside the drums clip, and the split leaves one part from 4 s to 5 s and
    // one from 5 s to 7 s.
    m_transport->locate(5.0);
    key(Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(drums->clips().size(), 2);

    // Delete removes the own selection and leaves the hidden clip.
    band_(0.0, 4.5, drums);
    // The band ended at 4.5 s and so took the first drums part alone. Adding anna's clip brings up
    // the ownership warning, which is answered by the next line.
    hidden->setSelected(true);
    orvanta::test::answerNextBox(QMessageBox::Ok);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(drums->clips().size(), 1);
    EXPECT_TRUE(secret->clips().contains(hidden));

    // The eraser takes the MIDI clip on the handler's tick.
    canvas->eraserSelected();
    ZuMediaClipView* midiView = laneOf(keys)->findClipView(keys->clips()[0]);
    ASSERT_NE(midiView, nullptr);
    mouse(midiView, QEvent::MouseButtonPress, midiView->rect().center(), Qt::LeftButton);
    // The press leaves the clip in place; it goes when tick runs, outside the view's mouse
    // handler.
    EXPECT_EQ(keys->clips().size(), 1);
    m_handler->tick();
    EXPECT_TRUE(keys->clips().isEmpty());
    canvas->pointerSelected();

    // Five edits give five points: two drags, the split, the delete and the erase. Selecting by
    // band or by Ctrl+A adds none.
    const QStringList names = undoNames().mid(marks);
    EXPECT_EQ(names, (QStringList{"Move clips", "Move clips", "Split multiple clips", "Remove selected clips",
                                  "Erase Clip tune.mid"}));

    // Saved and opened again, with its zoom and clips.
    view->timeline()->xZoomValue()->setValue(30.0);
    // The page goes before loadProject, so no view still shows the old project when the new one
    // takes its place.
    m_view.reset();
    ASSERT_TRUE(m_handler->saveProject(true));
    ZuMediaProject* reopened = m_handler->loadProject(file);
    ASSERT_NE(reopened, nullptr);
    // makeView and root work on this pointer, so it has to name the reopened project first.
    m_project = reopened;
    EXPECT_EQ(reopened->xZoom(), 30.0);
    makeView();
    EXPECT_EQ(m_timeline->xZoomValue()->value(), 30.0);
    int clips = 0;
    for (ZuMediaTrack* track : reopened->rootNode()->allSubTracks(ZuMediaTrack::kAllTypes))
        clips += track->clips().size();
    // One drums part, two bass clips and the hidden clip are left; the MIDI clip was erased.
    EXPECT_EQ(clips, 4);
}
