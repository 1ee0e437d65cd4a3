/*
 * Checks how audio events of the simulated host are mirrored on a track: their stored ids, the
 * clip mirror they share, host times, files, colours and the messages sent to listeners. A test
 * usually changes the host first, calls update() and then looks up the mirror, since the track
 * learns of a change there. The stored id and the colour also travel the other way, from the
 * mirror into the host. Events built on one host clip share a clip mirror, which the clip registry
 * gives up when the last of them goes.
 */
#include "hostmediafixture.h"

#include "framework/sdkbase/attributeaccess.h"
#include "host/media/izuhostmedialistener.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/project/zumox3hostaudiotrack.h"
#include "host/media/zumox3hostmediapool.h"
#include "simhost/simattributelist.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simtrack.h"

#include <QFile>

#include <functional>

namespace {

// Logs a colour by its name, such as #010203. The log grows by one entry per call, so a repeated
// message shows up in its size.
class MediaRecorder : public IZuHostMediaListener
{
public:
    void mediaColorChanged(IZuHostMedia* media) override { log << media->color().name(); }

    QStringList log;
};

// Writes "mediaId" into a host event's section as a copy from elsewhere would carry it.
void storeMediaId(SimHost::SimEvent* event, std::int64_t id)
{
    // A failed ASSERT returns from this helper alone, which is why it has to return void; the
    // calling test carries on.
    ASSERT_TRUE(writeStoredMediaId(event->unknown(), id));
}

} // namespace

using AudioEventTest = HostMediaFixture;

TEST_F(AudioEventTest, EventsGetAnIdOfTheirOwnWrittenIntoTheHost)
{
    SimHost::SimClip* hostClip = clip(file("a.wav"));
    struct Row
    {
        const char* name;
        std::int64_t stored; // 0: no section
        bool keeps;
    };
    const Row rows[] = {
        {"no section: a new id", 0, false},
        {"a free stored id is kept", 4711, true},
    };
    for (const Row& row : rows) {
        auto* event = m_host->addEvent(m_context, row.name, hostClip, 0.0, 1.0);
        if (row.stored != 0)
            storeMediaId(event, row.stored);
        // A stored id has to be in the host before this update, because the mirror made here
        // decides whether to keep it.
        update();
        ZuMox3HostAudioEvent* mirror = mirrorOfEvent(event);
        ASSERT_NE(mirror, nullptr) << row.name;
        EXPECT_NE(mirror->mediaId(), 0) << row.name;
        EXPECT_EQ(mirror->mediaId() == row.stored, row.keeps) << row.name;
        EXPECT_EQ(readStoredMediaId(event->unknown()), mirror->mediaId()) << row.name;
    }

    // A copied event carries the id: its mirror gets a new one, written back.
    SimHost::SimEvent* original = m_host->addEvent(m_context, "Take", hostClip, 2.0, 4.0);
    update();
    const std::int64_t first = mirrorOfEvent(original)->mediaId();
    SimHost::SimEvent* copy = m_host->copyEvent(m_context, original, "Take copy");
    EXPECT_EQ(readStoredMediaId(copy->unknown()), first);
    update();
    EXPECT_EQ(mirrorOfEvent(original)->mediaId(), first);
    const std::int64_t second = mirrorOfEvent(copy)->mediaId();
    EXPECT_NE(second, first);
    EXPECT_EQ(readStoredMediaId(copy->unknown()), second);
    EXPECT_EQ(m_bass->media().size(), 4);
}

