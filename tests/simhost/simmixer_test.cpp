// The simulated mixer: its tree by name, links, bus arrangements filled
// into the host's own objects only, and the deletion of a channel as the
// host tells it.
#include "framework/sdkbase/fobject.h"
#include "host/hostapi/idevicedependent.h"
#include "host/hostapi/ihostobjecttree.h"
#include "simhost/simdevicemanager.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"
#include "simhost/simobjecttree.h"
#include "simhost/simspeakerarrangement.h"
#include "simhost/simupdatehandler.h"

#include <gtest/gtest.h>

using namespace Tarvik;

namespace {

// Records the messages of the objects it follows and of the devices.
class Follower : public FObject, public IDeviceDependent
{
public:
    // Both bases declare the reference methods; sending them to FObject gives the follower a
    // single count whichever interface is used.
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    std::int32_t addRef() override { return FObject::addRef(); }
    std::int32_t release() override { return FObject::release(); }
    void notifyChange(FUnknown*, std::int32_t message) override { log << QStringLiteral("node %1").arg(message); }
    void devicesChanged(FUnknown* device, std::int32_t message) override
    {
        // Logs only whether a device came along, so the expected texts need no pointer values.
        log << QStringLiteral("device %1 %2").arg(device ? "node" : "none").arg(message);
    }
    QStringList log;
};

// Works through one mixer in order: links and buses of two channels, the deletion of the first,
// then an insert on the one that is left. Later steps rely on earlier ones, so moving the deletion
// would change the child count it checks.
TEST(SimMixerTest, ChannelsLinksBusesAndDeletion)
{
    SimHost::SimHost host;
    {
        SimHost::SimMixer mixer(&host);
        SimHost::SimMixerChannel* vox = mixer.addChannel("AudioChannel", "Vox");
        SimHost::SimMixerChannel* out = mixer.addChannel("OutputChannel", "Main", nullptr, true);
        vox->feed(out);
        EXPECT_EQ(vox->linksTo(out->unknown()), kResultOk);
        // A link has one direction: feed() put "Main" into the list of "Vox", not the other way
        // round.
        EXPECT_EQ(out->linksTo(vox->unknown()), kResultFalse);
        EXPECT_TRUE(out->isFedBy(vox->unknown()));
        EXPECT_FALSE(vox->isFedBy(nullptr));
        void* instrument = nullptr;
        EXPECT_EQ(vox->queryInterface(IHostInstrument::iid, &instrument), kNoInterface);
        // Only "Main" was made with the instrument flag. A successful query carries a reference,
        // which the next line gives back.
        ASSERT_EQ(out->queryInterface(IHostInstrument::iid, &instrument), kResultOk);
        static_cast<IHostInstrument*>(instrument)->release();

        auto* arrangement = new SimHost::SimSpeakerArrangement(&host.log());
        EXPECT_EQ(vox->fillArrangement(arrangement), kResultFalse) << "no bus yet";
        vox->setBus({0x3, 0x30}, true);
        EXPECT_EQ(vox->fillArrangement(arrangement), kResultOk);
        EXPECT_EQ(arrangement->countEntries(), 2);
        EXPECT_EQ(arrangement->entry(1), 0x30u);
        // Entries count from 0, so with two speakers index 2 is past the end and reads as 0.
        EXPECT_EQ(arrangement->entry(2), 0u);
        EXPECT_TRUE(vox->isInput());
        arrangement->release();

        auto* follower = new Follower;
        host.updateHandler()->registerDependent(vox->unknown(), follower);
        host.deviceManager()->addDependent(follower);
        mixer.deleteChannel(mixer.channels(), vox);
        // Both kinds of message land in one log, which also proves their order: the node's
        // dependents, then the device dependents, then the node's again after removal.
        EXPECT_EQ(follower->log, (QStringList{"node 3", "device node 3", "node 2"}));
        EXPECT_EQ(mixer.channels()->childCount(), 1);
        // The test holds no reference to the deleted channel, so it passes null here rather than
        // the channel's old pointer.
        host.updateHandler()->unregisterDependent(nullptr, follower);
        host.deviceManager()->removeDependent(follower);
        follower->release();

        SimHost::SimChannel* slot = mixer.addInsert(out, {"Reverb"});
        mixer.loadEffect(slot, 1);
        EXPECT_EQ(slot->childCount(), 1);
        // Choice 0 takes the plug-in out and puts none in.
        mixer.loadEffect(slot, 0);
        EXPECT_EQ(slot->childCount(), 0);
    }
    // By here the test has given back the references it took itself: the instrument, the
    // arrangement and the follower.
    EXPECT_EQ(host.checkClean(), QStringList());
}

} // namespace
