/*
 * Checks audio clips made by the media pool against a simulated host. SetUp fetches the pool from
 * the mirrored project, and the tests then make clips with createClipMirror, change them and
 * release their own reference at the end. The path runs from a file path to a clip, from there
 * into the host pool by adoption, and onto a track as a host event that update() mirrors back.
 * Host calls are counted from a mark in the log, so a mark has to be taken just before the step it
 * measures.
 */
#include "hostmediafixture.h"

#include "host/media/izuhostprojectedit.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostaudioimage.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/project/zumox3hostaudiotrack.h"
#include "host/media/zumox3hostmediapool.h"
#include "simhost/simattributelist.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simmediapool.h"
#include "simhost/simproject.h"
#include "simhost/simtrack.h"

#include <functional>

namespace {

// The values of a section of a host object.
QMap<QString, SimHost::SimAttributeList::Value> section(SimHost::SimNode* node, const QString& key)
{
    // The snapshot stays in a local while its list is read. A section the node does not have gives
    // an empty map, so looking up a key in it yields a default value instead of failing.
    const SimHost::SimAttributeList::Snapshot all = node->attributes()->snapshot();
    const auto list = all.lists.value(key);
    return list ? list->values : QMap<QString, SimHost::SimAttributeList::Value>();
}

} // namespace

class AudioClipTest : public HostMediaFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since m_mirror is inherited and read on the next line.
        HostMediaFixture::SetUp();
        m_pool = m_mirror->mediaPool();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // m_pool without checking it.
        ASSERT_NE(m_pool, nullptr);
    }

    int imports(int mark) const { return hostCalls(mark, "importFile").size(); }

    ZuMox3HostMediaPool* m_pool = nullptr;
};

TEST_F(AudioClipTest, PoolClipKeepsItsOwnTimingAndWaitsForAnEventsColour)
{
    ZuMox3HostAudioClip* clip = m_pool->createClipMirror(file("a.wav"), 7);
    ASSERT_NE(clip, nullptr);
    struct Row
    {
        const char* name;
        std::function<bool()> act;
        bool answer;
        double start, end, length;
    };
    // The rows run in order on one clip, and a row starts from the times the one before it left.
    // With start 2, end 5 gives length 3, so setting length 3 changes nothing and answers false.
    // End 1 is accepted too and gives 1 - 2 = -1; the clip does not clamp a negative length.
    const Row rows[] = {
        {"start as stored", [&] { return clip->setStartTime(0.0); }, false, 0.0, 0.0, 0.0},
        {"new start", [&] { return clip->setStartTime(2.0); }, true, 2.0, 2.0, 0.0},
        {"same start again", [&] { return clip->setStartTime(2.0); }, false, 2.0, 2.0, 0.0},
        {"end after start", [&] { return clip->setEndTime(5.0); }, true, 2.0, 5.0, 3.0},
        {"same length", [&] { return clip->setLength(3.0); }, false, 2.0, 5.0, 3.0},
        {"end below start", [&] { return clip->setEndTime(1.0); }, true, 2.0, 1.0, -1.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.act(), row.answer) << row.name;
        EXPECT_DOUBLE_EQ(clip->startTime(), row.start) << row.name;
        EXPECT_DOUBLE_EQ(clip->endTime(), row.end) << row.name;
        EXPECT_DOUBLE_EQ(clip->length(), row.length) << row.name;
    }
    EXPECT_EQ(clip->mediaKind(), IZuHostMedia::kAudioClip);
    EXPECT_EQ(clip->mediaId(), 7);
    EXPECT_EQ(clip->name(), "Clip");
    EXPECT_FALSE(clip->color().isValid());
    EXPECT_DOUBLE_EQ(clip->tempo(), 120.0);
    clip->setTempo(90.0);
    EXPECT_DOUBLE_EQ(clip->tempo(), 90.0);
    std::int32_t value = 0;
    // On a clip without an event the set reports nothing and the read back answers false.
    clip->setIntAttribute("Any", "key", 3);
    EXPECT_FALSE(clip->intAttribute("Any", "key", value));
    EXPECT_FALSE(clip->reloadFile(file("b.wav"), nullptr));
    EXPECT_FALSE(clip->copyFileTo(m_dir.filePath("c.wav")));
    clip->setColor(QColor(40, 50, 60));
    clip->release();
}

TEST_F(AudioClipTest, ClipsComeFromTheRegistryOrTheImporter)
{
    const QString known = file("known.wav");
    SimHost::SimEvent* event = addEvent("Known", clip(known));
    ZuMox3HostAudioClip* shared = mirrorOfEvent(event)->clipMirror();

    struct Row
    {
        const char* name;
        QString path;
        bool made;
        int imports;
        bool exists;
    };
    m_host->refusePath(m_dir.filePath("refused.wav"));
    const Row rows[] = {
        {"known path: the same host clip, no import", known, true, 0, true},
        {"new audio file", file("new.wav"), true, 1, true},
        {"missing file: an offline clip", m_dir.filePath("offline.wav"), true, 1, false},
        {"existing file that is no audio", file("text.txt"), false, 1, false},
        {"refused location", m_dir.filePath("refused.wav"), false, 0, false},
        {"empty path", QString(), false, 0, false},
    };
    for (const Row& row : rows) {
        // A fresh mark per row keeps the imports of earlier rows out of the count.
        const int mark = m_host->log().mark();
        ZuMox3HostAudioClip* made = m_pool->createClipMirror(row.path, 5);
        EXPECT_EQ(made != nullptr, row.made) << row.name;
        EXPECT_EQ(imports(mark), row.imports) << row.name;
        if (!made)
            continue;
        // Even the known path answers a new mirror, distinct from the one the event uses; the
        // registry must still give the event's mirror after these are released.
        EXPECT_NE(made, shared) << row.name;
        EXPECT_EQ(made->filePath(), row.path) << row.name;
        EXPECT_EQ(made->fileExists(), row.exists) << row.name;
        EXPECT_EQ(made->mediaId(), 5) << row.name;
        made->release();
    }
    EXPECT_EQ(m_clips->findByHostClip(shared->hostClip()), shared);
}

