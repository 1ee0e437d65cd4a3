// Track mirrors against tracks of the simulated host: the values that
// follow the mixer channel, identity, insert and instrument choices,
// locks, colours, names and media.

#include "stubtrack.h"
#include "trackfixture.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihosttrackswitch.h"
#include "host/access/izuhostvalue.h"
#include "host/access/zumox3hostcolor.h"
#include "host/project/zumox3hostfoldertrack.h"
#include "host/project/zumox3hostmiditrack.h"
#include "simhost/simchannel.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simevent.h"
#include "simhost/simtrack.h"

namespace {

// Adds the host side to the common fixture: tracks are made in the simulated host first, and the
// tests then look at the mirrors a rebuild produces for them.
class HostTrackTest : public TrackFixture
{
protected:
    // A track of the type, mirrored.
    ZuMox3HostTrack* mirrored(const QByteArray& type, const QString& title, SimHost::SimTrack** hostTrack = nullptr)
    {
        SimHost::SimTrack* track = add(type, title);
        if (hostTrack)
            *hostTrack = track;
        // Must follow add(): the rebuild reads the host's tracks and makes the mirror, which
        // mirrorOf() can then find. The result is null when the type gets no mirror, so callers
        // check it.
        m_mirror->rebuildTracks();
        return mirrorOf(track);
    }
    SimHost::SimNode* parameter(SimHost::SimTrack* track, const QByteArray& name) const
    {
        return track->mixerChannel()->parameterNode(name);
    }
    // The track context the mirror was given.
    Tarvik::FUnknown* context(SimHost::SimTrack* track) const { return arrangement()->contextOf(track)->unknown(); }
};

// The values are bound during the rebuild inside mirrored(). A later update has to find that
// binding and reuse it, so a value pointer stays good over updates while the channel lives.
TEST_F(HostTrackTest, ValuesFollowTheChannelAndAreBoundOnce)
{
    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    ASSERT_NE(track, nullptr);
    for (const char* name : {"name", "volume", "record", "solo", "mute"})
        EXPECT_NE(track->findValue(name), nullptr) << name;
    EXPECT_EQ(track->findValue("output"), nullptr);
    IZuHostValue* volume = track->findValue("volume");

    // hostCalls() looks at what was logged after the mark, which leaves out the lookups of the
    // first binding.
    const int mark = m_host->log().mark();
    track->updateFromHost();
    EXPECT_TRUE(hostCalls(mark, "findParameter").isEmpty()) << "bound already";
    EXPECT_TRUE(hostCalls(mark, "registerDependent").isEmpty());
    EXPECT_EQ(track->findValue("volume"), volume);

    // A parameter set in the host reaches the value.
    m_host->setParameter(parameter(host, "volume"), 0.25);
    // Lets the host's pending notifications through before the value is read.
    m_host->flush();
    EXPECT_EQ(volume->value(), 0.25);
}

TEST_F(HostTrackTest, AChannelWithoutSomeParametersStillGivesTheSwitches)
{
    SimHost::SimTrack* host = add("audio", "Bass");
    // Both parameters go before the rebuild, since that is when values are bound. "volume" then
    // has no value, while "record" still gets one that reads 0.0 with no "recordEnable" behind it.
    host->mixerChannel()->removeParameter("volume");
    host->mixerChannel()->removeParameter("recordEnable");
    m_mirror->rebuildTracks();
    ZuMox3HostTrack* track = mirrorOf(host);
    EXPECT_NE(track->findValue("name"), nullptr);
    EXPECT_EQ(track->findValue("volume"), nullptr) << "the base binds only what the channel has";
    ASSERT_NE(track->findValue("record"), nullptr) << "the switches are made anyway";
    EXPECT_EQ(track->findValue("record")->value(), 0.0);
}

// Deleting the channel drops the values at once and tells the listener. An update with no channel
// stays silent, and the first update after renewChannel() binds again and tells the listener a
// second time.
TEST_F(HostTrackTest, ADeletedChannelUnbindsUntilTheNextUpdate)
{
    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    TrackRecorder listener;
    track->addTrackListener(&listener);
    m_host->deleteChannel(host);
    for (const char* name : {"name", "volume", "record"})
        EXPECT_EQ(track->findValue(name), nullptr) << name;
    EXPECT_EQ(listener.log, QStringList{"valuesChanged"});
    track->updateFromHost();
    EXPECT_EQ(track->findValue("name"), nullptr) << "no channel to bind";

    host->renewChannel();
    track->updateFromHost();
    EXPECT_NE(track->findValue("name"), nullptr);
    EXPECT_NE(track->findValue("mute"), nullptr);
    // A further update with nothing new adds no entry, so the log ends with two: one for the
    // unbinding and one for the rebinding.
    track->updateFromHost();
    EXPECT_EQ(listener.log, (QStringList{"valuesChanged", "valuesChanged"})) << "told once per change";
    track->removeTrackListener(&listener);
}

TEST_F(HostTrackTest, InsertEffectsAreChosenByTheirText)
{
    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    // The slot's parameter is added after the mirror was made, with no update in between, so
    // setInsertEffect() has to find it in the channel at the time of the call.
    SimHost::SimNode* slot3 = host->mixerChannel()->addParameter("inserts:slot3:effectType");
    // "Reverb" stands at index 1 and again at index 3, to show what happens when a text matches
    // twice.
    slot3->setChoices({"None", "Reverb", "Delay", "Reverb"});
    struct Row
    {
        const char* effect;
        int slot;
        QStringList sets;
    };
    // The first number in each expected set is the index of the choice. "Delay" matches index 2
    // and is set once; "Reverb" is set at 1 and then at 3, so the last match stays. Matching is
    // case-sensitive, and an unknown text or a slot without a parameter sets nothing.
    const Row rows[] = {
        {"Delay", 3, {"2 1 0"}},
        {"Reverb", 3, {"1 1 0", "3 1 0"}},
        {"reverb", 3, {}},
        {"Chorus", 3, {}},
        {"Delay", 4, {}},
    };
    for (const Row& row : rows) {
        const int mark = m_host->log().mark();
        track->setInsertEffect(row.effect, row.slot);
        QStringList sets;
        // Keeps the last three words of the logged call, which carry its arguments.
        for (const QString& call : hostCalls(mark, "IHostValue.setValue"))
            sets << call.section(QLatin1Char(' '), -3);
        EXPECT_EQ(sets, row.sets) << row.effect << row.slot;
    }
    // Index 3 comes from the second "Reverb" match; the three rows after it left the choice alone.
    EXPECT_EQ(slot3->choice(), 3);
}

TEST_F(HostTrackTest, OwnerNameIsKeptInTheHostTrackUnlessEmpty)
{
    SimHost::SimTrack* host = add("audio", "Bass");
    auto* services = static_cast<Tarvik::IHostServices*>(m_host->context());
    auto* list = hostService<Tarvik::IHostAttributeList>(services);
    Tarvik::attributeSetString16(list, "ownername", u"Zoë");
    // The section has to be in the host track before the rebuild, so that the new mirror finds the
    // name there. The list is the test's own and is released once stored.
    ZuMox3HostProjectNode::storeSection(host, "ZuMox3HostTrack", list);
    list->release();
    m_mirror->rebuildTracks();
    ZuMox3HostTrack* track = mirrorOf(host);
    EXPECT_EQ(track->ownerName(), QString::fromUtf8("Zoë"));

    int mark = m_host->log().mark();
    // An empty name changes what the mirror answers but writes nothing to the host.
    track->setOwnerName(QString());
    EXPECT_EQ(track->ownerName(), QString());
    EXPECT_TRUE(hostCalls(mark, "IHostAttributeList.set").isEmpty());
    EXPECT_TRUE(hostCalls(mark, "setAttribute").isEmpty());

    mark = m_host->log().mark();
    track->setOwnerName("Ann");
    EXPECT_EQ(hostCalls(mark, "IHostAttributeList.set"), QStringList{"host attributes IHostAttributeList.set ownername"});
    // Read back from the host track's section and not from the mirror's own copy, which shows that
    // the name was really stored.
    QString stored;
    EXPECT_TRUE(track->string16Attribute("ZuMox3HostTrack", "ownername", stored));
    EXPECT_EQ(stored, "Ann");
}

TEST_F(HostTrackTest, ListenersHearRenamesColoursAndPlugins)
{
    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    TrackRecorder listener;
    track->addTrackListener(&listener);
    // Adding the same listener twice must not double the entries below, and a null listener must
    // be ignored; otherwise the single "nameChanged" would appear twice or the call would fail.
    track->addTrackListener(&listener);
    track->addTrackListener(nullptr);

    m_host->rename(host, "Lead");
    m_host->flush();
    EXPECT_EQ(listener.log, QStringList{"nameChanged"});
    EXPECT_EQ(track->name(), "Lead");

    listener.log.clear();
    m_host->setParameter(parameter(host, "volume"), 0.5);
    m_host->flush();
    EXPECT_TRUE(listener.log.isEmpty()) << "another parameter";

    // The plugin pointer may be null here: what the listener logs is the slot number.
    track->pluginInsertLoaded(nullptr, 2);
    track->pluginInsertRemoved(nullptr, 2);
    EXPECT_EQ(listener.log, (QStringList{"pluginLoaded 2", "pluginRemoved 2"}));

    // A listener that leaves while told is not told again.
    listener.log.clear();
    // One removal is enough although the listener was added twice, because the second add had no
    // effect.
    track->removeTrackListener(&listener);
    track->pluginInsertLoaded(nullptr, 1);
    EXPECT_TRUE(listener.log.isEmpty());
}

TEST_F(HostTrackTest, ColoursTravelAsArgbAndReachTheListenersOnce)
{
    struct Row
    {
        QColor color;
        std::uint32_t host;
    };
    // Alpha is the top byte, followed by red, green and blue: (0x10, 0x20, 0x30) with alpha 0x80
    // gives 0x80102030. Opaque red gives 0xFFFF0000, and a fully transparent black gives 0. Each
    // row is checked in both directions.
    for (const Row& row : {Row{QColor(0x10, 0x20, 0x30, 0x80), 0x80102030u}, Row{QColor(255, 0, 0), 0xFFFF0000u},
                           Row{QColor(0, 0, 0, 0), 0u}}) {
        EXPECT_EQ(ZuMox3HostColor::toHost(row.color), row.host);
        EXPECT_EQ(ZuMox3HostColor::fromHost(row.host), row.color);
    }

    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    // Without a colour from the host the mirror answers with this fixed default instead of an
    // invalid colour.
    EXPECT_EQ(track->color(), QColor(143, 161, 179)) << "the host has no colour yet";
    TrackRecorder listener;
    track->addTrackListener(&listener);

    // Set while the host reports none: kept, and sent by the next refresh.
    int mark = m_host->log().mark();
    track->setColor(QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(hostCalls(mark, "setColor").isEmpty());
    // Once the host has a colour, the rebuild sends the one that was kept, so the black 0xFF000000
    // is replaced by 0xFF112233 and not taken over by the mirror. Setting and sending together
    // give one "colorChanged".
    host->setColorIn(context(host), 0xFF000000u);
    m_mirror->rebuildTracks();
    EXPECT_EQ(host->colorIn(context(host)), 0xFF112233u);
    EXPECT_EQ(track->color(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(listener.log, QStringList{"colorChanged"});

    // The user recolours in the host (change code 8): one call.
    listener.log.clear();
    // Both the rebuild and the flush may notice the new colour. Whichever comes second finds the
    // mirror up to date and must not tell the listener again.
    m_host->recolour(host, context(host), 0x80405060u);
    m_mirror->rebuildTracks();
    m_host->flush();
    EXPECT_EQ(track->color(), QColor(0x40, 0x50, 0x60, 0x80));
    EXPECT_EQ(listener.log, QStringList{"colorChanged"});

    // The same colour set again changes nothing in the host.
    mark = m_host->log().mark();
    track->setColor(QColor(0x40, 0x50, 0x60, 0x80));
    EXPECT_TRUE(hostCalls(mark, "setColor").isEmpty());
    // The log writes the colour in hex without leading zeros: alpha 4 and (1, 2, 3) make
    // 0x04010203, logged as 4010203.
    track->setColor(QColor(1, 2, 3, 4));
    EXPECT_EQ(hostCalls(mark, "setColor"), QStringList{"host Bass IHostEventObject.setColor 4010203"});
    track->removeTrackListener(&listener);
}

// The number of getColor calls in one update shows whether the track saw a waiting change: one
// read when there is none, two when an edit left code 8 or code 1 pending.
TEST_F(HostTrackTest, AudioTracksReadThePendingChangeCode)
{
    SimHost::SimTrack* host = nullptr;
    ZuMox3HostTrack* track = mirrored("audio", "Bass", &host);
    TrackRecorder listener;
    track->addTrackListener(&listener);
    struct Row
    {
        std::int32_t code;
        int colourReads;
    };
    for (const Row& row : {Row{0, 1}, Row{8, 2}, Row{1, 2}}) {
        // Adding the code gives each row a colour of its own: 0xFF000000, 0xFF000008 and
        // 0xFF000001. So each update has a change to report and the log ends with three entries.
        host->setColorIn(context(host), 0xFF000000u + static_cast<std::uint32_t>(row.code));
        if (row.code != 0)
            m_host->edit(host, row.code);
        const int mark = m_host->log().mark();
        track->updateFromHost();
        EXPECT_EQ(hostCalls(mark, "getColor").size(), row.colourReads) << row.code;
        // Comes after the count, so reads made while the notification is delivered stay out of it.
        // It also leaves no change pending for the next row.
        m_host->flush();
    }
    EXPECT_EQ(listener.log, (QStringList{"colorChanged", "colorChanged", "colorChanged"}));
    track->removeTrackListener(&listener);
}

// Number 0 stands for the "lock" switch and 1 for "permanentLock"; 2 and -1 touch no switch. The
// audio, folder, midi and instrument mirrors use the same numbers.
TEST_F(HostTrackTest, LocksSetTheHostSwitches)
{
    struct Row
    {
        QByteArray type;
        std::int32_t which;
        bool withSwitches;
        QStringList calls;
    };
    const Row rows[] = {
        {"audio", 0, true, {"lock 1"}},
        {"audio", 1, true, {"permanentLock 1"}},
        {"audio", 2, true, {}},
        {"audio", -1, true, {}},
        {"audio", 0, false, {}},
        {"folder", 1, true, {"permanentLock 1"}},
        {"midi", 0, true, {"lock 1"}},
        {"instrument", 1, true, {"permanentLock 1"}},
    };
    for (const Row& row : rows) {
        SimHost::SimTrack* host = nullptr;
        ZuMox3HostTrack* track = mirrored(row.type, "Locked", &host);
        ASSERT_NE(track, nullptr) << row.type.constData();
        // The interface goes away after the mirror was made, so setLock() has to cope with its
        // absence at the call and do nothing.
        if (!row.withSwitches)
            host->withdraw(Tarvik::IHostTrackSwitch::iid);
        const int mark = m_host->log().mark();
        track->setLock(row.which, true);
        QStringList calls;
        // The last two words of the logged call are the switch and its new state, as in "lock 1".
        for (const QString& call : hostCalls(mark, "setSwitch"))
            calls << call.section(QLatin1Char(' '), -2);
        EXPECT_EQ(calls, row.calls) << row.type.constData() << row.which << row.withSwitches;
        // Takes the track out of the host and its mirror out of the tree, so the next row can use
        // the title again.
        m_host->removeTrack(arrangement(), host);
        m_mirror->rebuildTracks();
    }
}

TEST_F(HostTrackTest, MidiTracksHideTheirValuesAndKeepTheOutputName)
{
    SimHost::SimTrack* host = add("midi", "Keys");
    // Set before the rebuild, so the mirror has a text to read when it is made.
    parameter(host, "output")->setText(QString::fromUtf8("Bäss 1"));
    m_mirror->rebuildTracks();
    auto* track = qobject_cast<ZuMox3HostMidiTrack*>(mirrorOf(host));
    ASSERT_NE(track, nullptr);
    // An audio track gives a value for "name", but a midi track answers null for it. The output
    // text is reached through midiOutputName() and not through a value.
    EXPECT_EQ(track->findValue("name"), nullptr);
    EXPECT_EQ(track->findValue("midiOutputName"), nullptr);
    EXPECT_EQ(track->midiOutputName(), QString::fromUtf8("Bäss 1"));
    EXPECT_EQ(track->instrumentName(), QString());
    EXPECT_TRUE(track->hasInstrument()) << "the base answers true";

    // The text goes in before the parameter change, so the notification that flush() delivers
    // finds "Port 2" to read.
    parameter(host, "output")->setText("Port 2");
    m_host->setParameter(parameter(host, "output"), 1);
    m_host->flush();
    EXPECT_EQ(track->midiOutputName(), "Port 2");
}

TEST_F(HostTrackTest, InstrumentTracksReadAndChooseTheLastSlotsInstrument)
{
    // Index 0 is the entry for an empty slot, which the mirror reports as an empty name and not as
    // this text.
    const QStringList choices{"No MOX Instrument", "Piano", "Strings"};
    struct Row
    {
        const char* name;
        QList<int> chosen; // the chosen index of each slot, in channel order
        QString instrument;
    };
    // Choice 1 gives "Piano", while choice 0 and a channel without slots both give an empty name.
    // With slots {1, 2} the last one counts, so the answer is "Strings".
    const Row rows[] = {
        {"loaded", {1}, "Piano"},
        {"none loaded", {0}, ""},
        {"no slot", {}, ""},
        {"two slots: the last", {1, 2}, "Strings"},
    };
    for (const Row& row : rows) {
        SimHost::SimTrack* host = add("instrument", row.name);
        for (int index : row.chosen)
            host->mixerChannel()->addSlot(choices)->parameterNode("effectType")->setChoice(index);
        m_mirror->rebuildTracks();
        ZuMox3HostTrack* track = mirrorOf(host);
        ASSERT_NE(track, nullptr) << row.name;
        EXPECT_EQ(track->kind(), IZuHostProject::kInstrumentTrack);
        // The qualified call gets past the track's own name(), which answers with the title, to
        // the object name that tells the mirror class.
        EXPECT_EQ(track->ZuObject::name(), "ZuMox3HostInstrumentTrack");
        EXPECT_EQ(track->instrumentName(), row.instrument) << row.name;
        EXPECT_TRUE(track->hasInstrument());

        int mark = m_host->log().mark();
        // Choosing what is already chosen writes nothing to the host. For the two rows with an
        // empty name this passes an empty text, which must not write either.
        track->setInstrument(row.instrument);
        EXPECT_TRUE(hostCalls(mark, "setValue").isEmpty()) << row.name;
        // The new choice can be read back at once, without a flush. With no slot there is nothing
        // to choose in, and the name stays empty.
        track->setInstrument("Strings");
        EXPECT_EQ(track->instrumentName(), row.chosen.isEmpty() ? QString() : QStringLiteral("Strings")) << row.name;
        // No rebuild here: the next one, in the following row or after the loop, finds the track
        // gone.
        m_host->removeTrack(arrangement(), host);
    }

    SimHost::SimTrack* host = add("instrument", "Bare");
    m_mirror->rebuildTracks();
    ZuMox3HostTrack* track = mirrorOf(host);
    TrackRecorder listener;
    track->addTrackListener(&listener);
    track->pluginInsertLoaded(nullptr, 0);
    EXPECT_EQ(listener.log, QStringList{"pluginLoaded 0"});
    // The "no slot" row still answered true, so what turns the answer to false is the missing
    // channel and not a missing instrument.
    m_host->deleteChannel(host);
    EXPECT_FALSE(track->hasInstrument());
    track->removeTrackListener(&listener);
}

TEST_F(HostTrackTest, MediaAreListedFoundAndRemovedOverTheTracks)
{
    SimHost::SimTrack* band = add("folder", "Band");
    SimHost::SimTrack* bassHost = add("audio", "Bass", band);
    m_mirror->rebuildTracks();
    ZuMox3HostTrack* bass = mirrorOf(bassHost);
    auto* first = new StubMedia(11, "ZuMox3HostAudioEvent");
    auto* second = new StubMedia(12, "ZuMox3HostAudioEvent");
    bass->addChild(first);
    bass->addChild(second);
    TrackRecorder listener;
    // Added after the two media, so the log holds just what the removals cause.
    bass->addTrackListener(&listener);

    EXPECT_EQ(bass->media(), (QList<IZuHostMedia*>{first, second}));
    // The folder and the whole mirror gather media from the tracks below them, so all three lists
    // agree.
    EXPECT_EQ(mirrorOf(band)->allMedia(), (QList<IZuHostMedia*>{first, second}));
    EXPECT_EQ(m_mirror->allMedia(), (QList<IZuHostMedia*>{first, second}));
    EXPECT_EQ(m_mirror->findMedia(12), second);
    EXPECT_EQ(bass->findMedia(13), nullptr);
    EXPECT_FALSE(bass->isMediaIdFree(11));
    EXPECT_TRUE(bass->isMediaIdFree(13));

    // Lives on the stack and was never given to the track. removeMedia() must leave it alone, and
    // must take null, without telling the listener.
    StubMedia unknown(13);
    bass->removeMedia(&unknown);
    bass->removeMedia(nullptr);
    EXPECT_TRUE(listener.log.isEmpty());
    bass->removeMedia(first);
    EXPECT_EQ(listener.log, QStringList{"mediaRemoved 11"});
    EXPECT_EQ(m_mirror->allMedia(), QList<IZuHostMedia*>{second});
    bass->removeTrackListener(&listener);
}

// A track of the base class accepts plugin and lock calls but neither tells its listeners nor
// reaches the host; the track types of the earlier tests add that.
TEST_F(HostTrackTest, TheBaseAlonePassesNothingOn)
{
    SimHost::SimTrack* host = add("audio", "Plain");
    // Made directly on the host track and not by a rebuild, so it belongs to no project. With no
    // project to search, even id 0 counts as free.
    StubTrack track(host->unknown());
    TrackRecorder listener;
    track.addTrackListener(&listener);
    track.pluginInsertLoaded(nullptr, 1);
    track.setLock(0, true);
    EXPECT_TRUE(listener.log.isEmpty());
    EXPECT_FALSE(host->switchState("lock"));
    EXPECT_EQ(track.project(), nullptr);
    EXPECT_TRUE(track.isUniqueIdFree(0)) << "no project";
    EXPECT_TRUE(track.isMediaIdFree(0));
    EXPECT_EQ(track.instrumentName(), QString());
    EXPECT_TRUE(track.childTracks(IZuHostProject::kAllTracks).isEmpty());
    // A track is not its own child, so the call is refused.
    EXPECT_FALSE(track.removeTrack(&track));
    track.removeTrackListener(&listener);

    // The host reaches the host track through the mirror's dependent side.
    void* answer = nullptr;
    // A successful query adds a reference: the count goes from 1 to 2, and release() brings it
    // back to 1 before the stack object ends.
    ASSERT_EQ(track.dependent()->queryInterface(IZuMox3HostTrack::iid, &answer), Tarvik::kResultOk);
    auto* mox = static_cast<IZuMox3HostTrack*>(answer);
    // hostTrack() gives an interface pointer, so it is cast across to the simulated node before
    // the two objects are compared.
    EXPECT_EQ(dynamic_cast<SimHost::SimNode*>(mox->hostTrack()), host);
    EXPECT_EQ(track.referenceCount(), 2);
    mox->release();
    EXPECT_EQ(track.referenceCount(), 1);
}

} // namespace
