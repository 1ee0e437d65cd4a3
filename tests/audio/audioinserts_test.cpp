// The insert rack over a stand-in catalogue: its values and menus, applying
// the slot nodes, menu choices that place a plug-in's process in the
// channel's insert chain and take it out, the enable and editor switches,
// and its properties.
#include "audio/izuinsertcatalogue.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "framework/qguivalue.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <vector>

namespace {

// A plug-in's editor window as the rack sees it: closing it (by the rack,
// or by the user on screen) tells windowClosed.
class FakeWindow : public QObject
{
    Q_OBJECT

public:
    // The count falls when a window is destroyed, not when it is closed, so a window waiting for
    // its deferred delete still counts as open. The constructor does not count up;
    // openInsertEditor does that, so a window made elsewhere would drive the count below zero.
    ~FakeWindow() override { --s_open; }
    static int s_open;

public slots:
    // Only tells the listener; the window does not delete itself, so whoever holds it has to.
    void close() { emit windowClosed(); }

signals:
    void windowClosed();
};

int FakeWindow::s_open = 0;

// Lists entries; creates a plain object with a gain process for a listed
// name; opens a window for each but "Chorus", which has no editor; counts
// releases.
class FakeCatalogue : public IZuInsertCatalogue
{
public:
    // Deletes the objects that were never released. Their processes are not touched here:
    // m_processes owns those and frees them with the other members.
    ~FakeCatalogue() override
    {
        for (auto& live : m_live)
            delete live.first;
    }

    void setEntries(const QList<Entry>& entries) { m_entries = entries; }
    // Tells the listeners, as the catalogue does after a walk.
    void announce()
    {
        // A listener whose receiver has been destroyed has a null QPointer and is skipped. Without
        // that check the stored function would run on a rack that no longer exists.
        for (const auto& listener : m_listeners) {
            if (listener.first)
                listener.second();
        }
    }
    int released() const { return m_released; }
    int liveCount() const { return int(m_live.size()); }

