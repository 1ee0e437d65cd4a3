/*
 * Checks how a media device finds its bus nodes by name and direction, counts the users of a bus,
 * and lets go of nodes, pins and buses. Taking an output bus from the small device used here looks
 * up the node, marks the channels of its pins active and adds a user; releasing it clears them
 * once the last user has gone. Nodes only point at their buses, so the device deletes the buses
 * itself.
 */
#include "audio/zubus.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevice.h"
#include "audio/zupinnode.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSet>

#include <memory>

namespace {

// A device that switches its pins' channels on while a bus has users.
class TestDevice : public ZuMediaDevice
{
public:
    // The order counts: the lookup test takes nodes 0, 1 and 2 as the stereo input, the stereo
    // output and Out 3.
    TestDevice() : ZuMediaDevice(QStringLiteral("Card"), kMediaDeviceAudio)
    {
        addNode(QStringLiteral("Stereo"), kBusDirectionInput, {0, 1});
        addNode(QStringLiteral("Stereo"), kBusDirectionOutput, {0, 1});
        addNode(QStringLiteral("Out 3"), kBusDirectionOutput, {2});
    }
    // Removing a node must not delete its bus, because the last test removes all nodes first and
    // the buses are deleted here afterwards.
    ~TestDevice() override { qDeleteAll(m_buses); }

    ZuBus* createOutputBus(const QString& name) override
    {
        ZuBusNode* node = findBusNode(name, kBusDirectionOutput, true);
        if (!node || !node->bus())
            return nullptr;
        for (ZuPinNode* pin : node->pins())
            active.insert(pin->channel());
        node->bus()->addUser();
        return node->bus();
    }
    // The bus must still have its node on this device, whose pins name the channels to switch off.
    // With two users the first release returns early and the channels stay on.
    void releaseBus(ZuBus* bus) override
    {
        if (!bus || bus->removeUser() > 0)
            return;
        for (ZuPinNode* pin : busNodeFor(bus)->pins())
            active.remove(pin->channel());
    }

    QSet<int> active;
    QList<ZuBus*> m_buses;

private:
    // Pins are numbered within their node, channels across the device: Out 3 has one pin, p0 at
    // index 0, on channel 2.
    void addNode(const QString& name, int direction, std::initializer_list<int> channels)
    {
        ZuBusNode* node = addBusNode(name, direction);
        int index = 0;
        for (int channel : channels) {
            node->addPin(QStringLiteral("p%1").arg(index), index)->setChannel(channel);
            ++index;
        }
        auto* bus = new ZuBus(this);
        node->setBus(bus);
        m_buses.append(bus);
    }
};

TEST(MediaDeviceTest, findBusNodeByName)
{
    TestDevice device;
    struct Case
    {
        const char* name;
        int direction;
        bool strip;
        const char* found; // "in", "out", "out3" or null
    };
    // Stripping cuts the name through the separator without comparing the device part, so "Other:
    // Out 3" still finds Out 3. When any direction will do, the node added first is found, here
    // the input.
    const Case cases[] = {
        {"Card: Stereo", kBusDirectionOutput, true, "out"},
        {"Card: Stereo", kBusDirectionOutput, false, nullptr},
        {"Stereo", kBusDirectionOutput, true, "out"},
        {"Stereo", kBusDirectionAny, false, "in"},
        {"Stereo", kBusDirectionInput, false, "in"},
        {": Out 3", kBusDirectionOutput, true, nullptr}, // separator at 0 stays
        {"Other: Out 3", kBusDirectionOutput, true, "out3"},
        {"Out 3", kBusDirectionInput, false, nullptr},
        {"", kBusDirectionAny, true, nullptr},
    };
    const QList<ZuBusNode*> nodes = device.busNodes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuBusNode* node = device.findBusNode(QString::fromLatin1(c.name), c.direction, c.strip);
        ZuBusNode* want = nullptr;
        if (c.found)
            want = QByteArray(c.found) == "in" ? nodes[0] : QByteArray(c.found) == "out" ? nodes[1] : nodes[2];
        EXPECT_EQ(node, want);
    }
    EXPECT_EQ(device.inputBusNames(), QStringList{"Stereo"});
    EXPECT_EQ(device.outputBusNames(), (QStringList{"Stereo", "Out 3"}));
    // Each colon turns into a space, so the colon and space after B leave two spaces and no
    // separator remains.
    EXPECT_EQ(device.cleanBusName(QStringLiteral("A:B: C")), QStringLiteral("A B  C"));
}

TEST(MediaDeviceTest, busUsersSwitchChannels)
{
    TestDevice device;
    ZuBus* first = device.createOutputBus(QStringLiteral("Card: Stereo"));
    ZuBus* second = device.createOutputBus(QStringLiteral("Stereo"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->userCount(), 2);
    EXPECT_EQ(device.active, (QSet<int>{0, 1}));
    device.releaseBus(first);
    EXPECT_EQ(device.active, (QSet<int>{0, 1}));
    device.releaseBus(first);
    EXPECT_TRUE(device.active.isEmpty());
    EXPECT_EQ(first->removeUser(), 0); // no count below zero
    EXPECT_EQ(device.createOutputBus(QStringLiteral("Nope")), nullptr);

    EXPECT_EQ(first->displayName(true), QStringLiteral("Card: Stereo"));
    EXPECT_EQ(first->displayName(false), QStringLiteral("Stereo"));
    // The display name is what findBusNode takes back.
    EXPECT_EQ(device.findBusNode(first->displayName(true), kBusDirectionOutput, true)->bus(), first);
    // A bus made without a device has no node and an empty display name, yet still a default name.
    ZuBus loose(nullptr);
    EXPECT_EQ(loose.displayName(true), QString());
    EXPECT_EQ(loose.busNode(), nullptr);
    EXPECT_EQ(loose.name(), QStringLiteral("ZuBus"));
}

TEST(MediaDeviceTest, nodesPinsAndGuardedBus)
{
    TestDevice device;
    ZuBusNode* node = device.addBusNode(QStringLiteral("Quad"), kBusDirectionOutput);
    ZuPinNode* a = node->addPin(QStringLiteral("A"), 0);
    node->addPin(QStringLiteral("B"), 1);
    EXPECT_EQ(a->direction(), kBusDirectionOutput);
    node->removePinByName(QStringLiteral("B"));
    node->removePinByName(QStringLiteral("missing"));
    ZuPinNode stranger(QStringLiteral("S"), 0, kBusDirectionOutput);
    node->removePin(&stranger); // not a member: left alone
    EXPECT_EQ(node->pins(), QList<ZuPinNode*>{a});

    // This bus is not in m_buses, so the test deletes it; the node's pointer must then turn null
    // by itself.
    auto* bus = new ZuBus(&device);
    node->setBus(bus);
    EXPECT_EQ(device.busNodeFor(bus), node);
    delete bus;
    EXPECT_EQ(node->bus(), nullptr);

    ZuBusNode outsider(QStringLiteral("X"), kBusDirectionInput);
    device.removeBusNode(&outsider); // not a member: left alone
    // Takes Quad as well as the two outputs from the constructor; the stereo input stays until the
    // call for any direction.
    device.removeBusNodes(kBusDirectionOutput);
    EXPECT_TRUE(device.outputBusNames().isEmpty());
    EXPECT_EQ(device.inputBusNames(), QStringList{"Stereo"});
    device.removeBusNodes(kBusDirectionAny);
    EXPECT_TRUE(device.busNodes().isEmpty());
}

} // namespace
