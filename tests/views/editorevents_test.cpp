// The editor at growing clip counts: the events a show, ruler changes and a
// zoom leave for the event loop, counted by an application event filter
// while the loop delivers them, and every clip view where its clip puts it
// afterwards.
#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "editorworld.h"
#include "framework/qguivalue.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "views/zumediaclipview.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zumidiimage.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMap>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kTracks = 8;
// Clips spread over the same time at every count, so the canvas is as wide.
constexpr double kSpan = 600.0;
constexpr double kClipLength = 1.5;
constexpr int kClipCounts[] = {48, 192, 768};
// A MIDI clip makes two widgets, its view and its note image; each waits
// for its polish and its first update.
constexpr int kPostedPerClip = 4;
constexpr int kClipHeightLoss = 4;

// Counts the events the application delivers while it lives, and those
// that reach a clip view or a note image, by type.
class EventCounter : public QObject
{
public:
    EventCounter() { qApp->installEventFilter(this); }
    ~EventCounter() override { stop(); }
    void stop() { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        ++total;
        if (qobject_cast<ZuMediaClipView*>(receiver) || qobject_cast<ZuMidiImage*>(receiver))
            ++toClipViews[event->type()];
        return false;
    }

    int total = 0;
    QMap<int, int> toClipViews;
};

// The posted events, delivered as the loop does next, and counted; the
// counter stops counting when it is returned.
std::unique_ptr<const EventCounter> deliverPosted()
{
    auto counter = std::make_unique<EventCounter>();
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    counter->stop();
    return counter;
}

class EditorEventsTest : public ::testing::Test
{
protected:
    ZuMediaTrack* root() { return m_world.project->rootNode(); }

    // kTracks MIDI tracks sharing the clips, each clip of one note.
    void fill(int clips)
    {
        QList<ZuMediaTrack*> tracks;
        for (int t = 0; t < kTracks; ++t)
            tracks << root()->createSubTrack(ZuMediaTrack::kMidi, nullptr, quint64(t + 1));
        const int perTrack = clips / kTracks;
        for (int c = 0; c < clips; ++c) {
            ZuMediaClip* clip = tracks[c % kTracks]->createClip(ZuMediaFile::kMidi);
            clip->setTimes((c / kTracks) * kSpan / perTrack, kClipLength, 0.0);
            clip->addMidiEvent(ZuMidiEvent(0x90, 60, 100, 0.25, 0));
            clip->addMidiEvent(ZuMidiEvent(0x80, 60, 0, 1.0, 0));
        }
        for (ZuMediaTrack* track : tracks)
            track->updateLength();
    }

    void empty()
    {
        for (ZuMediaTrack* track : root()->subTracks(ZuMediaTrack::kAllTypes))
            root()->removeSubTrack(track);
        deliverPosted();
    }

    // Every clip has one view on its track's lane, placed from its times at
    // the ruler's zoom, as high as the lane less the inset, with its note
    // image of its size.
    static void expectPlacedByTheirClips(ZuMediaProjectView* view, int clips)
    {
        ZuTimelineView* ruler = view->timeline();
        const double zoom = ruler->pixelsPerSecond();
        const int height = int(ruler->yZoomValue()->value()) - kClipHeightLoss;
        int placed = 0;
        for (ZuMediaTrackView* lane : view->workspace()->lanes()) {
            for (ZuMediaClip* clip : lane->track()->clips()) {
                ZuMediaClipView* clipView = lane->findClipView(clip);
                ASSERT_NE(clipView, nullptr);
                const int left = int(std::trunc(zoom * clip->time()));
                const int right = int(std::trunc(zoom * clip->endTime()));
                EXPECT_EQ(clipView->geometry(), QRect(QPoint(left, 0), QPoint(right, height - 1)));
                ASSERT_NE(clipView->midiImage(), nullptr);
                EXPECT_EQ(clipView->midiImage()->size(), clipView->size());
                EXPECT_TRUE(clipView->isVisible());
                ++placed;
            }
        }
        EXPECT_EQ(placed, clips);
    }

    orvanta::test::EditorWorld m_world;
};

} // namespace

// Showing posts a fixed number of events per clip view made, none of them
// a layout, move or resize of a view; ruler changes and a zoom post as many
// events at every clip count.
TEST_F(EditorEventsTest, ShowsRulerChangesAndZoomsPostNoMoreWithMoreClips)
{
    QGuiValue* marker = m_world.transport->valueById(ZuTransport::Marker1Id);
    const double zoom = m_world.project->xZoom();
    const struct
    {
        const char* what;
        std::function<void(ZuTimelineView*)> change;
    } changes[] = {
        {"scrolled", [](ZuTimelineView* ruler) { ruler->offsetValue()->setValue(ruler->offsetValue()->value() + 7.0); }},
        {"marker 1 moved", [marker](ZuTimelineView*) { marker->setValue(marker->value() + 1.0); }},
        {"x zoom", [](ZuTimelineView* ruler) { ruler->xZoomValue()->setValue(ruler->xZoomValue()->value() * 1.5); }},
    };
    int firstClips = 0;
    int firstShow = 0;
    QMap<QByteArray, int> firstChange;
    for (int clips : kClipCounts) {
        SCOPED_TRACE(clips);
        // Each count starts where the first did.
        m_world.project->setXZoom(zoom);
        m_world.project->setXOffset(0.0);
        marker->setValue(0.0);
        fill(clips);
        std::unique_ptr<ZuMediaProjectView> view(new ZuMediaProjectView(m_world.project, nullptr, nullptr));
        view->resize(800, 400);
        const std::unique_ptr<const EventCounter> shown = deliverPosted();
        for (QEvent::Type type : {QEvent::LayoutRequest, QEvent::Move, QEvent::Resize})
            EXPECT_EQ(shown->toClipViews.value(type), 0) << "event type " << type;
        if (firstClips == 0) {
            firstClips = clips;
            firstShow = shown->total;
        } else {
            EXPECT_LE(shown->total - firstShow, kPostedPerClip * (clips - firstClips));
        }
        expectPlacedByTheirClips(view.get(), clips);

        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            c.change(view->timeline());
            const int posted = deliverPosted()->total;
            if (clips == firstClips)
                firstChange[c.what] = posted;
            else
                EXPECT_EQ(posted, firstChange.value(c.what));
            expectPlacedByTheirClips(view.get(), clips);
        }
        view.reset();
        empty();
    }
}
