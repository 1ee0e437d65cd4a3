// A media project written into the host project: host tracks, placed
// clips, locks and folders, each change one named host edit.
#include "hostmediafixture.h"

#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "framework/qguivalue.h"
#include "host/media/izuhostmedia.h"
#include "host/access/izuhostvalue.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/media/zumox3hostmediatrackadapter.h"
#include "host/media/zumox3hostprojectadapter.h"
#include "host/project/zumox3hosttrack.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "simhost/simchannel.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectedit.h"
#include "simhost/simtrack.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

constexpr quint64 kBobId = (quint64(1) << 31) + 5; // beyond 32 bits signed

// Holds the two sides of an apply: m_cloud, a media project owned by ann with bob as a member, and
// the host project behind m_mirror. Tests change m_cloud, call apply() and compare the host's
// edits and tracks.
class ProjectAdapterTest : public HostMediaFixture
{
protected:
    void SetUp() override
    {
        HostMediaFixture::SetUp();
        m_project->setFolder(m_dir.filePath("host"));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("host/Audio")));
        // Only take1.wav is put in the host's audio folder; other takes named by the tests are
        // absent there, which is how a clip without its file is covered.
        QFile present(m_dir.filePath("host/Audio/take1.wav"));
        ASSERT_TRUE(present.open(QIODevice::WriteOnly));
        present.write("RIFF");
        present.close();

        m_cloud = new ZuMediaProject();
        m_cloud->setProjectFolder(m_dir.filePath("cloud"));
        m_cloud->setOwner("ann", 1);
        // The current user is the owner too, so ann's tracks count as the user's own and bob's as
        // a collaborator's.
        m_cloud->setCurrentUser("ann", 1);
        m_cloud->setProjectId(77);
        ASSERT_TRUE(m_cloud->addMemberFolder("bob", kBobId));
        // New tracks offer instruments or two insert slots to choose from.
        m_project->onNewTrack([](SimHost::SimTrack* track) {
            // The choices have to exist as soon as a track does, because the adapter picks
            // instrument and inserts while it applies the project. Hence a callback rather than a
            // step after apply().
            if (track->type() == "instrument")
                track->mixerChannel()->addSlot({"No MOX Instrument", "Grand", "Strings"});
            if (track->type() != "audio")
                return;
            for (const QByteArray& slot : {QByteArray("inserts:slot1:effectType"), QByteArray("inserts:slot2:effectType")})
                track->mixerChannel()->addParameter(slot)->setChoices({"None", "Reverb", "No Fx"});
        });
        m_adapter = new ZuMox3HostProjectAdapter(nullptr, m_mirror);
    }

    // Applies the project; the host's inserts reach the mirror.
    void apply()
    {
        m_adapter->applyMediaProject(m_cloud, QString());
        m_host->flush();
        // The mirror tracks read the host again after the first flush, and the second flush lets
        // the host finish what these updates may have started, before a test looks at the result.
        for (IZuHostTrack* track : m_mirror->allTracks(IZuHostProject::kAllTracks))
            track->updateFromHost();
        m_host->flush();
    }

    void TearDown() override
    {
        // The adapter works on both m_cloud and the mirror, so it is released before either of
        // them goes.
        m_adapter->release();
        m_cloud->release();
        HostMediaFixture::TearDown();
    }

    // A track below a member's folder with a host id.
    ZuMediaTrack* addTrack(const char* member, quint64 memberId, int kind, const QString& name, quint64 id)
    {
        ZuMediaTrack* folder = m_cloud->findMemberFolder(member, memberId);
        ZuMediaTrack* track = folder->createSubTrack(kind, nullptr, id);
        track->setName(name);
        return track;
    }
    static ZuMediaClip* addClip(ZuMediaTrack* track, const QString& file, quint64 mediaId, double time)
    {
        auto* clip = new ZuMediaClip(1);
        clip->setMediaFile(file);
        clip->mediaIds().mediaID = mediaId;
        clip->setTime(time);
        // With this length the clips placed at 1, 4 and 8 do not overlap.
        clip->setDuration(2.0);
        track->addClip(clip);
        return clip;
    }
    // "kind name" of each host edit since the mark.
    QStringList editsSince(int mark) const
    {
        QStringList list;
        const auto edits = m_host->projectEdit()->edits();
        // The mark is the number of edits before the action. With 11 edits logged at the mark and
        // 3 more since, the loop takes indexes 11 to 13; with none since, the list is empty.
        for (int i = mark; i < edits.size(); ++i)
            list << QStringLiteral("%1 %2").arg(edits[i].kind).arg(edits[i].name);
        return list;
    }
    int editMark() const { return m_host->projectEdit()->edits().size(); }
    IZuHostTrack* hostTrack(quint64 id) const
    {
        for (IZuHostTrack* track : m_mirror->allTracks(IZuHostProject::kAllTracks)) {
            // The host side keeps ids signed, the media side unsigned; the cast compares them as
            // the same 64 bits. An unknown id gives null, which the tests use to show that a track
            // was not made.
            if (static_cast<quint64>(track->uniqueId()) == id)
                return track;
        }
        return nullptr;
    }
    SimHost::SimTrack* simTrack(quint64 id) const
    {
        // A null from hostTrack passes through the cast as null, so an unknown id gives null here
        // too.
        auto* mirror = dynamic_cast<ZuMox3HostTrack*>(hostTrack(id));
        return mirror ? dynamic_cast<SimHost::SimTrack*>(mirror->hostTrack()) : nullptr;
    }

    // The value chosen in an insert slot of a host track.
    double insertChoice(quint64 id, int slot) const
    {
        // Slots count from 1 in the host's parameter names but from 0 in the insert rack: slot 2
        // here is obtainPlugin(1) there. The value is the index of the choice, so "Reverb" in
        // {"None", "Reverb", "No Fx"} reads 1.0.
        const QByteArray key = QStringLiteral("inserts:slot%1:effectType").arg(slot).toUtf8();
        return simTrack(id)->mixerChannel()->parameterNode(key)->realValue();
    }

    ZuMediaProject* m_cloud = nullptr;
    ZuMox3HostProjectAdapter* m_adapter = nullptr;
};