    QList<Entry> insertEntries() const override { return m_entries; }
    QObject* createInsert(const QString& name) override
    {
        // The first entry with this display name wins, and its flags are not looked at: "Synth" or
        // "Broken" would be created here too. Keeping such entries out of the menu is therefore
        // the rack's own work, which the menu tests check.
        for (const Entry& entry : m_entries) {
            if (entry.displayName != name)
                continue;
            auto* object = new QObject;
            object->setObjectName(name);
            // A gain of 1.0 leaves samples unchanged. m_live holds a bare pointer to the process
            // while m_processes owns it, so an insert can be released and its process still be
            // there.
            m_processes.push_back(std::make_unique<ZuTestGain>(1.0f));
            m_live[object] = m_processes.back().get();
            return object;
        }
        return nullptr;
    }
    // Looks up by address without reading the object, so an unknown, null or already released
    // insert gives null. The tests use this to tell whether a slot's plug-in is still live.
    ZuAudioProcess* insertProcess(QObject* insert) override
    {
        const auto found = m_live.find(insert);
        return found == m_live.end() ? nullptr : found->second;
    }
    bool releaseInsert(QObject* insert) override
    {
        // Erasing comes first and decides the answer: an insert that is not live returns false, is
        // not deleted a second time and does not count as released.
        if (!m_live.erase(insert))
            return false;
        delete insert;
        ++m_released;
        return true;
    }
    QObject* openInsertEditor(QObject* insert) override
    {
        const auto found = m_live.find(insert);
        // The lookup has to come before objectName(), which would otherwise be read from an object
        // the catalogue does not know. "Chorus" gets null even when live, which gives the tests a
        // plug-in that loads but has no window.
        if (found == m_live.end() || insert->objectName() == QLatin1String("Chorus"))
            return nullptr;
        // Counted up here and down in the window's destructor. The window has no parent, so it
        // lives until the receiver deletes it.
        ++FakeWindow::s_open;
        return new FakeWindow;
    }
    QMetaObject::Connection connectChanged(QObject* receiver, std::function<void()> slot) override
    {
        // Stands in for a signal connection: the receiver is watched by a QPointer in the list.
        // The connection returned is empty, so disconnecting it would not take the listener off.
        m_listeners.emplace_back(receiver, std::move(slot));
        return {};
    }

private:
    QList<Entry> m_entries;
    // The inserts created and not yet released, each with its process. Its size is what liveCount
    // reports, so a leaked plug-in shows up as a count that stays too high.
    std::map<QObject*, ZuAudioProcess*> m_live;
    // Kept to the end: the rack must never delete a process.
    std::vector<std::unique_ptr<ZuTestGain>> m_processes;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_listeners;
    int m_released = 0;
};

// Builds an entry that the rack puts in its menu: the flags are true, true, false. The fixture's
// other entries each differ in one flag, and none of them gets a menu line.
IZuInsertCatalogue::Entry effect(const char* name)
{
    return {QString::fromUtf8(name), true, true, false};
}

class AudioInsertsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five entries of which two, "Echo" and "Chorus", reach the menu, so their menu numbers
        // are 1 and 2 although "Chorus" is listed fifth. The numbers used in the later tests rest
        // on this order.
        m_catalogue.setEntries({effect("Echo"), {QStringLiteral("Synth"), true, true, true},
                                {QStringLiteral("Broken"), false, true, false},
                                {QStringLiteral("Off"), true, false, false}, effect("Chorus")});
        // Set before a test builds its rack, because a new rack already shows the catalogue's
        // entries in its menus.
        ZuAudioInserts::setCatalogue([this]() -> IZuInsertCatalogue* { return &m_catalogue; });
    }
    // The function set above captures this fixture and is held statically, so it must be cleared
    // before the fixture goes.
    void TearDown() override { ZuAudioInserts::setCatalogue({}); }

    // Removes the slot nodes first and then gives up the creator's reference with release, as the
    // rack is reference counted and not to be deleted directly.
    struct RackDeleter
    {
        void operator()(ZuAudioInserts* rack) const
        {
            rack->removeChildren();
            rack->release();
        }
    };
    using RackPtr = std::unique_ptr<ZuAudioInserts, RackDeleter>;

    // The insert values have consecutive ids, one for each slot counted from 0, so slot 3 is id
    // 5000 + 3 = 5003. The enable and edit values are reached the same way from their own first
    // ids.
    static QGuiValue* insertValue(ZuAudioInserts* rack, int slot)
    {
        return rack->valueById(ZuAudioInserts::kInsertValueId + slot);
    }

    // Outlives the catalogue's processes when a test makes it.
    std::unique_ptr<ZuTestAudioSys> m_system;
    // Has to stay below m_system: members are destroyed in reverse order, so the catalogue and its
    // processes go while the audio system is still there.
    FakeCatalogue m_catalogue;
};

