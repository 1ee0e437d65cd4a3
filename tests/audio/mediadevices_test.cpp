// The media device registry: lookups by kind and name, entry texts, bus
// creation from entries and the routing menus.
#include "audio/zubus.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "framework/zumenufactory.h"
#include "zutestaudio.h"
#include "audio/zuaudiodevice.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

// A device whose buses count users and remember the names asked for.
class FakeDevice : public ZuMediaDevice
{
public:
    // The label is separate from the name: the fixture gives "Device" the label "AUDIO", and
    // findDeviceByLabel() finds it by that text.
    FakeDevice(const QString& name, int kind, const QString& label = QString()) : ZuMediaDevice(name, kind)
    {
        setLabel(label);
    }
    // releaseBus() leaves a bus in m_buses, so this is where the buses made by add() are released,
    // each once. A test must hand buses back through releaseBus() and not release them itself.
    ~FakeDevice() override
    {
        for (ZuBus* bus : m_buses)
            bus->release();
    }

    // Each node gets a bus of its own, so the input and the output that are both called "Stereo"
    // on one device have separate user counts.
    ZuBusNode* add(const QString& name, int direction, const QString& label = QString())
    {
        ZuBusNode* node = addBusNode(name, direction);
        node->setLabel(label);
        auto* bus = new ZuBus(this);
        node->setBus(bus);
        m_buses << bus;
        return node;
    }
    ZuBus* createInputBus(const QString& name) override { return create(name, kBusDirectionInput); }
    ZuBus* createOutputBus(const QString& name) override { return create(name, kBusDirectionOutput); }
    // The counterpart of create(): it takes off the one user that create() added and notes the
    // bus, so a test can see which device was asked to release it.
    void releaseBus(ZuBus* bus) override
    {
        released << bus;
        bus->removeUser();
    }

    QStringList asked;
    QList<ZuBus*> released;

private:
    // The name is noted before the lookup, so a request that finds no node still shows up in
    // asked. A successful call adds one user, which the caller gives back through releaseBus().
    ZuBus* create(const QString& name, int direction)
    {
        asked << name;
        // In the menu test an output is asked for as "Device A: Main" and a bus is still expected,
        // so this lookup must also find the node "Main" from the whole entry text.
        ZuBusNode* node = findBusNode(name, direction, true);
        if (!node || !node->bus())
            return nullptr;
        node->bus()->addUser();
        return node->bus();
    }
    QList<ZuBus*> m_buses;
};

// The name "Device" is contained in "Device A", so a search for device names within a text has to
// tell the two apart.
class MediaDevices : public testing::Test
{
protected:
    // The order of these calls matters: the expected entry lists and menus follow the order in
    // which devices were registered and buses added. "Loop" and "Main" are left without a label,
    // which decides where "Loop" stands in the input menu.
    void SetUp() override
    {
        card.add("Stereo", kBusDirectionInput, "AUDIO");
        card.add("In 1", kBusDirectionInput, "AUDIO");
        card.add("Loop", kBusDirectionInput);
        card.add("Stereo", kBusDirectionOutput, "AUDIO");
        cardA.add("Stereo", kBusDirectionInput, "AUDIO");
        cardA.add("Main", kBusDirectionOutput);
        midi.add("Port 1", kBusDirectionInput);
        for (ZuMediaDevice* d : {static_cast<ZuMediaDevice*>(&card), static_cast<ZuMediaDevice*>(&cardA),
                                 static_cast<ZuMediaDevice*>(&midi)})
            devices.addDevice(d);
        // A second registration of the same device must change nothing; the first test counts
        // three devices.
        devices.addDevice(&card);
    }

    // Declared before the devices, so it is destroyed after them and the registry is still there
    // while they go.
    ZuMediaDevices devices;
    FakeDevice card{"Device", kMediaDeviceAudio, "AUDIO"};
    FakeDevice cardA{"Device A", kMediaDeviceAudio};
    FakeDevice midi{"Keys", kMediaDeviceMidi};
};

