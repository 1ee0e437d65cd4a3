/*
 * Drives the host device server through a simulated mixer and checks which channels become
 * devices, which lists hold them and what a listener hears. Channels arrive in two ways, by a
 * rescan of the mixer or by hostDeviceChanged with a node and a message, and both must end in one
 * device per node. A DeviceRecorder turns the listener calls into texts such as "added Room", and
 * each test takes it off the server again before it goes out of scope.
 */
#include "devicefixture.h"

#include "host/hostapi/ihostvalue.h"
#include "host/devices/zumox3device.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"

#include <algorithm>

namespace {

using SimHost::SimMixerChannel;
using SimHost::SimNode;

class DeviceServerTest : public DeviceFixture
{
protected:
    static QStringList names(const QList<ZuMox3Device*>& devices)
    {
        QStringList list;
        for (ZuMox3Device* device : devices)
            list << device->name();
        // Sorted, so the comparisons do not depend on the order in which the server keeps its
        // devices.
        list.sort();
        return list;
    }
};

TEST_F(DeviceServerTest, RescansAddOnlyNewChannelsAndTheFilterKeepsOthersOut)
{
    m_mixer->addChannel("AudioChannel", "Vox");
    m_mixer->addChannel("InputChannel", "In 1");
    m_mixer->addChannel("Video Player", "Video");
    m_mixer->addChannel("Folder", "Misc");
    // Four channels went in, but the filter lets no device be made for "Video Player" and
    // "Folder".
    EXPECT_EQ(names(server()->devices()), (QStringList{"In 1", "Vox"}));
    EXPECT_EQ(names(server()->inputDevices()), QStringList{"In 1"});
    DeviceRecorder recorder;
    server()->addDeviceListener(&recorder);
    // Neither the repeated recorder nor the null may add an entry, or "added Room" below would be
    // logged twice.
    server()->addDeviceListener(&recorder);
    server()->addDeviceListener(nullptr);

    server()->rescan();
    EXPECT_TRUE(recorder.log.isEmpty());
    m_mixer->addChannel("FxChannel", "Room");
    server()->rescan();
    EXPECT_EQ(recorder.log, QStringList{"added Room"});

    // These three are made outside the mixer, so the server learns of them from the calls below
    // alone. The test holds a reference to each and releases it afterwards.
    auto* video = new SimMixerChannel(&m_host->log(), "Video Player", "Clip", {});
    auto* slot = new SimMixerChannel(&m_host->log(), "Slot", "Slot", {});
    auto* keys = new SimMixerChannel(&m_host->log(), "Synth", "Keys", {});
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(video), 1);
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(slot), 1);
    server()->hostDeviceChanged(nullptr, 1);
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(keys), 1);
    // A further message for a node that already has a device adds no second one; likewise the
    // second destroyed message finds nothing to remove.
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(keys), 4);
    EXPECT_EQ(recorder.log, (QStringList{"added Room", "added Keys"}));
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(keys), SimHost::SimHost::kDestroyedMessage);
    server()->hostDeviceChanged(static_cast<Tarvik::IHostValue*>(keys), SimHost::SimHost::kDestroyedMessage);
    EXPECT_EQ(recorder.log.last(), "removed Keys");
    EXPECT_EQ(recorder.log.size(), 3);
    video->release();
    slot->release();
    keys->release();

    server()->removeDeviceListener(&recorder);
    m_mixer->addChannel("MidiChannel", "Midi");
    server()->rescan();
    EXPECT_EQ(recorder.log.size(), 3);
}

TEST_F(DeviceServerTest, AChannelAboutToGoLeavesEveryList)
{
    SimMixerChannel* input = m_mixer->addChannel("InputChannel", "In 1");
    SimMixerChannel* studio = m_mixer->addChannel("StudioChannel", "Studio");
    m_mixer->addChannel("OutputChannel", "Main");
    ASSERT_EQ(server()->devices().size(), 3);
    ASSERT_EQ(server()->studioDevices().size(), 1);
    DeviceRecorder recorder;
    server()->addDeviceListener(&recorder);

    m_mixer->deleteChannel(m_mixer->channels(), input);
    m_mixer->deleteChannel(m_mixer->channels(), studio);
    EXPECT_EQ(recorder.log, (QStringList{"removed In 1", "removed Studio"}));
    EXPECT_EQ(names(server()->devices()), QStringList{"Main"});
    EXPECT_TRUE(server()->inputDevices().isEmpty());
    EXPECT_TRUE(server()->studioDevices().isEmpty());
    server()->removeDeviceListener(&recorder);
}

TEST_F(DeviceServerTest, RenamesReachListenersAndRemovalGoesByNodeAddress)
{
    QList<SimNode*> nodes;
    for (const char* name : {"A", "B", "C", "D"})
        nodes << m_mixer->addChannel("GroupChannel", name);
    DeviceRecorder recorder;
    server()->addDeviceListener(&recorder);
    m_mixer->rename(nodes.at(2), "Cymbals");
    EXPECT_EQ(recorder.log, QStringList{"renamed Cymbals"});

    // removeAllDevices goes by the address of the IHostValue part, which need not equal the
    // SimNode address and can change from run to run, so the expected order is worked out here.
    // std::less gives a total order even for unrelated pointers.
    std::sort(nodes.begin(), nodes.end(), [](SimNode* a, SimNode* b) {
        return std::less<Tarvik::IHostValue*>()(a, b);
    });
    QStringList expected;
    // The title is read after the rename, so node C is expected as "removed Cymbals".
    for (SimNode* node : qAsConst(nodes))
        expected << "removed " + node->title();
    recorder.log.clear();
    server()->removeAllDevices();
    EXPECT_EQ(recorder.log, expected);
    EXPECT_TRUE(server()->devices().isEmpty());
    m_mixer->rename(nodes.at(0), "Gone");
    EXPECT_EQ(recorder.log.size(), 4) << "no device follows the host any more";
    server()->removeDeviceListener(&recorder);
}

} // namespace