TEST_F(AudioInsertsTest, ANewRackHasItsValuesAndMenus)
{
    RackPtr rack(new ZuAudioInserts(nullptr));
    EXPECT_EQ(rack->slotCount(), 16);
    EXPECT_EQ(rack->values().size(), 48);
    EXPECT_EQ(rack->childCount(), 0);
    EXPECT_EQ(rack->findPlugin(0), nullptr);
    // The 48 values are three banks of 16. Names count from 1 and ids from 5000: Insert16 is 5000
    // + 15 = 5015, InsertEnable1 follows at 5016 and InsertEdit1 at 5032. Both switches start at
    // 1, and the insert values start at 0, the "No Fx" line. The first and last of each bank pin
    // down its limits.
    const struct
    {
        const char* name;
        int id;
        double start;
    } cases[] = {{"Insert1", 5000, 0.0},        {"Insert16", 5015, 0.0},  {"InsertEnable1", 5016, 1.0},
                 {"InsertEnable16", 5031, 1.0}, {"InsertEdit1", 5032, 1.0}, {"InsertEdit16", 5047, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiValue* value = rack->valueByName(QString::fromUtf8(c.name));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->id(), c.id);
        EXPECT_EQ(value->value(), c.start);
        EXPECT_TRUE(value->isPersistent());
    }
    const QStringList menu({"No Fx", "MOX3: Echo", "MOX3: Chorus"});
    for (int slot = 0; slot < ZuAudioInserts::kSlotCount; ++slot)
        EXPECT_EQ(insertValue(rack.get(), slot)->menuItems(), menu) << slot;

    // With no catalogue set, a new rack still works and offers the empty choice alone.
    ZuAudioInserts::setCatalogue({});
    RackPtr alone(new ZuAudioInserts(nullptr));
    EXPECT_EQ(insertValue(alone.get(), 0)->menuItems(), QStringList({"No Fx"}));
}

TEST_F(AudioInsertsTest, ACatalogueChangeReplacesEachMenuOnce)
{
    RackPtr rack(new ZuAudioInserts(nullptr));
    // One spy for each slot, since each slot's value carries its own menu and tells of its own
    // changes.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int slot = 0; slot < ZuAudioInserts::kSlotCount; ++slot)
        spies.push_back(std::make_unique<QSignalSpy>(insertValue(rack.get(), slot), &QGuiValue::menuItemsChanged));

    m_catalogue.announce(); // nothing changed
    // An announcement whose entries give the same menu must not emit, or open menus would be
    // rebuilt for nothing.
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0);

    m_catalogue.setEntries({effect("Flanger")});
    m_catalogue.announce();
    for (int slot = 0; slot < ZuAudioInserts::kSlotCount; ++slot) {
        EXPECT_EQ(spies[slot]->count(), 1) << slot;
        EXPECT_EQ(insertValue(rack.get(), slot)->menuItems(), QStringList({"No Fx", "MOX3: Flanger"}));
    }

    // A rack that is gone hears nothing more.
    spies.clear();
    // The catalogue still lists the rack's listener after this. The announcement that follows is
    // harmless only because the receiver was really destroyed; a rack kept alive by a stray
    // reference would still be called.
    rack.reset();
    m_catalogue.announce();
}