TEST_F(AudioEventTest, EnsureMediaIdKeepsZeroOnlyWhileNoOtherMediaHasIt)
{
    SimHost::SimClip* hostClip = clip(file("a.wav"));
    // Sections without "mediaId".
    SimHost::SimEvent* plain[2] = {m_host->addEvent(m_context, "Plain", hostClip, 0.0, 1.0),
                                   m_host->addEvent(m_context, "Other", hostClip, 1.0, 2.0)};
    // An empty section is not the same as none: here the id reads as 0 and may stay 0, while an
    // event without a section got a new id in the test above. The list is released after storing,
    // which gives up the reference held by its creator.
    for (SimHost::SimEvent* event : plain) {
        auto* list = new SimHost::SimAttributeList(&m_host->log());
        ZuMox3HostProjectNode::storeSection(event, ZuMox3HostAudioEvent::kSection, list);
        list->release();
    }
    // Builds a mirror by hand instead of through update(). The mirror joins the track after its id
    // is settled, so the first one finds 0 unused and the second meets it there as taken.
    auto make = [&](SimHost::SimEvent* event) {
        auto* mirror = new ZuMox3HostAudioEvent(m_mirror, m_bass, m_context->unknown(), event->unknown());
        mirror->setOwnerNode(m_bass);
        mirror->ensureMediaId();
        m_bass->addChild(mirror);
        return mirror;
    };
    // Id 0 kept, nothing written.
    ZuMox3HostAudioEvent* zero = make(plain[0]);
    EXPECT_EQ(zero->mediaId(), 0);
    EXPECT_FALSE(zero->writeMediaId());
    EXPECT_EQ(readStoredMediaId(plain[0]->unknown()), 0);
    // Another media holds 0 now: a new id, written.
    ZuMox3HostAudioEvent* other = make(plain[1]);
    EXPECT_NE(other->mediaId(), 0);
    EXPECT_EQ(readStoredMediaId(plain[1]->unknown()), other->mediaId());
    m_host->flush();
}

TEST_F(AudioEventTest, EventsOfOneHostClipShareItsMirrorWhicheverGoesFirst)
{
    // Pass 0 removes A first and pass 1 removes B, with a file of its own per pass so that no host
    // clip carries over.
    for (int firstGone = 0; firstGone < 2; ++firstGone) {
        SimHost::SimClip* hostClip = clip(file(QStringLiteral("shared%1.wav").arg(firstGone)));
        SimHost::SimEvent* events[2] = {addEvent("A", hostClip), addEvent("B", hostClip)};
        ZuMox3HostAudioEvent* mirrors[2] = {mirrorOfEvent(events[0]), mirrorOfEvent(events[1])};
        ASSERT_NE(mirrors[0]->clipMirror(), nullptr);
        EXPECT_EQ(mirrors[0]->clipMirror(), mirrors[1]->clipMirror());
        ZuMox3HostAudioClip* shared = mirrors[0]->clipMirror();
        EXPECT_EQ(m_clips->findByHostClip(hostClip->unknown()), shared);
        for (int i = 0; i < 2; ++i) {
            // 0xFF0A141E is 0x0A = 10, 0x14 = 20 and 0x1E = 30 under full alpha, the colour the
            // shared clip must still show after a removal.
            events[i]->setColorIn(m_context->unknown(), 0xFF0A141E);
            mirrors[i]->colorMirror().refresh();
        }

        const int kept = 1 - firstGone;
        m_host->removeEvent(m_context, events[firstGone]);
        update();
        ASSERT_EQ(m_bass->media().size(), 1);
        EXPECT_EQ(mirrors[kept]->clipMirror(), shared);
        EXPECT_EQ(m_clips->findByHostClip(hostClip->unknown()), shared);
        // The clip mirror takes its name and attached event from whichever event is left, so it
        // must not hold on to the removed one.
        EXPECT_EQ(shared->attachedEvent(), mirrors[kept]);
        EXPECT_EQ(shared->color(), QColor(10, 20, 30));
        EXPECT_EQ(shared->filePath(), hostClip->path());
        EXPECT_EQ(shared->name(), mirrors[kept]->name());

        m_host->removeEvent(m_context, events[kept]);
        update();
        EXPECT_EQ(m_clips->findByHostClip(hostClip->unknown()), nullptr);
    }
}