TEST_F(MediaDevices, RegistrationAndLookups)
{
    EXPECT_EQ(ZuMediaDevices::instance(), &devices);
    EXPECT_EQ(devices.allDevices().size(), 3) << "added once";
    EXPECT_EQ(devices.deviceNames(kMediaDeviceAudio, {}), QStringList({"Device", "Device A"}));
    // The list names devices to leave out, and it goes by the full name: leaving out "Device"
    // keeps "Device A".
    EXPECT_EQ(devices.deviceNames(kMediaDeviceAudio, {"Device"}), QStringList({"Device A"}));
    EXPECT_EQ(devices.devicesOfKind(kMediaDeviceAudio, "AUDIO", {}).size(), 1);
    EXPECT_EQ(devices.findDeviceByLabel(kMediaDeviceAudio, "AUDIO", {}), &card);
    EXPECT_EQ(devices.findDeviceByLabel(kMediaDeviceAudio, "AUDIO", {"Device"}), nullptr);
    EXPECT_EQ(devices.firstDevice(kMediaDeviceMidi), &midi);
    EXPECT_EQ(devices.firstDevice(3), nullptr);

    // A device is found when its name occurs in the text. "Device A: Stereo" contains both
    // "Device" and "Device A", and the longer name has to win. Case counts, so "device: Stereo"
    // finds nothing, and a device of another kind is passed over.
    const struct
    {
        const char* text;
        int kind;
        ZuMediaDevice* expected;
    } finds[] = {
        {"Device", kMediaDeviceAudio, &card},
        {"Device A: Stereo", kMediaDeviceAudio, &cardA},
        {"Device: Stereo", kMediaDeviceAudio, &card},
        {"x Device: y", kMediaDeviceAudio, &card}, // anywhere in the text
        {"device: Stereo", kMediaDeviceAudio, nullptr},
        {"Keys: Port 1", kMediaDeviceAudio, nullptr},
        {"Keys: Port 1", kMediaDeviceMidi, &midi},
    };
    for (const auto& f : finds)
        EXPECT_EQ(devices.findDevice(f.text, f.kind), f.expected) << f.text;

    // Both audio devices have an input "Stereo", and the one registered last is returned. "Loop"
    // exists on the first device alone, so the search must go on past a device that lacks the bus.
    EXPECT_EQ(devices.findDeviceWithBus("Stereo", kMediaDeviceAudio), &cardA) << "the later one";
    EXPECT_EQ(devices.findDeviceWithBus("Loop", kMediaDeviceAudio), &card);
    EXPECT_EQ(devices.findDeviceWithBus("Loop", kMediaDeviceMidi), nullptr);

    // The result tells whether the device was registered, so the second call returns false. Only
    // the registration ends here; the device itself stays a member of the fixture.
    EXPECT_TRUE(devices.removeDevice(&midi));
    EXPECT_FALSE(devices.removeDevice(&midi));
    EXPECT_EQ(devices.firstDevice(kMediaDeviceMidi), nullptr);
}