TEST_F(AudioInsertsTest, ApplyingLoadsTheNamedPluginsAndShowsThem)
{
    m_catalogue.setEntries({effect("A"), effect("B"), effect("C"), effect("X")});
    RackPtr rack(new ZuAudioInserts(nullptr));
    const struct
    {
        int slot;
        const char* name;
        double shown;
        bool loaded;
        int kind;
    } cases[] = {
        {2, "MOX3: X", 4, true, ZuAudioInsertPlugin::kKindMox3},      // listed fourth
        {0, "MOX3: A", 1, true, ZuAudioInsertPlugin::kKindMox3},
        {5, "MOX3: Missing", 0, false, ZuAudioInsertPlugin::kKindMox3}, // named, shows "No Fx"
        {7, "MOX2: Old Reverb", 0, false, ZuAudioInsertPlugin::kKindNone},
        {9, "Something", 0, false, ZuAudioInsertPlugin::kKindNone},
    };
    // Naming a node loads nothing. The nodes are made out of slot order, so what each slot ends up
    // with must come from its own number and not from the order of creation.
    for (const auto& c : cases)
        rack->obtainPlugin(c.slot)->setPluginName(QString::fromUtf8(c.name));
    // A node named "No Fx" stands for an empty slot, and applying removes it again.
    rack->obtainPlugin(11)->setPluginName(QStringLiteral("No Fx"));
    // The switches keep what they held.
    rack->valueById(ZuAudioInserts::kEnableValueId + 2)->setValue(0.0);
    rack->valueById(ZuAudioInserts::kEditValueId + 2)->setValue(0.0);
    QSignalSpy shown(insertValue(rack.get(), 5), &QGuiValue::valueChangedSignal);

    // A name that cannot be loaded stays on its node, so saving the project again keeps it, though
    // the menu shows 0. The prefix decides the kind: "MOX3: Missing" keeps kKindMox3 without a
    // plug-in, while the "MOX2: " name and the bare one end as kKindNone.
    rack->applyPlugins();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuAudioInsertPlugin* node = rack->findPlugin(c.slot);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->pluginName(), QString::fromUtf8(c.name));
        EXPECT_EQ(insertValue(rack.get(), c.slot)->value(), c.shown);
        EXPECT_EQ(node->plugin() != nullptr, c.loaded);
        EXPECT_EQ(node->pluginKind(), c.kind);
        EXPECT_EQ(node->rack(), rack.get());
    }
    EXPECT_EQ(shown.count(), 1); // told even though it stays 0
    EXPECT_EQ(rack->findPlugin(11), nullptr);
    EXPECT_EQ(rack->valueById(ZuAudioInserts::kEnableValueId + 2)->value(), 0.0);
    EXPECT_EQ(rack->valueById(ZuAudioInserts::kEditValueId + 2)->value(), 0.0);
    // "X" and "A" were loaded. The second apply releases these two and creates two others, so the
    // live count stays at 2 while the released count goes from 0 to 2.
    EXPECT_EQ(m_catalogue.liveCount(), 2);

    // Applying again loads each anew; the old objects go back.
    rack->applyPlugins();
    EXPECT_EQ(m_catalogue.liveCount(), 2);
    EXPECT_EQ(m_catalogue.released(), 2);
    rack.reset();
    EXPECT_EQ(m_catalogue.liveCount(), 0);
}

TEST_F(AudioInsertsTest, PlainNamesAndPlugins)
{
    // The prefix comes off only in its exact form: "MOX3: " or "MOX2: " with capitals and the
    // blank after the colon. An empty name counts as having a plug-in; among these cases only "No
    // Fx" does not.
    const struct
    {
        const char* name;
        const char* plain;
        bool hasPlugin;
    } cases[] = {
        {"MOX3: Echo", "Echo", true},   {"MOX2: Echo", "Echo", true}, {"mox3: Echo", "mox3: Echo", true},
        {"MOX3:Echo", "MOX3:Echo", true}, {"No Fx", "No Fx", false},  {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuAudioInsertPlugin node(nullptr);
        node.setPluginName(QString::fromUtf8(c.name));
        EXPECT_EQ(node.plainPluginName(), QString::fromUtf8(c.plain));
        EXPECT_EQ(node.hasPlugin(), c.hasPlugin);
    }
}

TEST_F(AudioInsertsTest, ClosingAnEditorTurnsItsSwitchOff)
{
    RackPtr rack(new ZuAudioInserts(nullptr));
    ZuAudioInsertPlugin* node = rack->obtainPlugin(2);
    // Asking again for an occupied slot returns the node already there, so callers may use
    // obtainPlugin without checking first.
    EXPECT_EQ(rack->obtainPlugin(2), node);
    QPointer<QObject> window(new QObject);
    node->setEditorWindow(window);
    node->editorWindowClosed();
    // The node deletes its window through deleteLater, which needs the event loop. The test has
    // none running, so it delivers the deferred deletes by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Slot 2 is "InsertEdit3", as names count from 1. The neighbour "InsertEdit2" keeps its
    // starting 1, which shows that just the one switch was turned.
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit3"))->value(), 0.0);
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit2"))->value(), 1.0);

    // Without a window nothing is told; a window left open closes with the slot.
    rack->valueByName(QStringLiteral("InsertEdit3"))->setStoredValue(1.0);
    node->editorWindowClosed();
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit3"))->value(), 1.0);
    QPointer<QObject> open(new QObject);
    node->setEditorWindow(open);
    // No events are delivered after this call, so unloading has to destroy the window at once and
    // not through a deferred delete.
    node->unloadPlugin();
    EXPECT_TRUE(open.isNull());
}

TEST_F(AudioInsertsTest, UnloadingTakesTheProcessFromItsOwnSlot)
{
    m_system = std::make_unique<ZuTestAudioSys>();
    auto channel = std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypePlain, nullptr);
    // The channel must not delete what is in its chain here: "echo" belongs to the catalogue and
    // "other" is on the stack.
    channel->setDeletesInserts(false);
    ZuAudioInserts* rack = channel->insertRack();
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->channel(), channel.get());

    ZuAudioInsertPlugin* node = rack->obtainPlugin(2);
    node->loadPlugin(QStringLiteral("MOX3: Echo"));
    ZuAudioProcess* echo = m_catalogue.insertProcess(node->plugin());
    ASSERT_NE(echo, nullptr);
    ZuTestGain other(0.5f);
    // Moves the plug-in's process to slot 5 and puts a foreign process in the rack's slot 2, so
    // that slot number and process no longer agree.
    channel->setInsert(echo, 5); // not the rack's slot
    channel->setInsert(&other, 2);

    node->unloadPlugin();
    // "echo" is gone although it sat in slot 5, and slot 2 keeps "other". Unloading thus removes
    // by process; going by the slot number would have thrown out the wrong insert.
    EXPECT_EQ(channel->inserts(), QList<ZuAudioProcess*>({&other}));
    EXPECT_EQ(m_catalogue.released(), 1);
    EXPECT_EQ(node->plugin(), nullptr);
    EXPECT_EQ(node->pluginKind(), ZuAudioInsertPlugin::kKindNone);
    // "other" is destroyed before the channel, being declared later, so it has to leave the chain
    // first.
    channel->removeInsert(&other, false);
}