TEST_F(AudioEventTest, EventReadsAndSetsTheHostAndCopiesItsFile)
{
    const QString path = file("take.wav");
    SimHost::SimEvent* event = addEvent("Take", clip(path), 1.5, 4.0);
    ZuMox3HostAudioEvent* mirror = mirrorOfEvent(event);
    EXPECT_EQ(mirror->mediaKind(), IZuHostMedia::kAudioEvent);
    EXPECT_EQ(mirror->name(), "Take");
    EXPECT_EQ(mirror->filePath(), path);
    EXPECT_TRUE(mirror->fileExists());
    EXPECT_DOUBLE_EQ(mirror->startTime(), 1.5);
    EXPECT_DOUBLE_EQ(mirror->endTime(), 4.0);
    EXPECT_DOUBLE_EQ(mirror->length(), 2.5);
    EXPECT_TRUE(mirror->setStartTime(2.0));
    EXPECT_TRUE(mirror->setEndTime(5.0));
    EXPECT_FALSE(mirror->setLength(-1.0)); // refused by the host
    EXPECT_DOUBLE_EQ(event->start(), 2.0);
    EXPECT_DOUBLE_EQ(event->end(), 5.0);
    EXPECT_EQ(mirror->hostProject(), m_mirror);
    EXPECT_EQ(mirror->eventValue(), 0);
    EXPECT_EQ(mirror->audioClip(), mirror->clipMirror());

    // The SDK side answers its own id with the node's count.
    void* answer = nullptr;
    ASSERT_EQ(mirror->dependent()->queryInterface(IZuHostAudioEvent::iid, &answer), Tarvik::kResultOk);
    // The answer is a plain void pointer, so the mirror is cast to the same interface before
    // comparing; the address of a base part may differ from that of the object. The successful
    // query took a reference, which the next line gives back.
    EXPECT_EQ(answer, static_cast<IZuHostAudioEvent*>(mirror));
    static_cast<IZuHostAudioEvent*>(answer)->release();

    struct Row
    {
        const char* name;
        QString target;
        bool answer;
        QByteArray content; // of the target afterwards; empty: none
    };
    const QString existing = file("existing.wav");
    {
        // The inner scope closes the file, which flushes the text to disk before copyFileTo looks
        // at it. Its content differs from the source, so an overwrite would be seen.
        QFile out(existing);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("KEEP");
    }
    const Row rows[] = {
        {"new target written", m_dir.filePath("copy.wav"), true, "RIFF"},
        {"existing target kept", existing, true, "KEEP"},
        {"unwritable target", m_dir.filePath("no/such/folder/x.wav"), false, ""},
        {"empty target", QString(), false, ""},
    };
    for (const Row& row : rows) {
        // An existing target answers true without being written: true means the file is there, not
        // that it was copied.
        EXPECT_EQ(mirror->copyFileTo(row.target), row.answer) << row.name;
        QFile in(row.target);
        EXPECT_EQ(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(), row.content) << row.name;
    }
}

TEST_F(AudioEventTest, MissingFilesWaitInThePoolUntilReloadedOrGone)
{
    ZuMox3HostMediaPool* pool = m_mirror->mediaPool();
    ASSERT_NE(pool, nullptr);
    const QString missing = file("later.wav", true);
    SimHost::SimEvent* waiting = addEvent("Later", clip(missing));
    SimHost::SimEvent* present = addEvent("Here", clip(file("here.wav")));
    ZuMox3HostAudioEvent* mirror = mirrorOfEvent(waiting);
    // The event whose file exists is not listed.
    EXPECT_EQ(pool->mediaPoolListeners(), QList<IZuHostMedia*>{mirror});
    EXPECT_FALSE(mirror->fileExists());

    struct Row
    {
        const char* name;
        QString path;
    };
    const Row refused[] = {
        {"no file there", m_dir.filePath("absent.wav")},
        {"no audio file", file("notes.txt")},
        {"empty path", QString()},
    };
    for (const Row& row : refused) {
        // A reload that fails must change nothing: the mirror keeps its old path and its place in
        // the list.
        EXPECT_FALSE(mirror->reloadFile(row.path, nullptr)) << row.name;
        EXPECT_EQ(pool->mediaPoolListeners().size(), 1) << row.name;
        EXPECT_EQ(mirror->filePath(), missing) << row.name;
    }
    const QString fetched = file("fetched.wav");
    EXPECT_TRUE(mirror->reloadFile(fetched, nullptr));
    EXPECT_EQ(mirror->filePath(), fetched);

    // A deleted event leaves the waiting list.
    m_host->removeEvent(m_context, waiting);
    update();
    EXPECT_TRUE(pool->mediaPoolListeners().isEmpty());
    EXPECT_NE(mirrorOfEvent(present), nullptr);
}

