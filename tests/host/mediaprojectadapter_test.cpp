// The host project kept in the media project: host changes become media
// tracks, clips and channel values under named undo points.
#include "hostmediafixture.h"

#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "framework/qguivalue.h"
#include "framework/zumox3ihostfactory.h"
#include "host/access/izuhostplugin.h"
#include "host/access/zumox3hostaccess.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/media/zumox3hostmidipart.h"
#include "host/media/zumox3hostprojectadapter.h"
#include "host/media/zumox3hostmediatrackadapter.h"
#include "host/project/zumox3hosttrack.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "simhost/simchannel.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtrack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A plug-in the host loaded into a slot.
class Plugin : public IZuHostPlugin
{
public:
    explicit Plugin(const QString& name) : m_name(name) {}
    // Retain and release count nothing, because the tests make these plug-ins on the stack and no
    // release may delete them. They must therefore live as long as the adapter may use them within
    // the test.
    int retain() override { return 1; }
    int release() override { return 1; }
    QString name() override { return m_name; }

private:
    QString m_name;
};

// Adds to the base fixture's mirrored host an adapter and the media project it fills. Ann is both
// owner and current user, so tracks made from host changes go to her member folder; Bob is the
// collaborator whose tracks must stay untouched.
class MediaProjectAdapterTest : public HostMediaFixture
{
protected:
    void SetUp() override
    {
        HostMediaFixture::SetUp();
        m_adapter = new ZuMox3HostMediaProjectAdapter(nullptr, nullptr, m_mirror, nullptr);
        m_media = m_adapter->project();
        // A failed assertion in SetUp skips the test body but still runs TearDown, which is why
        // that checks the adapter for null.
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("cloud")));
        m_media->setProjectFolder(m_dir.filePath("cloud"));
        m_media->setOwner("ann", 1);
        m_media->setCurrentUser("ann", 1);
        ASSERT_NE(m_media->findMemberFolder("ann", 1), nullptr);
        ASSERT_TRUE(m_media->addMemberFolder("bob", 2));
    }

    void TearDown() override
    {
        // The adapter works on the mirror, so it has to go before the base fixture tears that
        // down. The media project is not released separately, as it was obtained from the adapter.
        if (m_adapter)
            m_adapter->ZuObject::release();
        HostMediaFixture::TearDown();
    }

    // The media track of a host track, found by the mirror's id.
    ZuMediaTrack* mediaTrackOf(SimHost::SimNode* hostTrack) const
    {
        ZuMox3HostTrack* mirror = mirrorOf(hostTrack);
        if (!mirror)
            return nullptr;
        // The match is on the media id alone, across all track types. Undo and redo rebuild the
        // media tracks, so a pointer from here must be looked up again after either of them.
        for (ZuMediaTrack* track : m_media->allTracks(ZuMediaTrack::kAllTypes)) {
            if (track->mediaIds().mediaID == static_cast<quint64>(mirror->uniqueId()))
                return track;
        }
        return nullptr;
    }
    // The mark is the number of names at that time, so the result is what was appended since: with
    // a mark of 3, the names from index 3 on. It suits forward edits; where undo has moved the
    // position, the test reads undoIndex() instead.
    QStringList undoSince(int mark) const { return m_media->undoPointNames().mid(mark); }
    int undoMark() const { return m_media->undoPointNames().size(); }
    // The host's edit as the mirror hears it.
    void deliver()
    {
        // Flushed on both sides of the rebuild, so that whatever the rebuild itself sets off is
        // also delivered before a test looks at the result.
        m_host->flush();
        m_mirror->rebuildTracks();
        m_host->flush();
    }
    // The user sets a channel parameter (both of its value forms).
    void setParameter(SimHost::SimTrack* track, const QByteArray& name, double value)
    {
        SimHost::SimNode* parameter = track->mixerChannel()->parameterNode(name);
        // The float form is set before the host call, so anyone who reads the parameter because of
        // that call finds both forms in agreement.
        parameter->setSingleValue(static_cast<float>(value));
        m_host->setParameter(parameter, value);
    }
    ZuMox3HostMidiPart* midiPartOf(SimHost::SimTrack* track) const
    {
        // Looks at the first media only, so it suits tracks with a single part. The result is null
        // for a track without media or when the first is no MIDI part.
        const QList<IZuHostMedia*> media = mirrorOf(track)->media();
        return media.isEmpty() ? nullptr : dynamic_cast<ZuMox3HostMidiPart*>(media.first());
    }
    static QGuiValue* channelValue(ZuMediaTrack* track, const char* name)
    {
        // Null for a missing track, a track without an audio channel or an unknown name. The tests
        // use the result directly, so a wrong name ends in a null access rather than a failed
        // expectation.
        ZuAudioTrackChannel* channel = track ? track->audioTrackChannel() : nullptr;
        return channel ? channel->valueByName(QString::fromLatin1(name)) : nullptr;
    }

    ZuMox3HostMediaProjectAdapter* m_adapter = nullptr;
    ZuMediaProject* m_media = nullptr;
};