TEST_F(AudioInsertsTest, MenuChoicesPlaceThePluginInTheChannelsChain)
{
    m_system = std::make_unique<ZuTestAudioSys>();
    auto channel = std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypePlain, nullptr);
    ZuAudioInserts* rack = channel->insertRack();
    ASSERT_NE(rack, nullptr);
    QGuiValue* slot3 = insertValue(rack, 3);
    QGuiValue* enable3 = rack->valueById(ZuAudioInserts::kEnableValueId + 3);
    ASSERT_EQ(slot3->menuItems(), QStringList({"No Fx", "MOX3: Echo", "MOX3: Chorus"}));

    // Each step: the value set, then what the slot and the channel hold.
    const struct
    {
        const char* name;
        QGuiValue* value;
        double set;
        const char* held; // the slot node's plug-in, or null for no node
        bool inChain;
        bool enabled;
        int released; // plug-ins given back so far
    } steps[] = {
        {"Echo chosen", slot3, 1, "Echo", true, true, 0},
        {"switched off", enable3, 0, "Echo", true, false, 0},
        {"Chorus replaces it, still off", slot3, 2, "Chorus", true, false, 1},
        {"switched on", enable3, 1, "Chorus", true, true, 1},
        {"No Fx empties the slot", slot3, 0, nullptr, false, false, 2},
        {"a number beyond the menu changes nothing", slot3, 7, nullptr, false, false, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.value->setValue(step.set);
        ZuAudioInsertPlugin* node = rack->findPlugin(3);
        EXPECT_EQ(node != nullptr, step.held != nullptr);
        // The process is looked up again at each step, because replacing the plug-in makes a new
        // object with a new process.
        ZuAudioProcess* process = node ? m_catalogue.insertProcess(node->plugin()) : nullptr;
        if (step.held) {
            ASSERT_NE(process, nullptr);
            EXPECT_EQ(node->pluginName(), QStringLiteral("MOX3: %1").arg(QLatin1String(step.held)));
            EXPECT_EQ(node->plugin()->objectName(), QLatin1String(step.held));
        }
        EXPECT_EQ(channel->inserts(), step.inChain ? QList<ZuAudioProcess*>({process}) : QList<ZuAudioProcess*>());
        EXPECT_EQ(channel->insertEnabled(3), step.enabled);
        EXPECT_EQ(m_catalogue.released(), step.released);
    }

    // Another slot holds its own plug-in in its own insert slot; the
    // channel's end takes the rack and its plug-ins down.
    insertValue(rack, 0)->setValue(1);
    insertValue(rack, 5)->setValue(2);
    EXPECT_EQ(channel->inserts().size(), 2);
    EXPECT_TRUE(channel->insertEnabled(0));
    EXPECT_TRUE(channel->insertEnabled(5));
    // The catalogue still owns both processes, so the channel must take them out of its chain
    // without deleting them, or they would be freed twice.
    channel.reset();
    EXPECT_EQ(m_catalogue.liveCount(), 0);
}