TEST_F(AudioEventTest, SyncTellsTheListenersWhatChanged)
{
    SimHost::SimClip* hostClip = clip(file("a.wav"));
    TrackRecorder listener;
    m_bass->addTrackListener(&listener);
    SimHost::SimEvent* first = nullptr;
    std::int64_t firstId = 0;
    struct Step
    {
        const char* name;
        std::function<void()> edit;
        QStringList heard; // "removed" names the first event's id
        int media;
    };
    // The steps build on one another: the media count goes 1, 1, 2, 1. A change with nothing new
    // in it, as in the second step, must stay silent.
    const std::vector<Step> steps = {
        {"added", [&] { first = m_host->addEvent(m_context, "One", hostClip, 0.0, 1.0); }, {"mediaAdded"}, 1},
        {"unchanged", [&] { m_host->edit(m_bassHost, 1); }, {}, 1},
        {"copied", [&] { m_host->copyEvent(m_context, first, "Two"); }, {"mediaAdded"}, 2},
        {"removed", [&] {
             firstId = mirrorOfEvent(first)->mediaId();
             m_host->removeEvent(m_context, first);
         }, {"removed"}, 1},
    };
    for (const Step& step : steps) {
        listener.log.clear();
        step.edit();
        update();
        QStringList heard = step.heard;
        // The id is not known when the table is built, so the word is replaced at run time: with
        // id 12 it becomes "mediaRemoved 12".
        heard.replaceInStrings("removed", QStringLiteral("mediaRemoved %1").arg(firstId));
        EXPECT_EQ(listener.log, heard) << step.name;
        EXPECT_EQ(m_bass->media().size(), step.media) << step.name;
    }

    // Code 8 re-reads the colour only: a new event stays unseen.
    listener.log.clear();
    m_host->addEvent(m_context, "Unseen", hostClip, 0.0, 1.0);
    // Flushing here parts the insert from the recolour, so the update below acts on the colour
    // change.
    m_host->flush();
    m_host->recolour(m_bassHost, m_context->unknown(), 0xFF102030);
    update();
    EXPECT_EQ(listener.log, QStringList{"colorChanged"});
    EXPECT_EQ(m_bass->media().size(), 1);
    // The listener lives on the stack and has to be taken out before it goes out of scope.
    m_bass->removeTrackListener(&listener);
}

TEST_F(AudioEventTest, ColoursWaitForTheHostAndReachTheListeners)
{
    SimHost::SimEvent* event = m_host->addEvent(m_context, "Take", clip(file("a.wav")), 0.0, 1.0);
    event->setColorsOn(false);
    update();
    ZuMox3HostAudioEvent* mirror = mirrorOfEvent(event);
    MediaRecorder listener;
    ZuMox3HostAudioClip* clipMirror = mirror->clipMirror();
    clipMirror->addMediaListener(&listener);
    // The second registration and the null must have no effect; the log later holds one entry, not
    // two.
    clipMirror->addMediaListener(&listener);
    clipMirror->addMediaListener(nullptr);

    mirror->setColor(QColor(1, 2, 3));
    EXPECT_TRUE(listener.log.isEmpty());
    event->setColorsOn(true);
    // The host gets a black of its own while 1, 2, 3 is still waiting. The refresh lets the
    // waiting colour win and writes it to the host as 0xFF010203.
    event->setColorIn(m_context->unknown(), 0xFF000000);
    mirror->colorMirror().refresh();
    EXPECT_EQ(event->colorIn(m_context->unknown()), 0xFF010203u);
    EXPECT_EQ(listener.log, QStringList{"#010203"});
    mirror->colorMirror().refresh(); // same colour: nothing
    EXPECT_EQ(listener.log.size(), 1);
    clipMirror->removeMediaListener(&listener);
}
