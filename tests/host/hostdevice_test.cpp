/*
 * Checks the mirrors of mixer channels, sends, insert slots and instruments against a simulated
 * mixer. A test adds nodes to the mixer, asks for the device of a node, and then changes the node
 * to see what the device reports and answers. Changes reach a device through messages, sent for
 * instance by setMember and touch. Tracks are linked by hand with setHostTrack, and effects loaded
 * into insert slots are reported to the linked track and to the plug-in registry.
 */
#include "devicefixture.h"

#include "framework/sdkbase/attributeaccess.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/izuhostplugin.h"
#include "host/access/izuhostvalue.h"
#include "host/devices/zumox3foldbackdevice.h"
#include "host/devices/zumox3hostaudiodevice.h"
#include "host/devices/zumox3hostdevice.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/access/zumox3hostplugins.h"
#include "host/project/zumox3hostprojectnode.h"
#include "host/devices/zumox3hoststudiochanneldevice.h"
#include "host/devices/zumox3hostsynthdevice.h"
#include "host/project/zumox3hosttrack.h"
#include "host/devices/zumox3insertdevice.h"
#include "host/devices/zumox3slotdevice.h"
#include "simhost/simchannel.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"

namespace {

using SimHost::SimChannel;
using SimHost::SimMixerChannel;
using SimHost::SimNode;

class DeviceTest : public DeviceFixture
{
protected:
    ZuMox3HostDevice* channelDevice(SimNode* node) { return dynamic_cast<ZuMox3HostDevice*>(deviceOf(node)); }
    // The value's name, or "none".
    static QString nameOf(IZuHostValue* value) { return value ? value->name() : QStringLiteral("none"); }
};

// The classifier, the filter and the speaker table

TEST_F(DeviceTest, TypeNamesGiveKindsAndOnlyChannelsPassTheFilter)
{
    struct Row
    {
        QByteArray type;
        bool instrument;
        int kind;
        bool channel;
    };
    // Names match whole and by case, so "audiochannel" and "Channels" give 0. "Synth" is split by
    // the instrument flag: 12 with it, 13 without. A kind alone does not mean a channel: "Slot"
    // and "Video Player" get 5 and 6 yet fail the filter.
    const Row rows[] = {
        {"AudioChannel", false, 3, true},    {"GroupChannel", false, 2, true},     {"InputChannel", false, 1, true},
        {"OutputChannel", false, 4, true},   {"Slot", false, 5, false},            {"Video Player", false, 6, false},
        {"StudioChannel", false, 7, true},   {"TalkbackChannel", false, 8, true},  {"ControlRoomChannel", false, 9, true},
        {"MidiChannel", false, 11, true},    {"Synth", true, 12, true},            {"Synth", false, 13, true},
        {"FxChannel", false, 14, true},      {"audiochannel", false, 0, false},    {"Channels", false, 0, false},
    };
    for (const Row& row : rows) {
        auto* node = new SimMixerChannel(&m_host->log(), row.type, "node", {}, row.instrument);
        EXPECT_EQ(ZuMox3HostDeviceServer::classify(node), row.kind) << row.type.constData() << row.instrument;
        EXPECT_EQ(ZuMox3HostDeviceServer::passesFilter(node), row.channel) << row.type.constData();
        node->release();
    }
    // Null counts as an unknown type and fails the filter, so callers need no check of their own.
    EXPECT_EQ(ZuMox3HostDeviceServer::classify(nullptr), 0);
    EXPECT_FALSE(ZuMox3HostDeviceServer::passesFilter(nullptr));
}

TEST_F(DeviceTest, SpeakerNamesMatchExactly)
{
    // The values are bit masks that add up: Quadro 0x33 is Stereo 0x3 with Ls Rs 0x30, and 5.1 is
    // 0x33 with C LFE 0xC, which makes 0x3F. The last three rows differ from a known name in case,
    // length or a trailing blank and give 0.
    const QPair<const char*, std::uint64_t> table[] = {
        {"Mono", 0x80000},
        {"Stereo", 0x3},
        {"Stereo (Ls Rs)", 0x30},
        {"Stereo (Lc Rc)", 0xC0},
        {"Stereo (Sl Sr)", 0x600},
        {"Stereo (C LFE)", 0xC},
        {"LRC", 0x7},
        {"LRS", 0x103},
        {"LRC+LFE", 0xF},
        {"LRS+LFE", 0x10B},
        {"LRCS", 0x107},
        {"Quadro", 0x33},
        {"LRCS+LFE", 0x10F},
        {"Quadro+LFE", 0x3B},
        {"5.0", 0x37},
        {"5.1", 0x3F},
        {"6.0 Cine", 0x137},
        {"6.0 Music", 0x633},
        {"6.1 Cine", 0x13F},
        {"6.1 Music", 0x63B},
        {"7.0 Cine", 0xF7},
        {"7.0 Music", 0x637},
        {"7.1 Cine", 0xFF},
        {"7.1 Music", 0x63F},
        {"8.0 Cine", 0x1F7},
        {"8.0 Music", 0x737},
        {"8.1 Cine", 0x1FF},
        {"8.1 Music", 0x73F},
        {"10.2", 0x6F03F},
        {"12.2", 0x6F0FF},
        {"8.0 Cube", 0x2D033},
        {"BFormat", 0xF00000},
        {"7.1 Cine Top Center", 0x93F},
        {"7.1 Cine Center High", 0x213F},
        {"7.1 Cine Front High", 0x503F},
        {"7.1 Cine Side High", 0x300003F},
        {"7.1 Cine Full Rear", 0xC00003F},
        {"9.0", 0x2D037},
        {"9.1", 0x2D03F},
        {"10.0", 0x2D837},
        {"10.1", 0x2D83F},
        {"11.0", 0x2F837},
        {"11.1", 0x2F83F},
        {"13.0", 0x3F937},
        {"13.1", 0x3F93F},
        {"22.2", 0x7307FFFF},
        {"stereo", 0},
        {"", 0},
        {"Stereo ", 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(ZuMox3HostDeviceServer::speakerArrangement(QString::fromLatin1(row.first)), row.second) << row.first;
}

// Values by name

TEST_F(DeviceTest, ValueLookupsOfChannelsSendsAndKinds)
{
    SimMixerChannel* group = m_mixer->addChannel("GroupChannel", "Bus");
    m_mixer->addCueSend(group, "Cue 1");
    SimChannel* second = m_mixer->addCueSend(group, "Cue 2");
    SimMixerChannel* wide = m_mixer->addChannel("FxChannel", "Wide");
    SimChannel* twelfth = nullptr;
    // Twelve sends give a slot number of two digits, so a lookup that reads just the first digit
    // would land on send 1.
    for (int i = 1; i <= 12; ++i)
        twelfth = m_mixer->addCueSend(wide, QStringLiteral("Send %1").arg(i));
    SimMixerChannel* audio = m_mixer->addChannel("AudioChannel", "Vox");
    SimMixerChannel* studio = m_mixer->addChannel("StudioChannel", "Studio");
    studio->removeParameter("meterL");

    ZuMox3HostDevice* bus = channelDevice(group);
    ASSERT_NE(bus, nullptr);
    ASSERT_EQ(bus->cueSends().size(), 2);
    ZuMox3FoldbackDevice* secondSend = bus->cueSends().at(1);
    EXPECT_EQ(secondSend->hostNode(), static_cast<Tarvik::IHostValue*>(second));
    // Slot numbers in a name start at 1, the list at 0: slot2 is cueSends().at(1). Both sides
    // could be null and still be equal, which the next line rules out.
    EXPECT_EQ(bus->hostValue("cuesends:slot2:on"), secondSend->hostValue("on"));
    EXPECT_NE(secondSend->hostValue("on"), nullptr);
    EXPECT_EQ(secondSend->parentDevice(), bus->device());
    // The first four names fail on a slot past the two sends, the wrong word, a missing number and
    // a missing value part. A plain name is matched by case, while "inputmonitor:x" still finds
    // inputmonitor. The last two belong to other kinds of channel, as the audio and studio checks
    // below show.
    const QPair<const char*, const char*> rows[] = {
        {"cuesends:slot3:on", "none"},   {"cuesends:send2:on", "none"},   {"cuesends:slot:on", "none"},
        {"cuesends:slot2", "none"},      {"volume", "volume"},             {"bypass", "bypass"},
        {"recordEnable", "recordEnable"}, {"inputmonitor:x", "inputmonitor"}, {"inputmonitor", "inputmonitor"},
        {"Volume", "none"},              {"audioinputmonitor", "none"},   {"talkback", "none"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(nameOf(bus->hostValue(row.first)), row.second) << row.first;
    EXPECT_EQ(nameOf(secondSend->hostValue("volume")), "none");

    ZuMox3HostDevice* fx = channelDevice(wide);
    ASSERT_EQ(fx->cueSends().size(), 12);
    EXPECT_EQ(fx->cueSends().at(11)->hostNode(), static_cast<Tarvik::IHostValue*>(twelfth));
    EXPECT_EQ(fx->hostValue("cuesends:slot12:on"), fx->cueSends().at(11)->hostValue("on"));
    EXPECT_EQ(fx->hostValue("cuesends:slot13:on"), nullptr);

    EXPECT_EQ(nameOf(channelDevice(audio)->hostValue("audioinputmonitor")), "audioinputmonitor");
    EXPECT_EQ(nameOf(channelDevice(audio)->hostValue("volume")), "volume");

    ZuMox3HostDevice* room = channelDevice(studio);
    for (const char* name : {"talkback", "talkbacklevel", "talkbackvolume", "meterR"})
        EXPECT_EQ(nameOf(room->hostValue(name)), name);
    EXPECT_EQ(room->hostValue("meterL"), nullptr) << "no member yet";
    studio->addParameter("meterL");
    // The earlier miss was not remembered: once the parameter exists the lookup makes the value,
    // and the next call gives the same object again.
    IZuHostValue* meter = room->hostValue("meterL");
    EXPECT_EQ(nameOf(meter), "meterL") << "made on demand";
    EXPECT_EQ(room->hostValue("meterL"), meter);

    // Built with little more than a context, the device must still answer: a fixed name, and null
    // for a value.
    auto* bare = new ZuMox3Device(nullptr, 0, nullptr, m_host->context(), nullptr);
    EXPECT_EQ(bare->name(), "no name");
    EXPECT_EQ(bare->hostValue("volume"), nullptr);
    bare->release();
    EXPECT_EQ(channelDevice(group)->name(), "Bus");
}

TEST_F(DeviceTest, SubDevicesLinksAndBusArrangement)
{
    SimMixerChannel* out = m_mixer->addChannel("OutputChannel", "Main");
    // The flag tells the side: false for outputs, true for inputs. Several buses are joined into
    // one mask, so 0x3 and 0x30 read as 0x33, while the side without a bus stays 0.
    out->setBus({0x3, 0x30}, false);
    SimMixerChannel* group = m_mixer->addChannel("GroupChannel", "Drums");
    group->setBus({0x80000}, true);
    group->feed(out);
    m_mixer->addInsert(group, {"Reverb"});
    m_mixer->addInsert(group, {"Delay"});
    m_mixer->addSubChannel(group, "MidiChannel", "Inner");

    ZuMox3HostDevice* main = channelDevice(out);
    ZuMox3HostDevice* drums = channelDevice(group);
    EXPECT_EQ(main->outputArrangement(), 0x33u);
    EXPECT_EQ(main->inputArrangement(), 0u);
    EXPECT_EQ(drums->inputArrangement(), 0x80000u);
    // Both queries run with the signal, from the feeding channel to the fed one; asked the other
    // way round they answer false.
    EXPECT_TRUE(drums->linksTo(main));
    EXPECT_FALSE(main->linksTo(drums));
    EXPECT_TRUE(drums->linkedInto(main));
    EXPECT_FALSE(main->linkedInto(drums));
    EXPECT_FALSE(drums->linksTo(nullptr));
    EXPECT_EQ(drums->subDeviceCount(IZuDevice::kInsertSlots), 2);
    EXPECT_EQ(drums->subDeviceCount(IZuHostDevice::kInsertSlot), 0);
    // Two insert slots and the inner channel make three, the slots first. slotNumber counts from
    // 0.
    ASSERT_EQ(drums->subDevices().size(), 3);
    EXPECT_EQ(drums->subDevices().at(2)->kind(), IZuHostDevice::kMidi);
    EXPECT_EQ(drums->slotDevices().at(1)->slotNumber(), 1);
    EXPECT_EQ(main->subDeviceCount(IZuDevice::kInsertSlots), 0);
    EXPECT_EQ(drums->parentDevice(), nullptr);

    // The device answers its interface and the dependent's, counted.
    const int count = drums->referenceCount();
    void* answer = nullptr;
    ASSERT_EQ(drums->queryInterface(IZuDevice::iid, &answer), Tarvik::kResultOk);
    EXPECT_EQ(answer, static_cast<void*>(drums->device()));
    // A successful query adds one reference that the caller has to release. The refused one
    // further down takes none, so the count must end where it began.
    EXPECT_EQ(drums->referenceCount(), count + 1);
    static_cast<IZuDevice*>(answer)->release();
    ASSERT_EQ(drums->queryInterface(Tarvik::IDependent::iid, &answer), Tarvik::kResultOk);
    static_cast<Tarvik::IDependent*>(answer)->release();
    EXPECT_EQ(drums->queryInterface(Tarvik::IHostValue::iid, &answer), Tarvik::kNoInterface);
    EXPECT_EQ(drums->referenceCount(), count);
}

// Change messages

TEST_F(DeviceTest, ChannelChangesAreReportedInOrder)
{
    SimMixerChannel* group = m_mixer->addChannel("GroupChannel", "Bus");
    ZuMox3HostDevice* device = channelDevice(group);
    DeviceRecorder recorder;
    device->addDeviceListener(&recorder);
    device->addDeviceListener(&recorder);
    device->addDeviceListener(nullptr);

    SimNode* record = group->parameterNode("recordEnable");
    // The device asks the host back instead of taking the message at its word. With the answer
    // switched off the flag stays as it was, and the same change sent again takes effect once the
    // host confirms.
    record->setQueryAnswer(false);
    m_mixer->setMember(group, "recordEnable", 1);
    EXPECT_FALSE(device->isRecordEnabled()) << "the host did not confirm";
    record->setQueryAnswer(true);
    m_mixer->setMember(group, "recordEnable", 1);
    EXPECT_TRUE(device->isRecordEnabled());
    m_mixer->rename(group, "Drums");
    m_mixer->setMember(group, "bypass", 1);
    EXPECT_TRUE(device->isBypassed());
    m_mixer->setMember(group, "monitor", 1);
    m_mixer->setMember(group, "volume", 1);
    m_mixer->touch(group);
    m_mixer->touch(group, 4);
    // Eight changes give five messages, so a change that is not meant to be heard would show as an
    // extra entry or in the wrong place.
    EXPECT_EQ(recorder.log, (QStringList{"101", "103", "104", "105", "102"}));
    EXPECT_EQ(device->name(), "Drums");

    device->removeDeviceListener(&recorder);
    m_mixer->touch(group);
    EXPECT_EQ(recorder.log.size(), 5);
}

TEST_F(DeviceTest, AudioDevicesFollowTheirBusAndKeepAnIdInTheLinkedTrack)
{
    SimMixerChannel* vox = m_mixer->addChannel("AudioChannel", "Vox");
    vox->parameterNode("speakerName")->setText("Mono");
    vox->parameterNode("outputSpeakerName")->setText("Stereo");
    auto* device = dynamic_cast<ZuMox3HostAudioDevice*>(deviceOf(vox));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->inputArrangement(), 0x80000u);
    EXPECT_EQ(device->outputArrangement(), 0x3u);
    DeviceRecorder recorder;
    device->addDeviceListener(&recorder);

    // The name changes first and the bus change follows, so the new name is there to read when the
    // device hears of it: 5.1 becomes 0x3F.
    vox->parameterNode("speakerName")->setText("5.1");
    m_mixer->setMember(vox, "inputBus", 2);
    EXPECT_EQ(device->inputArrangement(), 0x3Fu);
    vox->parameterNode("outputSpeakerName")->setText("Quadro");
    m_mixer->touch(vox, ZuMox3HostAudioDevice::kInputBusMessage);
    EXPECT_EQ(device->outputArrangement(), 0x33u);
    m_mixer->setMember(vox, "volume", 1);
    m_mixer->touch(vox);
    EXPECT_EQ(recorder.log, (QStringList{"100", "100", "102", "102", "102"}));

    // No track: nothing read or written.
    EXPECT_EQ(device->uniqueId(), 0);
    ZuMox3HostTrack* first = trackMirror("audio", "Vox");
    ZuMox3HostTrack* second = trackMirror("audio", "Keys");
    ASSERT_TRUE(first && second);
    Tarvik::IHostAttributeList* none =
        ZuMox3HostProjectNode::sectionList(first->mainInterface(), ZuMox3HostAudioDevice::kDeviceSection);
    EXPECT_EQ(none, nullptr);

    recorder.log.clear();
    device->setHostTrack(first);
    const std::int64_t id = device->uniqueId();
    EXPECT_NE(id, 0);
    // The id a device gets on a track is also stored in that track's section, where another device
    // can find it. sectionList hands over a reference, so the list is released after reading.
    Tarvik::IHostAttributeList* stored =
        ZuMox3HostProjectNode::sectionList(first->mainInterface(), ZuMox3HostAudioDevice::kDeviceSection);
    ASSERT_NE(stored, nullptr);
    std::int64_t storedId = 0;
    EXPECT_TRUE(Tarvik::attributeGetInt64(stored, "UniqueId", storedId));
    EXPECT_EQ(storedId, id);
    stored->release();
    EXPECT_EQ(device->hostTrack(), static_cast<IZuHostTrack*>(first));

    device->setHostTrack(second);
    device->setHostTrack(second);
    device->setHostTrack(nullptr);
    EXPECT_EQ(recorder.log, (QStringList{"106", "107", "106", "107", "106"}));
    EXPECT_EQ(device->uniqueId(), id) << "kept once set";
    // Two releases add one message between them: letting go of a track that is no longer held
    // stays silent.
    device->releaseHostTrack();
    device->releaseHostTrack();
    EXPECT_EQ(recorder.log.size(), 6);
    EXPECT_EQ(device->hostTrack(), nullptr);
}

TEST_F(DeviceTest, ALinkedTrackHeldOnlyByTheDeviceSurvivesRelinking)
{
    SimMixerChannel* vox = m_mixer->addChannel("AudioChannel", "Vox");
    auto* device = dynamic_cast<ZuMox3HostDevice*>(deviceOf(vox));
    ZuMox3HostTrack* track = trackMirror("audio", "Vox");
    device->setHostTrack(track);
    // The project lets go: the device holds the last reference.
    track->retain();
    // The extra reference from the line above carries the track through its removal; giving it up
    // then leaves it to the device.
    m_mirror->removeTrack(track);
    track->release();
    // The same track is linked again. If the device released the old link before taking the new
    // one, the count would reach zero and the track would be gone in between. Reading its name
    // afterwards shows that it lived.
    device->setHostTrack(track);
    EXPECT_EQ(device->hostTrack(), static_cast<IZuHostTrack*>(track));
    EXPECT_EQ(track->name(), "Vox");
    device->releaseHostTrack();
}

TEST_F(DeviceTest, AnAudioDeviceTakesTheIdStoredInItsTrack)
{
    ZuMox3HostTrack* track = trackMirror("audio", "Vox");
    SimMixerChannel* first = m_mixer->addChannel("AudioChannel", "A");
    SimMixerChannel* second = m_mixer->addChannel("AudioChannel", "B");
    auto* a = dynamic_cast<ZuMox3HostDevice*>(deviceOf(first));
    auto* b = dynamic_cast<ZuMox3HostDevice*>(deviceOf(second));
    // The order matters: the first link puts an id into the track, and the second device reads
    // that id instead of making its own.
    a->setHostTrack(track);
    b->setHostTrack(track);
    EXPECT_NE(a->uniqueId(), 0);
    EXPECT_EQ(b->uniqueId(), a->uniqueId());
}

// Insert slots and instruments

TEST_F(DeviceTest, SlotsFollowTheirEffectAndTellTheTrackAndTheRegistry)
{
    DeviceRecorder registry;
    // Registered before the channel is added, so the load found while the device is built is heard
    // too.
    m_plugins->addPluginsListener(&registry);
    SimMixerChannel* vox = m_mixer->addChannel("AudioChannel", "Vox");
    SimChannel* loaded = m_mixer->addInsert(vox, {"Reverb", "Delay"});
    m_mixer->loadEffect(loaded, 1);
    SimChannel* empty = m_mixer->addInsert(vox, {"Chorus"});

    auto* device = dynamic_cast<ZuMox3HostDevice*>(deviceOf(vox));
    ASSERT_EQ(device->slotDevices().size(), 2);
    ZuMox3SlotDevice* first = device->slotDevices().at(0);
    ZuMox3SlotDevice* second = device->slotDevices().at(1);
    ASSERT_NE(first->insertDevice(), nullptr) << "loaded at construction";
    EXPECT_EQ(first->insertDevice()->hostPlugin()->name(), "Reverb");
    EXPECT_EQ(first->effectName(), "Reverb");
    EXPECT_EQ(first->insertDevice()->kind(), IZuHostDevice::kInsertedEffect);
    EXPECT_EQ(first->insertDevice()->parentDevice(), first->device());
    EXPECT_EQ(second->effectName(), "No Effect");
    EXPECT_EQ(registry.log, QStringList{"plugin added Reverb"});
    EXPECT_EQ(nameOf(first->hostValue("fxedit")), "fxedit");
    // findHostValue looks among the values already asked for, while hostValue makes a missing one.
    // That is why fxedit is found after the line above and sloton, not yet asked for, is not.
    EXPECT_EQ(first->findHostValue("fxedit"), first->hostValue("fxedit"));
    EXPECT_EQ(first->findHostValue("sloton"), nullptr);
    EXPECT_EQ(nameOf(first->hostValue("sloton")), "sloton");
    EXPECT_EQ(nameOf(first->hostValue("pluginloadstate")), "pluginloadstate");
    EXPECT_EQ(nameOf(first->hostValue("volume")), "none");

    ZuMox3HostTrack* track = trackMirror("audio", "Vox");
    TrackRecorder heard;
    track->addTrackListener(&heard);
    // The track is linked after Reverb was loaded, and that earlier load is not told to it: the
    // log checked below starts with slot 1.
    device->setHostTrack(track);
    IZuHostPlugin* reverb = first->insertDevice()->hostPlugin();
    QMap<IZuHostPlugin*, QString> registered = m_plugins->hostPlugins();
    EXPECT_EQ(registered.value(reverb), "Reverb");

    m_mixer->loadEffect(empty, 1);
    m_mixer->loadEffect(loaded, 0);
    // The number is the slot's, from 0. The track hears both changes in the order they happen, and
    // so does the registry, with names instead.
    EXPECT_EQ(heard.log, (QStringList{"pluginLoaded 1", "pluginRemoved 0"}));
    EXPECT_EQ(first->insertDevice(), nullptr);
    EXPECT_EQ(first->effectName(), "No Effect");
    EXPECT_EQ(registry.log,
              (QStringList{"plugin added Reverb", "plugin added Chorus", "plugin removed Reverb"}));

    DeviceRecorder messages;
    second->addDeviceListener(&messages);
    // Switching the slot off reads as bypassed, but its own listener gets no message for it.
    m_mixer->setMember(empty, "on", 0);
    EXPECT_TRUE(second->isBypassed());
    EXPECT_TRUE(messages.log.isEmpty());
    m_mixer->setMember(empty, "on", 1);
    EXPECT_FALSE(second->isBypassed());

    // A choice without the plug-in's node keeps no insert device; the
    // next change of the effect type makes it.
    m_mixer->chooseEffect(loaded, 2);
    EXPECT_EQ(first->insertDevice(), nullptr);
    EXPECT_EQ(first->effectName(), "Delay");
    // Supplies the node that was missing; the touch after it makes the device look again.
    loaded->addChild(new SimNode(&m_host->log(), "Plugin", "Delay"));
    m_mixer->touch(loaded->parameterNode("effectType"));
    ASSERT_NE(first->insertDevice(), nullptr);
    EXPECT_EQ(heard.log.last(), "pluginLoaded 0");
    track->removeTrackListener(&heard);
    m_plugins->removePluginsListener(&registry);
}

TEST_F(DeviceTest, InstrumentsComeWithTheEffectTypeWhileOn)
{
    SimMixerChannel* synth = m_mixer->addChannel("Synth", "Piano");
    SimChannel* slot = m_mixer->addInstrumentSlot(synth, {"Grand", "Strings"});
    SimMixerChannel* played = m_mixer->addChannel("Synth", "Lead", nullptr, true);
    auto* device = dynamic_cast<ZuMox3HostSynthDevice*>(deviceOf(synth));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->kind(), IZuHostDevice::kSynth);
    EXPECT_EQ(deviceOf(played)->kind(), IZuHostDevice::kInstrument);
    ZuMox3HostTrack* track = trackMirror("instrument", "Piano");
    TrackRecorder heard;
    track->addTrackListener(&heard);
    device->setHostTrack(track);

    m_mixer->touch(synth); // the first update finds the slot
    // Choices count from 1 here: 1 is Grand and 2 is Strings. The name follows the choice even
    // while the slot is off, but no instrument device is made.
    m_mixer->chooseEffect(slot, 1);
    EXPECT_EQ(device->instrumentName(), "Grand");
    EXPECT_EQ(device->instrumentDevice(), nullptr) << "off";
    m_mixer->setMember(slot, "on", 1);
    EXPECT_EQ(device->instrumentDevice(), nullptr) << "on alone";
    // Being on is a condition and the change of effect type is the trigger, so the device appears
    // with this choice and not with the switch before it.
    m_mixer->chooseEffect(slot, 2);
    ASSERT_NE(device->instrumentDevice(), nullptr);
    EXPECT_EQ(device->instrumentDevice()->hostPlugin()->name(), "Strings");
    EXPECT_EQ(device->instrumentDevice()->kind(), IZuHostDevice::kInstrument);
    m_mixer->chooseEffect(slot, 1);
    EXPECT_EQ(device->instrumentName(), "Grand");
    m_mixer->setMember(slot, "on", 0);
    m_mixer->chooseEffect(slot, 1);
    EXPECT_EQ(device->instrumentDevice(), nullptr);
    // One load and one removal in all, though the choice went from Strings to Grand while the slot
    // was on.
    EXPECT_EQ(heard.log, (QStringList{"pluginLoaded 2", "pluginRemoved 1"}));
    track->removeTrackListener(&heard);
}

TEST_F(DeviceTest, TeardownWithLoadedSlotsAndLinkedTracksLeavesTheHostClean)
{
    SimMixerChannel* vox = m_mixer->addChannel("AudioChannel", "Vox");
    m_mixer->loadEffect(m_mixer->addInsert(vox, {"Reverb"}), 1);
    SimMixerChannel* synth = m_mixer->addChannel("Synth", "Piano");
    SimChannel* slot = m_mixer->addInstrumentSlot(synth, {"Grand"});
    slot->parameterNode("on")->setValue(1);
    auto* audio = dynamic_cast<ZuMox3HostDevice*>(deviceOf(vox));
    auto* piano = dynamic_cast<ZuMox3HostDevice*>(deviceOf(synth));
    audio->setHostTrack(trackMirror("audio", "Vox"));
    piano->setHostTrack(trackMirror("instrument", "Piano"));
    m_mixer->touch(synth);
    m_mixer->chooseEffect(slot, 1);
    ASSERT_NE(dynamic_cast<ZuMox3HostSynthDevice*>(piano)->instrumentDevice(), nullptr);
    // Two plug-ins are loaded, but the registry counts one. The test ends with slots loaded and
    // tracks linked, so the fixture's teardown has to take them apart without help from the body.
    EXPECT_EQ(m_plugins->hostPlugins().size(), 1);
}

} // namespace