TEST_F(AudioInsertsTest, ApplyingPlacesTheNamedPluginsAsTheirSwitchesSay)
{
    m_system = std::make_unique<ZuTestAudioSys>();
    auto channel = std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypePlain, nullptr);
    ZuAudioInserts* rack = channel->insertRack();
    rack->obtainPlugin(1)->setPluginName(QStringLiteral("MOX3: Echo"));
    rack->obtainPlugin(4)->setPluginName(QStringLiteral("MOX3: Chorus"));
    rack->obtainPlugin(6)->setPluginName(QStringLiteral("MOX3: Missing"));
    // Switches slot 4 off before anything is loaded, as a stored project would hold it; the
    // plug-in must then come into the chain disabled.
    rack->valueById(ZuAudioInserts::kEnableValueId + 4)->setStoredValue(0.0);

    // As a reopened project's channel does when it attaches.
    channel->attach();
    // The chain lists slots 1 and 4 in slot order. Slot 6 adds nothing, because its plug-in is not
    // in the catalogue, but its node and name remain.
    const QList<ZuAudioProcess*> chain = channel->inserts();
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain.at(0), m_catalogue.insertProcess(rack->findPlugin(1)->plugin()));
    EXPECT_EQ(chain.at(1), m_catalogue.insertProcess(rack->findPlugin(4)->plugin()));
    EXPECT_TRUE(channel->insertEnabled(1));
    EXPECT_FALSE(channel->insertEnabled(4));
    EXPECT_EQ(insertValue(rack, 1)->value(), 1.0);
    EXPECT_EQ(insertValue(rack, 4)->value(), 2.0);
    // Applied values are shown, not chosen: nothing was loaded twice.
    EXPECT_EQ(m_catalogue.released(), 0);
    EXPECT_EQ(rack->findPlugin(6)->pluginName(), QStringLiteral("MOX3: Missing"));
}