TEST_F(MediaProjectAdapterTest, HostChangesBecomeNamedMediaChanges)
{
    m_adapter->refreshFromHost();
    ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(bass->nodeName(), "Bass");
    EXPECT_EQ(bass->owner(), "ann") << "made in the user's member folder";

    // Filled in by the rows and captured by reference, so a later row works on what an earlier one
    // made: "MIDI part added" needs the track from "MIDI track". The rows can't be reordered or
    // run alone.
    SimHost::SimTrack* keys = nullptr;
    SimHost::SimTrack* seq = nullptr;
    SimHost::SimTrack* synth = nullptr;
    SimHost::SimTrack* group = nullptr;
    SimHost::SimEvent* event = nullptr;
    SimHost::SimEvent* part = nullptr;
    // The event row captures this clip, and the media clip made from it must end in the same file
    // name, take.wav.
    SimHost::SimClip* hostClip = clip(file("take.wav"));
    Plugin reverb("Reverb");
    Plugin strings("Strings");
    // One host change per row: act makes it, undo lists the names it must add in order, and holds
    // checks the media side. An empty list states that the change must reach the project without
    // an undo point.
    struct Row
    {
        const char* change;
        std::function<void()> act;
        QStringList undo;
        std::function<bool()> holds;
    };
    const std::vector<Row> rows = {
        {"audio track", [&] { keys = add("audio", "Keys"); }, {"Add Track", "Attributes changed"},
         [&] { return mediaTrackOf(keys)->mediaTrackType() == ZuMediaTrack::kAudio; }},
        {"MIDI track", [&] { seq = add("midi", "Seq"); }, {"Add Track", "Attributes changed"},
         [&] { return mediaTrackOf(seq)->mediaTrackType() == ZuMediaTrack::kMidi; }},
        {"instrument track", [&] { synth = add("instrument", "Synth"); }, {"Add Track", "Attributes changed"},
         [&] { return mediaTrackOf(synth)->mediaTrackType() == ZuMediaTrack::kInstrument; }},
        {"folder track", [&] { group = add("folder", "Group"); }, {"Add Track", "Attributes changed"},
         [&] { return mediaTrackOf(group)->mediaTrackType() == ZuMediaTrack::kFolder; }},
        {"marker track", [&] { add("marker", "Marks"); }, {},
         [&] { return m_media->allTracks(ZuMediaTrack::kAllTypes).size() == 7; }},
        {"rename", [&] { m_host->rename(m_bassHost, "Low"); }, {"Changed Name"},
         [&] { return bass->nodeName() == "Low"; }},
        {"track colour", [&] { m_host->recolour(m_bassHost, m_context->unknown(), 0xFF102030); }, {"Changed color"},
         [&] { return bass->color() == QColor(0x10, 0x20, 0x30); }},
        {"volume", [&] { setParameter(m_bassHost, "volume", 0.25); }, {},
         [&] { return channelValue(bass, "Volume")->value() == 0.25; }},
        {"mute", [&] { setParameter(m_bassHost, "mute", 1.0); }, {},
         [&] { return channelValue(bass, "Mute")->value() == 1.0; }},
        {"insert at an empty index", [&] { mirrorOf(m_bassHost)->pluginInsertLoaded(&reverb, 3); },
         {"Added FX Insert"},
         [&] {
             // The insert must land at the host's index, 3, although the slots before it are
             // empty, and its name gets the prefix "MOX3: ".
             ZuAudioInsertPlugin* insert = bass->audioTrackChannel()->insertRack()->findPlugin(3);
             return insert && insert->pluginName() == "MOX3: Reverb";
         }},
        {"instrument", [&] { mirrorOf(synth)->pluginInsertLoaded(&strings, 0); }, {"Added Instrument"},
         [&] { return mediaTrackOf(synth)->instrumentTrackChannel()->instrumentPluginName() == "MOX3: Strings"; }},
        {"event added", [&] { event = addEvent("Take", hostClip, 1.0, 3.0); }, {"Added MIDI Clip"},
         [&] {
             // The host event runs from 1.0 to 3.0, which becomes a clip at 1.0 with a duration of
             // 2.0. The undo name of an added clip is the same for an audio event as for a MIDI
             // part.
             const QList<ZuMediaClip*> clips = bass->clips();
             return clips.size() == 1 && clips.first()->time() == 1.0 && clips.first()->duration() == 2.0
                 && clips.first()->mediaFile().endsWith("take.wav");
         }},
        {"event moved (read again)", [&] {
             // The new timing runs from 2.5 to 4.5. The explicit refresh reads it into the
             // existing clip, whose time follows without an undo point, unlike adding or removing.
             event->setTiming(2.5, 4.5);
             m_host->edit(m_bassHost, SimHost::SimHost::kEventsChanged);
             update();
             m_adapter->refreshFromHost();
         }, {}, [&] { return bass->clips().first()->time() == 2.5; }},
        {"event deleted", [&] { m_host->removeEvent(m_context, event); update(); }, {"Removed Clip"},
         [&] { return bass->clips().isEmpty(); }},
        {"track deleted", [&] { m_host->removeTrack(arrangement(), keys); }, {"Remove Track"},
         [&] { return m_media->allTracks(ZuMediaTrack::kAudio).size() == 1; }},
        {"MIDI part added", [&] {
             // The part is added in the context of its own track, and the mirror of that track is
             // then told to read the host again.
             part = m_host->addPart(arrangement()->contextOf(seq), "Riff", 0.5, 1.5);
             mirrorOf(seq)->updateFromHost();
         }, {"Added MIDI Clip"},
         [&] {
             // Media type 2 puts the file into Ann's MIDI folder. Only the start of its name is
             // fixed, by the part's name and an underscore, so the rest is left open.
             const QList<ZuMediaClip*> clips = mediaTrackOf(seq)->clips();
             return clips.size() == 1 && clips.first()->mediaType() == 2
                 && clips.first()->absoluteMediaFilePath().startsWith(m_media->mediaFilePath(2, "ann") + "/Riff_");
         }},
        {"MIDI part recoloured", [&] {
             // The colour mirror is refreshed by hand to pick up the change. The leading FF of
             // 0xFF405060 is the alpha part; the rest gives red 0x40, green 0x50 and blue 0x60.
             part->setColorIn(arrangement()->contextOf(seq)->unknown(), 0xFF405060);
             midiPartOf(seq)->colorMirror().refresh();
         }, {"Changed Color"}, [&] { return mediaTrackOf(seq)->clips().first()->color() == QColor(0x40, 0x50, 0x60); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        // Taken anew for each row, before the change, so the names of earlier rows never count.
        const int mark = undoMark();
        row.act();
        deliver();
        EXPECT_EQ(undoSince(mark), row.undo);
        EXPECT_TRUE(row.holds());
        // Reading the host again finds nothing new.
        const int again = undoMark();
        // Guards against reading the same state as a change: an adapter that didn't recognise its
        // tracks, clips or values would add undo points here.
        m_adapter->refreshFromHost();
        EXPECT_EQ(undoSince(again), QStringList());
    }
    // Left over are Bass, Seq, Synth and Group. Keys was deleted, and the marker track never got
    // an adapter.
    EXPECT_EQ(m_adapter->trackAdapterCount(), 4);
}

// The host replaces a track's mixer channel: the adapter lets go of the old
// values, takes the new channel's over and follows them from then on,
// without undo points (channel values are no structural change).
TEST_F(MediaProjectAdapterTest, ValuesOfAReplacedChannelStillReachTheMediaTrack)
{
    m_adapter->refreshFromHost();
    ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
    ASSERT_NE(bass, nullptr);
    // Mute is switched on first so that the 0.0 expected after the replacement can only come from
    // the new channel, not from a value that was never touched.
    setParameter(m_bassHost, "mute", 1.0);
    deliver();
    ASSERT_EQ(channelValue(bass, "Mute")->value(), 1.0);

    const int mark = undoMark();
    // The old values must vanish at once, before anything is delivered, as the channel behind them
    // is gone. The new ones appear only with the delivery below.
    m_host->replaceChannel(m_bassHost);
    EXPECT_EQ(mirrorOf(m_bassHost)->findValue("mute"), nullptr) << "the old channel's values are gone";
    deliver();
    ASSERT_NE(mirrorOf(m_bassHost)->findValue("mute"), nullptr) << "bound to the new channel";
    EXPECT_EQ(channelValue(bass, "Mute")->value(), 0.0) << "the new channel's state taken over";

    struct Row
    {
        const char* parameter;
        const char* channelValue;
        double value;
    };
    // Covers several parameters of the new channel, with mute set on and off again, so that a
    // value bound once but not followed would fail. The volume row leaves 0.5, which the end of
    // the test relies on.
    const Row rows[] = {
        {"mute", "Mute", 1.0},
        {"solo", "Solo", 1.0},
        {"recordEnable", "Record", 1.0},
        {"volume", "Volume", 0.5},
        {"mute", "Mute", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parameter);
        setParameter(m_bassHost, row.parameter, row.value);
        deliver();
        EXPECT_EQ(channelValue(bass, row.channelValue)->value(), row.value);
    }
    // The mark lies before the replacement, so this covers the exchange of the channel as well as
    // the five edits.
    EXPECT_EQ(undoSince(mark), QStringList());

    // A channel taken away for good leaves the values where they were.
    m_host->deleteChannel(m_bassHost);
    deliver();
    // The last volume set above remains; a channel that is gone must not reset the media side to a
    // default.
    EXPECT_EQ(channelValue(bass, "Volume")->value(), 0.5);
}

// Undo and redo rebuild the media tracks: the track adapters follow the
// ones the project holds now, so later takes and mixer edits still arrive.
// What the undo took back stays taken back.
TEST_F(MediaProjectAdapterTest, HostEditsReachTheMediaTracksAnUndoRestored)
{
    m_adapter->refreshFromHost();
    addEvent("Take 1", clip(file("take1.wav")), 1.0, 3.0);
    deliver();
    ASSERT_EQ(mediaTrackOf(m_bassHost)->clips().size(), 1);

    struct Row
    {
        const char* step;
        std::function<void()> act;
        int clips;
    };
    // The single clip disappears, returns and disappears again. The test goes on from the last
    // undo, with Take 1 still in the host but no longer in the project.
    const Row rows[] = {
        {"undo", [&] { m_media->undo(); }, 0},
        {"redo", [&] { m_media->redo(); }, 1},
        {"undo again", [&] { m_media->undo(); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        row.act();
        // Looked up again in each round, since the step has replaced the track object.
        ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
        ASSERT_NE(bass, nullptr);
        EXPECT_EQ(bass->clips().size(), row.clips);
        // Finding the track by id isn't enough: an adapter still holding the old object would
        // write later host edits into a track the project no longer has.
        EXPECT_EQ(m_adapter->trackAdapter(mirrorOf(m_bassHost))->mediaTrack(), bass);
    }

    addEvent("Take 2", clip(file("take2.wav")), 4.0, 6.0);
    setParameter(m_bassHost, "mute", 1.0);
    deliver();
    ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
    // The delivery reads a host that holds both takes. One clip means that Take 2 was added and
    // Take 1 was not brought back.
    ASSERT_EQ(bass->clips().size(), 1) << "the undone take stays undone";
    EXPECT_EQ(bass->clips().first()->time(), 4.0);
    EXPECT_TRUE(bass->clips().first()->mediaFile().endsWith("take2.wav"));
    EXPECT_EQ(channelValue(bass, "Mute")->value(), 1.0);
    // The undo index points at the current entry, so the new take must be the latest step after
    // the undone one.
    EXPECT_EQ(m_media->undoPointNames().value(m_media->undoIndex()), "Added MIDI Clip");

    // An undo that drops a track the host still has: the media track is
    // made anew before the undo returns, and a new adapter takes the host's
    // media in, then follows the host's next edits.
    SimHost::SimTrack* seq = add("midi", "Seq");
    deliver();
    m_host->addPart(arrangement()->contextOf(seq), "Riff", 0.5, 1.5);
    mirrorOf(seq)->updateFromHost();
    deliver();
    ASSERT_NE(mediaTrackOf(seq), nullptr);
    ASSERT_EQ(mediaTrackOf(seq)->clips().size(), 1);
    // Kept to show later that the new adapter replaces the old one instead of joining it.
    const int adapters = m_adapter->trackAdapterCount();
    // Back step by step until the step that takes the track away, which
    // then records its making anew.
    int before = 0;
    // A plain undo lowers the index and the loop goes on. The step that drops the track records
    // two new entries, so the index ends no lower than before. With before at 5, the undo goes to
    // 4, the new names take 5 and 6, and the loop stops.
    do {
        before = m_media->undoIndex();
        m_media->undo();
        ASSERT_NE(mediaTrackOf(seq), nullptr) << "no step leaves the project without it";
    } while (m_media->undoIndex() < before && m_media->undoIndex() > 0);
    // The loop also ends at index 0; this tells that case from the one the test is after.
    ASSERT_GE(m_media->undoIndex(), before) << "the step that took the track away was reached";
    ZuMediaTrack* again = mediaTrackOf(seq);
    EXPECT_EQ(m_adapter->trackAdapter(mirrorOf(seq))->mediaTrack(), again);
    EXPECT_EQ(m_adapter->trackAdapterCount(), adapters);
    EXPECT_EQ(again->nodeName(), QStringLiteral("Seq"));
    ASSERT_EQ(again->clips().size(), 1) << "the host's part taken in again";
    // The time 0.5 is the host part's, so the clip was read from the host again.
    EXPECT_EQ(again->clips().first()->time(), 0.5);
    // The two names stand where the undone step was, from index before on, the same pair that any
    // new track produces.
    EXPECT_EQ(m_media->undoPointNames().mid(before, 2), (QStringList{"Add Track", "Attributes changed"}));
    m_host->addPart(arrangement()->contextOf(seq), "Fill", 2.0, 1.0);
    mirrorOf(seq)->updateFromHost();
    deliver();
    // The second part proves that the new adapter listens: it is added after the rebuild and must
    // join the one taken in again.
    EXPECT_EQ(mediaTrackOf(seq)->clips().size(), 2);
}

TEST_F(MediaProjectAdapterTest, CollaboratorsTracksKeepEverythingAndFoldersFollowNothing)
{
    // Switched off while Bob's track is put in place; otherwise the new host track would first get
    // a media track in Ann's folder under the same id.
    m_adapter->setEnabled(false);
    SimHost::SimTrack* drums = add("audio", "Drums");
    SimHost::SimTrack* group = add("folder", "Group");
    deliver();
    // Bob's track for the host track, as a download leaves it.
    ZuMediaTrack* bob = m_media->findMemberFolder("bob", 2)->createSubTrack(
        ZuMediaTrack::kAudio, nullptr, static_cast<quint64>(mirrorOf(drums)->uniqueId()));
    // The name and colour differ from the ones the host will send, so any overwriting would show.
    bob->setName("Bob's drums");
    bob->setColor(QColor(1, 2, 3));
    m_adapter->setEnabled(true);
    m_adapter->refreshFromHost();
    // The refresh must take the existing track with the matching id instead of making a second one
    // for Ann.
    ASSERT_EQ(mediaTrackOf(drums), bob);
    const QColor bobColor = bob->color();

    Plugin reverb("Reverb");
    // From here on the host changes name, colour, volume, an insert and an event of a track that
    // belongs to Bob. None of it may leave an undo point or a trace.
    const int mark = undoMark();
    m_host->rename(drums, "Mine now");
    m_host->recolour(drums, arrangement()->contextOf(drums)->unknown(), 0xFF102030);
    setParameter(drums, "volume", 0.75);
    mirrorOf(drums)->pluginInsertLoaded(&reverb, 1);
    m_host->addEvent(arrangement()->contextOf(drums), "Fill", clip(file("fill.wav")), 0.0, 1.0);
    deliver();
    // The change is offered by each route: the delivery above, a reading of the single track and a
    // full refresh. Ownership has to be respected in all of them.
    mirrorOf(drums)->updateFromHost();
    m_adapter->refreshFromHost();
    EXPECT_EQ(undoSince(mark), QStringList());
    EXPECT_EQ(bob->nodeName(), "Bob's drums");
    EXPECT_EQ(bob->color(), bobColor);
    EXPECT_NE(channelValue(bob, "Volume")->value(), 0.75);
    EXPECT_EQ(bob->audioTrackChannel()->insertRack()->findPlugin(1), nullptr);
    EXPECT_TRUE(bob->clips().isEmpty());

    // A folder's adapter listens to nothing.
    ZuMox3HostMediaTrackAdapter* folderAdapter = m_adapter->trackAdapter(mirrorOf(group));
    // The folder does get an adapter, so that it is known by its mirror, but the adapter is
    // neither among the track's listeners nor watching media.
    ASSERT_NE(folderAdapter, nullptr);
    EXPECT_FALSE(mirrorOf(group)->trackListeners().contains(folderAdapter));
    EXPECT_TRUE(folderAdapter->watchedMedia().isEmpty());
}

// The clip of host media is the track's clip with its media id, whatever
// the other fields of the id record say.
TEST_F(MediaProjectAdapterTest, HostMediaFindsItsClipByMediaIdWithinTheTrack)
{
    m_adapter->refreshFromHost();
    ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
    SimHost::SimEvent* event = addEvent("Take", clip(file("take.wav")), 1.0, 3.0);
    ASSERT_EQ(bass->clips().size(), 1);
    ZuMediaClip* made = bass->clips().first();
    // Two other fields of the record are changed on purpose while the media id stays. A comparison
    // of the whole record would no longer find this clip.
    made->mediaIds().projectID = 999; // as downloaded into another project id
    made->mediaIds().channelID = 7;

    // Read again: the same clip, no second one.
    m_adapter->clearTrackAdapters(nullptr);
    m_adapter->refreshFromHost();
    ASSERT_EQ(bass->clips().size(), 1);

    const int mark = undoMark();
    m_host->removeEvent(m_context, event);
    update();
    // The removal goes through an adapter that never made the clip itself, and it still has to hit
    // the right one.
    EXPECT_TRUE(bass->clips().isEmpty());
    EXPECT_EQ(undoSince(mark), QStringList{"Removed Clip"});
}

TEST_F(MediaProjectAdapterTest, MediaFilesGoOnlyIntoTheProjectsFolders)
{
    SimHost::SimTrack* seq = add("midi", "Seq");
    m_mirror->rebuildTracks();
    m_adapter->refreshFromHost();
    addEvent("Take", clip(file("take.wav")), 1.0, 3.0);
    m_host->addPart(arrangement()->contextOf(seq), "Riff", 0.0, 1.0);
    mirrorOf(seq)->updateFromHost();
    deliver();
    // The part's path is a bare file name, so it can be joined to the folder directly; it is read
    // from the mirror because the full name isn't known beforehand.
    const QString partFile = mirrorOf(seq)->media().first()->filePath();
    const QString audio = m_media->mediaFilePath(1, "ann") + "/take.wav";
    const QString midi = m_media->mediaFilePath(2, "ann") + "/" + partFile;
    // A file that can't be opened reads as "missing", so an absent file fails a comparison with
    // its expected contents instead of passing as empty.
    auto contents = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("missing");
    };
    // An assertion in a lambda returns from the lambda alone; the test itself continues after a
    // failed write.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };

    struct Row
    {
        int kind;
        QStringList undo;
    };
    // The kind is matched as a whole, not bit by bit: 96 contains 64 and still collects nothing.
    // It comes first, while no file has been collected, so its empty list can't be explained by
    // files already there.
    const Row rows[] = {{96, {}}, {64, {"Audio File created"}}, {128, {"MIDI File created"}}, {32, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const int mark = undoMark();
        m_adapter->collectMediaFiles(row.kind);
        EXPECT_EQ(undoSince(mark), row.undo);
    }
    EXPECT_EQ(contents(audio), "RIFF");
    EXPECT_NE(contents(midi), "missing");

    // Audio is never overwritten; MIDI is written anew.
    write(audio, "kept");
    write(midi, "stale");
    int mark = undoMark();
    m_adapter->collectMediaFiles(64);
    m_adapter->collectMediaFiles(128);
    // Only the MIDI step leaves a name. An audio file that is already there is passed over, so its
    // step records nothing.
    EXPECT_EQ(undoSince(mark), QStringList{"MIDI File created"});
    EXPECT_EQ(contents(audio), "kept");
    EXPECT_NE(contents(midi), "stale");

    // A file that links out of the folder is neither deleted nor written.
    const QString outside = m_dir.filePath("outside.mid");
    write(outside, "theirs");
    // The regular file is replaced by a link of the same name, so the collection meets exactly the
    // path it would write to, now leading out of the folder.
    ASSERT_TRUE(QFile::remove(midi));
    ASSERT_TRUE(QFile::link(outside, midi));
    mark = undoMark();
    m_adapter->collectMediaFiles(128);
    EXPECT_EQ(undoSince(mark), QStringList());
    // Writing through the link would have changed this file, and the empty undo list above shows
    // that the skipped part isn't recorded as created.
    EXPECT_EQ(contents(outside), "theirs");
}

TEST(MediaFileTarget, NamesAreOnePartInsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("audio");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A link with a plain name that leads to the parent folder. Checking the text of a name for
    // separators alone would accept it, so the target has to be looked at too.
    ASSERT_TRUE(QFile::link(dir.path(), folder + "/up"));
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // Only the first name is accepted. The others are empty, name a folder, contain a slash or
    // backslash, are absolute, or are the link made above.
    const Case cases[] = {
        {"take1.wav", true}, {"", false},        {".", false},         {"..", false},     {"../x.wav", false},
        {"a/b.wav", false},  {"/etc/x", false},  {"a\\b.wav", false}, {"up", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = ZuMox3HostMediaProjectAdapter::mediaFileTarget(folder, QString::fromUtf8(c.name));
        // An empty string is the refusal, so callers have to check for it before using the path.
        EXPECT_EQ(target.isEmpty(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(target, folder + "/" + c.name);
        }
    }
    // Without a folder even a good name is refused; simply joining the two would give a path at
    // the root, "/take1.wav".
    EXPECT_TRUE(ZuMox3HostMediaProjectAdapter::mediaFileTarget(QString(), "take1.wav").isEmpty());
}

TEST_F(MediaProjectAdapterTest, AnAdapterSwitchedOffHearsNothingAndMovesKeepTheMediaTrack)
{
    Plugin reverb("Reverb");
    m_adapter->refreshFromHost();
    ZuMediaTrack* bass = mediaTrackOf(m_bassHost);
    mirrorOf(m_bassHost)->pluginInsertLoaded(&reverb, 2);
    // Track, channel and insert are remembered here because the move at the end must keep these
    // very objects, not equal copies.
    ZuAudioTrackChannel* channel = bass->audioTrackChannel();

    // Switched off while another project is written into the host.
    m_adapter->setEnabled(false);
    // A second project, independent of the adapter's own, with one track under the id 4242. The
    // writer below puts it into the host through the same mirror the adapter follows.
    auto* other = new ZuMediaProject();
    other->createTrack(ZuMediaTrack::kAudio, nullptr, 4242)->setName("From the cloud");
    auto* writer = new ZuMox3HostProjectAdapter(nullptr, m_mirror);
    int mark = undoMark();
    writer->applyMediaProject(other, QString());
    deliver();
    QStringList hostNames;
    for (IZuHostTrack* track : m_mirror->allTracks(IZuHostProject::kAllTracks))
        hostNames << track->name();
    // Shows that the track did arrive in the host; otherwise the missing undo points would prove
    // nothing about the switched-off adapter.
    EXPECT_TRUE(hostNames.contains("From the cloud"));
    EXPECT_EQ(undoSince(mark), QStringList());
    // Still only the bass: the foreign track was not taken into this project.
    EXPECT_EQ(m_media->allTracks(ZuMediaTrack::kAudio).size(), 1);
    writer->release();
    other->release();
    m_adapter->setEnabled(true);

    // Into a folder: the same media track, channel and insert.
    SimHost::SimTrack* group = add("folder", "Group");
    deliver();
    // Marked after the new folder has been delivered, so only the move is judged.
    mark = undoMark();
    m_host->moveTrack(arrangement(), m_bassHost, group);
    deliver();
    // Other undo points are allowed for a move, but it must not be treated as a removal followed
    // by a new track, which would lose the insert.
    EXPECT_FALSE(undoSince(mark).contains("Remove Track"));
    EXPECT_EQ(mediaTrackOf(m_bassHost), bass);
    EXPECT_EQ(bass->audioTrackChannel(), channel);
    ASSERT_NE(channel->insertRack()->findPlugin(2), nullptr);
    EXPECT_EQ(channel->insertRack()->findPlugin(2)->pluginName(), "MOX3: Reverb");
    EXPECT_NE(m_adapter->trackAdapter(mirrorOf(m_bassHost)), nullptr);
}

TEST(RootMadeAdapter, FollowsTheActiveProjectAndLetsGoWhenItCloses)
{
    // No fixture here, as the test checks how the root object makes adapters, from before any
    // project exists until after the host is disconnected.
    auto host = std::make_unique<SimHost::SimHost>();
    auto* root = new ZuMox3HostAccess(nullptr);
    EXPECT_EQ(root->createProjectAdapter(), nullptr) << "no host project yet";
    SimHost::SimProject* song = host->projectManager()->open("song");
    root->connectHost(static_cast<Tarvik::IHostServices*>(host->context()));
    host->addTrack(song->arrangement(), "audio", "Bass");

    auto* adapter = dynamic_cast<ZuMox3HostMediaProjectAdapter*>(root->createMediaProjectAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->ZuObject::name(), "ZuHostMediaProjectAdapter");
    EXPECT_EQ(adapter->validator(), nullptr);
    // The adapter must work on the root's own mirror of the active project, not on a second one.
    EXPECT_EQ(adapter->hostProject(), root->activeProject());
    adapter->refreshFromHost();
    EXPECT_EQ(adapter->trackAdapterCount(), 1);
    EXPECT_EQ(adapter->project()->allTracks(ZuMediaTrack::kAudio).size(), 1);
    ZuHostProjectAdapter* writer = root->createProjectAdapter();
    EXPECT_NE(dynamic_cast<ZuMox3HostProjectAdapter*>(writer), nullptr);
    // The caller owns the adapters the root creates and has to release each of them.
    writer->release();

    // The host closes the project under the live adapter.
    host->projectManager()->close(song);
    // The adapter outlives its host project. Closing must clear the pointer and the track adapters
    // at once, without a flush or refresh.
    EXPECT_EQ(adapter->hostProject(), nullptr);
    EXPECT_EQ(adapter->trackAdapterCount(), 0);
    adapter->refreshFromHost(); // nothing left to read
    adapter->ZuObject::release();

    // Disconnecting frees the mirrors: their tasks are let go first.
    host->projectManager()->open("late");
    // A second adapter, to cover the other way of losing the project: the host keeps it open and
    // the root is disconnected instead.
    auto* late = dynamic_cast<ZuMox3HostMediaProjectAdapter*>(root->createMediaProjectAdapter());
    ASSERT_NE(late->hostProject(), nullptr);
    root->disconnectHost();
    EXPECT_EQ(late->hostProject(), nullptr);
    late->ZuObject::release();
    // Whatever the host still has open is closed before the final check, as disconnecting the root
    // does not stand in for closing a project.
    for (SimHost::SimProject* project : host->projectManager()->projects())
        host->projectManager()->close(project);
    root->release();
    // Asked last, after both adapters and the root are released, so that anything they still held
    // in the host would be listed.
    EXPECT_EQ(host->checkClean(), QStringList());
}

} // namespace