TEST_F(AudioClipTest, AdoptionTakesTheClipIntoTheHostPoolOnce)
{
    ZuMox3HostAudioClip* clip = m_pool->createClipMirror(file("a.wav"), 3);
    auto* hostClip = dynamic_cast<SimHost::SimClip*>(clip->hostClip());
    ASSERT_NE(hostClip, nullptr);
    EXPECT_EQ(hostClip->hostImage()->tests(), 1);
    EXPECT_EQ(hostClip->hostImage()->updates(), 1);

    // Taken before adoption, so the count shows that two calls with the same clip and one with
    // null add a single reference, the pool's own.
    const int count = clip->referenceCount();
    m_pool->adoptClip(clip);
    m_pool->adoptClip(clip);
    m_pool->adoptClip(nullptr);
    EXPECT_EQ(m_pool->adoptedClips(), QList<ZuMox3HostAudioClip*>{clip});
    EXPECT_EQ(clip->referenceCount(), count + 1);
    EXPECT_EQ(m_project->pool()->clips().size(), 1);
    // The host pool's new image, taken and updated at each adoption.
    EXPECT_EQ(clip->audioImage()->image(), hostClip->hostImage());
    EXPECT_EQ(hostClip->hostImage()->updates(), 2);
    clip->release();
}

TEST_F(AudioClipTest, PlacingAClipMakesAnEventWithANoticeAndTheClipsTiming)
{
    ZuMox3HostAudioClip* clip = m_pool->createClipMirror(file("take.wav"), 99);
    // These times travel with the clip: 2 to 5 must turn up in the notice and as a mirror of
    // length 3.
    clip->setStartTime(2.0);
    clip->setEndTime(5.0);
    clip->setColor(QColor(0x11, 0x22, 0x33));
    IZuHostProjectEdit* edit = m_mirror->createProjectEdit();

    // Not an audio clip, no edit: nothing placed.
    m_bass->addAudioClip(nullptr, edit, 98);
    m_bass->addAudioClip(clip, nullptr, 99);
    EXPECT_EQ(m_context->childCount(), 0);

    m_bass->addAudioClip(clip, edit, 99);
    ASSERT_EQ(m_context->childCount(), 1);
    auto* placed = dynamic_cast<SimHost::SimEvent*>(m_context->childAt(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->hostClip()->unknown(), clip->hostClip());
    EXPECT_DOUBLE_EQ(placed->offset(), 0.0);

    const auto notice = section(placed, ZuMox3HostAudioEvent::kSection);
    EXPECT_EQ(notice.value("zuframework").integer, 1);
    EXPECT_EQ(notice.value("mediaId").integer, 99);
    EXPECT_DOUBLE_EQ(notice.value("startRecordPos").number, 2.0);
    EXPECT_DOUBLE_EQ(notice.value("endRecordPos").number, 5.0);
    EXPECT_EQ(notice.value("dataOffset").integer, 0);
    EXPECT_EQ(notice.value("hdrecording").integer, 1);
    // A second section under another name carries the same keys, so a key added to one has to go
    // into the other.
    EXPECT_EQ(section(placed, "ZuUserMox3HostAudioEvent").keys(), notice.keys());
    EXPECT_NE(section(placed, ZuMox3HostAudioClip::kSection).value("UniqueId").integer, 0);
    // Placing adopts the clip as well; no adoptClip call was made here.
    EXPECT_EQ(m_pool->adoptedClips(), QList<ZuMox3HostAudioClip*>{clip});

    // The insert left the track a change; the mirror finds the clip's event.
    EXPECT_NE(m_bassHost->changeCode(), 0);
    update();
    ZuMox3HostAudioEvent* mirror = mirrorOfEvent(placed);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->mediaId(), 99);
    EXPECT_DOUBLE_EQ(mirror->startTime(), 2.0);
    EXPECT_DOUBLE_EQ(mirror->length(), 3.0);
    EXPECT_EQ(mirror->clipMirror(), clip);
    // The waiting colour went to the host; the next refresh shows it.
    EXPECT_EQ(placed->colorIn(m_context->unknown()), 0xFF112233u);
    // The clip's colour follows the host's: 0xFF112233 is full alpha over 0x11, 0x22 and 0x33, the
    // colour set before the clip was placed.
    mirror->colorMirror().refresh();
    EXPECT_EQ(clip->color(), QColor(0x11, 0x22, 0x33));

    // A later edit moves the clip's event to the clip's new times.
    clip->setStartTime(6.0);
    clip->setEndTime(8.0);
    IZuHostProjectEdit* move = m_mirror->createProjectEdit();
    // Marked before both calls: the null clip must not move anything, and the real one goes from
    // 2-5 to 6-8 in a single reinsert although both ends change.
    const int mark = m_host->log().mark();
    move->placeAudioEvent(nullptr, m_bass, m_bass);
    EXPECT_TRUE(hostCalls(mark, "reinsert").isEmpty());
    move->placeAudioEvent(clip, m_bass, m_bass);
    EXPECT_DOUBLE_EQ(placed->start(), 6.0);
    EXPECT_DOUBLE_EQ(placed->end(), 8.0);
    EXPECT_EQ(hostCalls(mark, "reinsert").size(), 1);
    move->release();
    edit->release();
    clip->release();
}