TEST_F(MediaDevices, EntriesAndBusesFromEntries)
{
    // An entry is the device name, a colon with a space, and the bus name. Entries come device by
    // device, and the outputs do not appear among the inputs.
    EXPECT_EQ(devices.inputBusEntries(kMediaDeviceAudio, {}),
              QStringList({"Device: Stereo", "Device: In 1", "Device: Loop", "Device A: Stereo"}));
    EXPECT_EQ(devices.outputBusEntries(kMediaDeviceAudio, {"Device"}), QStringList({"Device A: Main"}));

    // The cut is made at the first separator, so "A: b: c" becomes "b: c". A text that starts with
    // the separator has no name in front of it and stays whole.
    const struct
    {
        const char* entry;
        const char* stripped;
    } strips[] = {{"Device: Stereo", "Stereo"}, {": Stereo", ": Stereo"}, {"Stereo", "Stereo"}, {"A: b: c", "b: c"}};
    for (const auto& s : strips)
        EXPECT_EQ(ZuMediaDevices::stripNamePrefix(s.entry), QString(s.stripped)) << s.entry;

    // The device is chosen by the whole text, but is then asked for the part after the prefix,
    // here "Stereo".
    ZuBus* bus = devices.createInputBus(kMediaDeviceAudio, "Device A: Stereo");
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->userCount(), 1);
    EXPECT_EQ(cardA.asked, QStringList({"Stereo"}));
    // "Device" names a device but no bus: the first device is asked for a bus called "Device", has
    // none, and null comes back.
    EXPECT_EQ(devices.createInputBus(kMediaDeviceAudio, "Device"), nullptr);
    EXPECT_EQ(card.asked, QStringList({"Device"})) << "a text without separator passes unchanged";
    EXPECT_EQ(devices.createOutputBus(kMediaDeviceAudio, "Nobody: Main"), nullptr);
    devices.releaseBus(bus);
    // The registry is given just the bus and must pass it to the device it came from.
    EXPECT_EQ(cardA.released, QList<ZuBus*>({bus}));
    devices.releaseBus(nullptr);
}

// Turns a menu into comparable strings. A submenu becomes one string with its title and, by
// recursion, its entries, as in "[Device: Device: Stereo, Device: In 1 *]". The star marks an
// action with an icon, which is how the current entry shows.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            texts << QStringLiteral("[%1: %2]").arg(a->menu()->title(), actionTexts(a->menu()).join(", "));
        else
            texts << a->text() + (a->icon().isNull() ? QString() : QStringLiteral(" *"));
    }
    return texts;
}

TEST_F(MediaDevices, RoutingMenus)
{
    // The menu has no parent, so the test owns it. Labelled inputs are gathered in a submenu
    // titled with the device name, while "Loop" has no label and stays at the top level.
    std::unique_ptr<QMenu> in(devices.inputBusMenu(kMediaDeviceAudio, nullptr, {}, "Device: In 1", "No Input"));
    ASSERT_TRUE(in);
    EXPECT_EQ(actionTexts(in.get()),
              QStringList({"No Input", "[Device: Device: Stereo, Device: In 1 *]", "Device: Loop",
                           "[Device A: Device A: Stereo]"}));
    // A null first entry adds no action. The output menu is flat: the labelled "Stereo" stands at
    // the top level too.
    std::unique_ptr<QMenu> out(devices.outputBusMenu(kMediaDeviceAudio, nullptr, {}, "Device A: Main", QString()));
    ASSERT_TRUE(out);
    EXPECT_EQ(actionTexts(out.get()), QStringList({"Device: Stereo", "Device A: Main *"}));

    // Without a single bus to offer the answer is null, not an empty menu: first the only MIDI
    // device is left out, then it has no outputs. The select calls must cope with that and return
    // null as well.
    EXPECT_EQ(devices.inputBusMenu(kMediaDeviceMidi, nullptr, {"Keys"}, QString(), QString()), nullptr);
    EXPECT_EQ(devices.outputBusMenu(kMediaDeviceMidi, nullptr, {}, QString(), QString()), nullptr);
    EXPECT_EQ(devices.selectInputBus(kMediaDeviceMidi, nullptr, {"Keys"}, QString(), QString(), "Title"), nullptr);
    EXPECT_EQ(devices.selectOutputBus(kMediaDeviceMidi, nullptr, {}, QString(), QString()), nullptr);
}