// Applies one project of own, collaborator's, hidden and id-less tracks, checks the edits and the
// tracks they leave, then applies it again unchanged, with a moved clip and with an added one. The
// later parts build on the host state left by the earlier ones.
TEST_F(ProjectAdapterTest, MediaTracksBecomeNamedHostEdits)
{
    ZuMediaTrack* vox = addTrack("ann", 1, ZuMediaTrack::kAudio, "Vox", 1001);
    addClip(vox, "audio/take1.wav", 5001, 1.0);
    addClip(vox, "audio/take2.wav", 5002, 4.0); // not downloaded yet
    vox->audioTrackChannel()->valueByName("Volume")->setValue(0.5);
    // "No Fx" is among the slot's choices, so the 0.0 expected below shows that the name was
    // passed over and not merely missing from the list.
    vox->audioTrackChannel()->insertRack()->obtainPlugin(0)->setPluginName("No Fx");
    vox->audioTrackChannel()->insertRack()->obtainPlugin(1)->setPluginName("MOX3: Reverb");
    addTrack("ann", 1, ZuMediaTrack::kMidi, "Seq", 1002);
    ZuMediaTrack* synth = addTrack("ann", 1, ZuMediaTrack::kInstrument, "Synth", 1003);
    synth->instrumentTrackChannel()->setInstrumentPluginName("MOX3: Strings");
    ZuMediaTrack* piano = addTrack("ann", 1, ZuMediaTrack::kInstrument, "Piano", 1004);
    // "Grand" is offered by the host as well; without the "MOX3: " prefix it is still not chosen.
    piano->instrumentTrackChannel()->setInstrumentPluginName("Grand");
    // Without a media id a track cannot be found again in the host, and none is made for it.
    addTrack("ann", 1, ZuMediaTrack::kAudio, "No id", 0)->mediaIds().mediaID = 0;
    const int kinds[] = {ZuMediaTrack::kAudio, ZuMediaTrack::kMidi, ZuMediaTrack::kInstrument};
    for (int i = 0; i < 3; ++i)
        addTrack("bob", kBobId, kinds[i], QStringLiteral("Bob %1").arg(i), 2001 + i)->setVisible(true);
    addTrack("bob", kBobId, ZuMediaTrack::kAudio, "Hidden", 2009)->setVisible(false);
    ZuMediaTrack* bobFolder = m_cloud->findMemberFolder("bob", kBobId);

    int mark = editMark();
    apply();
    // Eight tracks are added: four for ann, then bob's folder and his three tracks. The folder's
    // edit also reads "Added Audio Track", which is why two of these follow each other. Each of
    // bob's tracks is then moved into the folder, under the same edit name whatever its kind.
    EXPECT_EQ(editsSince(mark),
              (QStringList{"0 Added Audio Track", "0 Added MIDI Track", "0 Added Instrument Track",
                           "0 Added Instrument Track", "0 Added Audio Track", "0 Added Audio Track",
                           "0 Moved Audio Track to Folder", "0 Added MIDI Track", "0 Moved Audio Track to Folder",
                           "0 Added Instrument Track", "0 Moved Audio Track to Folder"}));
    EXPECT_EQ(m_mirror->projectSession(), 77u);

    struct Expected
    {
        quint64 id;
        int kind;
        bool locked;
    };
    // The test chose no id for bob's folder, so it is read from the folder, after the apply.
    const std::vector<Expected> made = {
        {1001, IZuHostProject::kAudioTrack, false},      {1002, IZuHostProject::kMidiTrack, false},
        {1003, IZuHostProject::kInstrumentTrack, false}, {1004, IZuHostProject::kInstrumentTrack, false},
        {2001, IZuHostProject::kAudioTrack, true},       {2002, IZuHostProject::kMidiTrack, true},
        {2003, IZuHostProject::kInstrumentTrack, true},  {bobFolder->mediaIds().mediaID, IZuHostProject::kFolderTrack, true},
    };
    for (const Expected& track : made) {
        SCOPED_TRACE(track.id);
        ASSERT_NE(hostTrack(track.id), nullptr);
        EXPECT_EQ(hostTrack(track.id)->kind(), track.kind);
        EXPECT_EQ(simTrack(track.id)->switchState("lock"), track.locked);
        EXPECT_EQ(simTrack(track.id)->switchState("permanentLock"), track.locked);
    }
    EXPECT_EQ(hostTrack(2009), nullptr) << "a hidden collaborator's track";
    // The eight tracks in made and the fixture's Bass give 9, so neither "No id" nor "Hidden" left
    // a track behind under some other id.
    EXPECT_EQ(m_mirror->allTracks(IZuHostProject::kAllTracks).size(), made.size() + 1) << "Bass and the new ones";

    // Clips from the file name in the host's audio folder, present or not.
    QStringList placed;
    for (IZuHostMedia* media : hostTrack(1001)->media())
        placed << QStringLiteral("%1 %2 %3").arg(media->mediaId()).arg(QFileInfo(media->filePath()).fileName()).arg(media->startTime());
    EXPECT_EQ(placed, (QStringList{"5001 take1.wav 1", "5002 take2.wav 4"}));
    EXPECT_FLOAT_EQ(hostTrack(1001)->findValue("volume")->floatValue(), 0.5f);
    EXPECT_EQ(insertChoice(1001, 1), 0.0) << "\"No Fx\" is no plug-in";
    EXPECT_EQ(insertChoice(1001, 2), 1.0);
    EXPECT_EQ(hostTrack(1003)->instrumentName(), "Strings");
    EXPECT_EQ(hostTrack(1004)->instrumentName(), QString()) << "no \"MOX3: \" name";

    // Applying again: nothing new but the moves; a changed clip is updated.
    mark = editMark();
    apply();
    // The moves of bob's three tracks are repeated on an unchanged project, so later checks look
    // only at the first edit, which comes ahead of them.
    EXPECT_EQ(editsSince(mark), (QStringList{"0 Moved Audio Track to Folder", "0 Moved Audio Track to Folder",
                                              "0 Moved Audio Track to Folder"}));
    EXPECT_EQ(hostTrack(1001)->media().size(), 2);
    vox->clips().first()->setTime(1.5);
    mark = editMark();
    apply();
    EXPECT_EQ(editsSince(mark).first(), "1 Updated clip");
    EXPECT_EQ(hostTrack(1001)->media().first()->startTime(), 1.5);
    addClip(vox, "audio/take3.wav", 5003, 8.0);
    mark = editMark();
    apply();
    EXPECT_EQ(editsSince(mark).first(), "1 Added Meidia Clip");
    EXPECT_EQ(hostTrack(1001)->media().size(), 3);

    // The collaborator's folder keeps the owner; read back whole.
    std::int64_t ownerId = 0;
    // The owner's id needs more than a signed 32-bit number: 2147483653 cut to 32 bits would come
    // back as -2147483643.
    EXPECT_TRUE(hostTrack(bobFolder->mediaIds().mediaID)->int64Attribute("IZuHostTrack", "ownerid", ownerId));
    EXPECT_EQ(static_cast<quint64>(ownerId), kBobId);
    // A second adapter builds a fresh media project from the host alone, so owner id and name
    // found there can only have come from what the first one stored in the host.
    auto* mirrorAdapter = new ZuMox3HostMediaProjectAdapter(nullptr, nullptr, m_mirror, nullptr);
    mirrorAdapter->refreshFromHost();
    ZuMediaTrack* bobAgain = nullptr;
    for (ZuMediaTrack* track : mirrorAdapter->project()->allTracks(ZuMediaTrack::kFolder)) {
        if (track->mediaIds().mediaID == bobFolder->mediaIds().mediaID)
            bobAgain = track;
    }
    ASSERT_NE(bobAgain, nullptr);
    EXPECT_EQ(bobAgain->ownerId(), kBobId);
    EXPECT_EQ(bobAgain->owner(), "bob");
    mirrorAdapter->ZuObject::release();
}