TEST_F(AudioInsertsTest, TheEditorSwitchOpensAndClosesTheWindow)
{
    RackPtr rack(new ZuAudioInserts(nullptr));
    insertValue(rack.get(), 2)->setValue(1); // Echo, with an editor
    insertValue(rack.get(), 4)->setValue(2); // Chorus, without one
    // Slot 7 is left empty, so its edit switch still holds the starting 1 when the steps begin.
    QGuiValue* edit2 = rack->valueById(ZuAudioInserts::kEditValueId + 2);
    QGuiValue* edit4 = rack->valueById(ZuAudioInserts::kEditValueId + 4);
    QGuiValue* edit7 = rack->valueById(ZuAudioInserts::kEditValueId + 7);
    // A new rack has its edit switches at 1, so choosing the plug-in must have turned this one to
    // 0.
    EXPECT_EQ(edit2->value(), 0.0) << "a chosen plug-in starts with its editor closed";

    const struct
    {
        const char* name;
        std::function<void()> act;
        bool open2;
        double switch2;
        int windows;
    } steps[] = {
        {"switched on: opens", [&] { edit2->setValue(1.0); }, true, 1.0, 1},
        {"on again: still one window", [&] { edit2->applyValue(1.0); }, true, 1.0, 1},
        {"switched off: closes", [&] { edit2->setValue(0.0); }, false, 0.0, 0},
        {"opened by the rack", [&] { EXPECT_TRUE(rack->openEditor(2)); }, true, 1.0, 1},
        {"closed on screen", [&] { static_cast<FakeWindow*>(rack->findPlugin(2)->editorWindow())->close(); },
         false, 0.0, 0},
        {"no editor: the switch falls back", [&] { edit4->setValue(1.0); }, false, 0.0, 0},
        {"an empty slot: likewise", [&] { edit7->applyValue(1.0); }, false, 0.0, 0},
        {"reopened", [&] { edit2->setValue(1.0); }, true, 1.0, 1},
        {"No Fx closes it with the plug-in", [&] { insertValue(rack.get(), 2)->setValue(0); }, false, 0.0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // A closed window may be waiting for its deferred delete, and s_open falls only in its
        // destructor, so the deletes are delivered before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rack->isEditorOpen(2), step.open2);
        EXPECT_EQ(edit2->value(), step.switch2);
        EXPECT_EQ(FakeWindow::s_open, step.windows);
        // "Chorus" opens no window, so its switch must read 0 after each step, also right after
        // being set to 1.
        EXPECT_EQ(edit4->value(), 0.0);
    }
    EXPECT_EQ(edit7->value(), 0.0);
    EXPECT_FALSE(rack->openEditor(7));
}

TEST_F(AudioInsertsTest, PropertiesRoundTrip)
{
    RackPtr rack(new ZuAudioInserts(nullptr));
    rack->valueById(ZuAudioInserts::kInsertValueId + 3)->setValue(2.0);
    rack->valueById(ZuAudioInserts::kEnableValueId + 15)->setValue(0.0);
    ZuAudioInsertPlugin* node = rack->obtainPlugin(3);
    node->loadPlugin(QStringLiteral("MOX3: Chorus"));

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("node"));
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    rack->writeProperties(element, properties);
    QDomElement nodeElement = document.createElement(QStringLiteral("node"));
    QDomElement nodeProperties = document.createElement(QStringLiteral("properties"));
    // The node writes its name and version into its own elements; the rack's properties carry the
    // 48 values. Reading either one back therefore takes its own pair of elements.
    node->writeProperties(nodeElement, nodeProperties);
    EXPECT_EQ(nodeProperties.attribute(QStringLiteral("pluginName")), QStringLiteral("MOX3: Chorus"));
    EXPECT_EQ(nodeProperties.attribute(QStringLiteral("pluginVersion")), QStringLiteral("3"));

    RackPtr copy(new ZuAudioInserts(nullptr));
    // Gives the copy a node that reading must drop, so that old slots do not mix with those of the
    // document.
    copy->obtainPlugin(0);
    copy->readProperties(element, properties);
    EXPECT_EQ(copy->childCount(), 0); // the document's children make them anew
    EXPECT_EQ(copy->valueById(ZuAudioInserts::kInsertValueId + 3)->value(), 2.0);
    EXPECT_EQ(copy->valueById(ZuAudioInserts::kEnableValueId + 15)->value(), 0.0);
    ZuAudioInsertPlugin readNode(nullptr);
    readNode.readProperties(nodeElement, nodeProperties);
    EXPECT_EQ(readNode.pluginName(), QStringLiteral("MOX3: Chorus"));
    EXPECT_EQ(readNode.pluginKind(), ZuAudioInsertPlugin::kKindMox3);
    EXPECT_EQ(readNode.plugin(), nullptr); // loaded only when applied
}

} // namespace

#include "audioinserts_test.moc"