// The user's pick in the routing menus, answered through the menu runner:
// the entry picked (null for none) and the bus the registry makes of it.
TEST_F(MediaDevices, PickingFromTheRoutingMenus)
{
    struct Case {
        const char* label;
        bool input;
        const char* firstEntry;
        const char* pick; // action text, null: the menu is closed
        // The device whose requests are checked; in the rows without a bus its list must stay
        // empty.
        FakeDevice* device;
        QStringList asked;
        bool bus;
    };
    const Case cases[] = {
        {"input in a submenu", true, "No Input", "Device: In 1", &card, {"In 1"}, true},
        {"input at the top level", true, "No Input", "Device: Loop", &card, {"Loop"}, true},
        {"other device's input", true, "", "Device A: Stereo", &cardA, {"Stereo"}, true},
        {"no input", true, "No Input", "No Input", &card, {}, false},
        {"input menu closed", true, "", nullptr, &card, {}, false},
        // An output goes to its device with the whole entry text.
        {"output", false, "None", "Device A: Main", &cardA, {"Device A: Main"}, true},
        {"no output", false, "None", "None", &cardA, {}, false},
        {"output menu closed", false, "", nullptr, &card, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The devices live through all rows, so the names asked for in the row before have to go
        // first.
        card.asked.clear();
        cardA.asked.clear();
        QStringList shown;
        // Takes the place of a user at the menu: it notes the title and returns the chosen action,
        // or null as if the menu had been closed.
        ZuMenuFactory::setRunner([&](QMenu* menu, const QPoint&) -> QAction* {
            shown << menu->title();
            // Searches level by level: submenus are queued behind the menu being read. "Device: In
            // 1" is therefore found in the second round, inside the submenu of "Device". A null
            // pick matches no action, so the search runs to its end.
            QList<QMenu*> menus{menu};
            while (!menus.isEmpty()) {
                for (QAction* action : menus.takeFirst()->actions()) {
                    if (action->menu())
                        menus << action->menu();
                    else if (c.pick && action->text() == QLatin1String(c.pick))
                        return action;
                }
            }
            return nullptr;
        });
        ZuBus* bus = c.input ? devices.selectInputBus(kMediaDeviceAudio, nullptr, {}, QString(), c.firstEntry, "Input")
                             : devices.selectOutputBus(kMediaDeviceAudio, nullptr, {}, QString(), c.firstEntry);
        // The runner holds references to shown and c, which end with this pass of the loop, so it
        // must be taken out before then.
        ZuMenuFactory::setRunner(nullptr);
        // Comparing the whole list checks the title and also that the runner was called exactly
        // once. Output menus come without a title.
        EXPECT_EQ(shown, QStringList{c.input ? "Input" : ""}) << "one menu shown";
        EXPECT_EQ(c.device->asked, c.asked);
        EXPECT_EQ(bus != nullptr, c.bus);
        if (bus)
            devices.releaseBus(bus);
    }
}

TEST(MediaDevicesAudio, TheAudioDeviceRegistersWhileItLives)
{
    ZuMediaDevices devices;
    // The registry already exists when the driver is made. Nothing in this test calls addDevice(),
    // so the device has to register itself.
    auto driver = std::make_unique<ZuTestAudio>(nullptr, 2, 2);
    ASSERT_TRUE(driver->selectDriver(0));
    ZuAudioDevice* device = driver->audioDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(devices.firstDevice(kMediaDeviceAudio), device);
    const QString name = device->ZuMediaDevice::name();
    EXPECT_EQ(name, QStringLiteral("Test Driver A"));
    // Two output channels give three entries: the stereo pair and each channel alone.
    EXPECT_EQ(devices.outputBusEntries(kMediaDeviceAudio, {}),
              QStringList({name + ": Stereo", name + ": Out 1", name + ": Out 2"}));
    ZuBus* bus = devices.createOutputBus(kMediaDeviceAudio, name + ": Out 2");
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->userCount(), 1);
    devices.releaseBus(bus);
    EXPECT_EQ(bus->userCount(), 0);
    // Destroying the driver takes its device along, which must leave the registry by then or a
    // dangling pointer would stay in the list.
    driver.reset();
    EXPECT_TRUE(devices.allDevices().isEmpty());
}

} // namespace