// The clip stays at 1.0 while the host's time is set slightly off. At four decimals 1.00004 is
// still 1.0000 and nothing is written; 1.0002 differs and is carried over, in both directions.
TEST_F(ProjectAdapterTest, TimesCompareAtFourDecimalsAsSingleFloats)
{
    ZuMediaTrack* vox = addTrack("ann", 1, ZuMediaTrack::kAudio, "Vox", 1001);
    ZuMediaClip* clip = addClip(vox, "audio/take1.wav", 5001, 1.0);
    apply();
    IZuHostMedia* media = hostTrack(1001)->media().first();
    struct Case
    {
        double host;
        bool differs;
    };
    const Case cases[] = {{1.00004, false}, {1.0002, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Media to host.
        media->setStartTime(c.host);
        int mark = editMark();
        apply();
        EXPECT_EQ(editsSince(mark).contains("1 Updated clip"), c.differs);
        // Host to media: the clip takes the value as read back.
        media->setStartTime(c.host);
        clip->setTime(1.0);
        ZuMox3HostMediaTrackAdapter::syncClipTimes(media, clip);
        // The host's time comes back as a single float, so the clip holds 1.0002f widened to
        // double, which is not equal to the double 1.0002.
        EXPECT_EQ(clip->time(), c.differs ? static_cast<double>(1.0002f) : 1.0);
        // The next case starts from 1.0 again; a differing case has just changed the clip.
        clip->setTime(1.0);
    }
}

} // namespace
