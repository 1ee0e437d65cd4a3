// The host access root against the simulated host: connection, the
// host's project notifications, opening projects and the plug-in registry.

#include "hostrecorder.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostprojectmanager.h"
#include "host/hostapi/ihosttransport.h"
#include "host/access/izuhostplugin.h"
#include "host/access/izuhostpluginslistener.h"
#include "host/project/izuhostproject.h"
#include "host/access/zumox3hostaccess.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/project/zumox3hostgrouptracks.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/media/zumox3hostprojectadapter.h"
#include "host/access/zumox3hostplugins.h"
#include "host/project/zumox3hostproject.h"
#include "host/devices/zumox3hosttransportdevice.h"
#include "host/devices/zumox3insertdevice.h"
#include "simhost/simhost.h"
#include "simhost/simnode.h"
#include "simhost/simobjecttree.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "support/testprint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each test gets a new host and a root that is not yet connected. The teardown is a test as well:
// a reference left behind or a registration not undone in the host fails there, whatever the test
// body checked.
class HostAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_root = new ZuMox3HostAccess(nullptr);
    }

    void TearDown() override
    {
        // The projects close while the root still exists, so a root left connected by a failed
        // assertion still hears of it.
        for (SimHost::SimProject* project : manager()->projects())
            manager()->close(project);
        if (m_root)
            m_root->release();
        // The instance is null only if the release above gave back the last reference, so a test
        // that keeps one on the root fails here.
        EXPECT_EQ(ZuMox3HostAccess::instance(), nullptr);
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    Tarvik::IHostServices* services() const { return static_cast<Tarvik::IHostServices*>(m_host->context()); }
    SimHost::SimProjectManager* manager() const { return m_host->projectManager(); }
    // The host's log since the mark, only the entries that match.
    QStringList calls(int mark, const QString& pattern) const
    {
        // The pattern may match anywhere in an entry, and the entries keep their order, so the
        // result can be compared with an ordered list of calls.
        return m_host->log().since(mark).filter(QRegularExpression(pattern));
    }
    // The host's mixer and control room: two channels, the first with a child.
    void addMixerObjects()
    {
        // The root looks its objects up by name, so this name and the one of the control room must
        // match the findObject entries expected below.
        m_host->objectTree()->addObject("MOX Mixer", new SimHost::SimNode(&m_host->log(), "Mixer", "mixer"));
        auto* room = new SimHost::SimNode(&m_host->log(), "ControlRoom", "room");
        // The room has "monitor" at index 0 and "talkback" at 1, and "phones" is the child of
        // "monitor". Walked depth first, that gives the three childAtIndex calls the connection
        // test expects: room 0, monitor 0, room 1.
        auto* monitor = room->addChild(new SimHost::SimNode(&m_host->log(), "Channel", "monitor"));
        monitor->addChild(new SimHost::SimNode(&m_host->log(), "Channel", "phones"));
        room->addChild(new SimHost::SimNode(&m_host->log(), "Channel", "talkback"));
        m_host->objectTree()->addObject("MOX Control Room", room);
    }

    std::unique_ptr<SimHost::SimHost> m_host;
    ZuMox3HostAccess* m_root = nullptr;
};

// What the take-down of a project's mirror tells the host: its stored
// session under the module's section, then no more storage notifications.
QStringList teardownOf(const QString& name)
{
    // The two-argument arg() fills both places in one pass, so a "%" in a name is not taken for a
    // place. The section comes from the class itself and follows it when it changes.
    return {QStringLiteral("host %1 IHostObject.setAttribute %2 1")
                .arg(name, QString::fromLatin1(ZuMox3HostProject::sectionKey())),
            QStringLiteral("host %1 IHostProjectDocument.removeStorageNotification").arg(name)};
}

// Each alternative is a piece of a method name: "removeStorage", for one, picks out
// removeStorageNotification.
const QString kTeardownSteps = QStringLiteral("removeStorage|removeDependent|removeProjectNotification|setAttribute");

// The "$" keeps out services whose names merely begin with IHostTransport. "StorageNotification"
// matches both adding and removing, so a removal during the connection would show up as well.
const QString kConnectSteps = QStringLiteral(
    "IHostProjectManager\\.|IHostDeviceManager\\.|StorageNotification|getService IHostTransport$|findObject|childAtIndex");

TEST_F(HostAccessTest, ConnectBuildsTheMirrorInOrderOnceAndReplacesOnlyTheServices)
{
    // The mixer objects go in before the connection, which looks them up as it is made.
    addMixerObjects();
    SimHost::SimProject* first = manager()->open("first");
    SimHost::SimProject* second = manager()->open("second");
    // Opening a project also activates it, so "second" is the active one by now. Going back to
    // "first" shows that the root asks the host and does not simply take the last in the list.
    manager()->activate(first);

    // The mark leaves out the calls made by the setup above.
    int mark = m_host->log().mark();
    m_root->connectHost(services());
    // The root registers for project notifications before it goes through the projects. Each
    // project gets its storage notification as it is reached, and the active project is asked for
    // once both have had theirs. The mixer appears twice: once early on, and again together with
    // the control room.
    EXPECT_EQ(calls(mark, kConnectSteps),
              (QStringList{"host projects IHostProjectManager.addProjectNotification",
                           "host objects IHostObjectTree.findObject MOX Mixer 0",
                           "host devices IHostDeviceManager.addDependent",
                           "host projects IHostProjectManager.projectCount",
                           "host projects IHostProjectManager.projectAt 0",
                           "host first IHostProjectDocument.addStorageNotification",
                           "host projects IHostProjectManager.projectAt 1",
                           "host second IHostProjectDocument.addStorageNotification",
                           "host projects IHostProjectManager.activeProject",
                           "host context IHostServices.getService IHostTransport",
                           "host objects IHostObjectTree.findObject MOX Mixer 0",
                           "host objects IHostObjectTree.findObject MOX Control Room 0",
                           "host room IHostValue.childAtIndex 0", "host monitor IHostValue.childAtIndex 0",
                           "host room IHostValue.childAtIndex 1"}));
    EXPECT_TRUE(m_root->isConnected());
    ASSERT_EQ(m_root->mirrorCount(), 2);
    // Projects listed before connecting are mirrored; the active one is active.
    EXPECT_TRUE(m_root->mirrorOf(first->document())->isActive());
    EXPECT_FALSE(m_root->mirrorOf(second->document())->isActive());
    EXPECT_EQ(m_root->activeProject(), m_root->mirrorForHostProject(first->document()));
    EXPECT_NE(m_root->deviceServer(), nullptr);
    EXPECT_NE(m_root->hostMixer(), nullptr);
    EXPECT_NE(m_root->transportDevice(), nullptr);
    EXPECT_NE(ZuMox3HostGroupTracks::instance(), nullptr);

    ZuMox3HostProject* mirror = m_root->mirrorOf(first->document());
    // The log is marked anew, so that an empty result speaks for the second connection only.
    mark = m_host->log().mark();
    m_root->connectHost(services());
    EXPECT_EQ(calls(mark, kConnectSteps), QStringList()) << "a second connection builds nothing";
    // The same pointer as before: the mirror was kept and not replaced by an equal one.
    EXPECT_EQ(m_root->mirrorOf(first->document()), mirror);
    EXPECT_EQ(m_root->hostServices(), services());

    // Each connection goes; the last one tears down.
    m_root->disconnectHost();
    EXPECT_TRUE(m_root->isConnected());
    mark = m_host->log().mark();
    m_root->disconnectHost();
    // The mirrors go in the host's project order; each one's steps stay together.
    QStringList expected = teardownOf("first") + teardownOf("second");
    // The registrations with the host itself go after the mirrors, the device dependent before the
    // project notification.
    expected << "host devices IHostDeviceManager.removeDependent"
             << "host projects IHostProjectManager.removeProjectNotification";
    EXPECT_EQ(calls(mark, kTeardownSteps), expected);
    EXPECT_FALSE(m_root->isConnected());
    EXPECT_EQ(m_root->mirrorCount(), 0);
    EXPECT_EQ(m_root->deviceServer(), nullptr);
    EXPECT_EQ(ZuMox3HostGroupTracks::instance(), nullptr);
    EXPECT_EQ(m_root->hostServices(), services()) << "the services stay until destruction";
    // One disconnect more than there were connections; the root must simply stay disconnected.
    m_root->disconnectHost();
    EXPECT_FALSE(m_root->isConnected());
}

TEST_F(HostAccessTest, WithoutServicesOrHostInterfacesPartsStayOut)
{
    // Null services do not count as a connection.
    m_root->connectHost(nullptr);
    EXPECT_FALSE(m_root->isConnected());

    // The interfaces are switched off before the connection. The project below is still opened in
    // the host's manager, so the lack of mirrors comes from the missing interface and not from a
    // lack of projects.
    m_host->disable(Tarvik::IHostProjectManager::iid);
    m_host->disable(Tarvik::IHostTransport::iid);
    manager()->open("song");
    m_root->connectHost(services());
    EXPECT_TRUE(m_root->isConnected());
    EXPECT_EQ(m_root->mirrorCount(), 0) << "no project manager, no mirrors";
    EXPECT_EQ(m_root->activeProject(), nullptr);
    EXPECT_EQ(m_root->transportDevice(), nullptr);
    EXPECT_EQ(m_root->hostMixer(), nullptr) << "no \"MOX Mixer\" object";
    EXPECT_EQ(m_root->createProjectAdapter(), nullptr);
    m_root->disconnectHost();
}

TEST_F(HostAccessTest, TheRootAnswersItsNotificationsAndMakesAdapters)
{
    struct Row
    {
        const char* name;
        Tarvik::TUID iid;
        bool answered;
    };
    const Row rows[] = {
        {"edit hook", Tarvik::IProjectEditHook::iid, true},
        {"project notification", Tarvik::IProjectNotification::iid, true},
        {"storage notification", Tarvik::IProjectStorageNotification::iid, true},
        {"device dependent", Tarvik::IDeviceDependent::iid, false},
    };
    // All queries start from one of the root's interfaces, and the others must be reachable from
    // there.
    auto* unknown = static_cast<Tarvik::IProjectNotification*>(m_root);
    for (const Row& row : rows) {
        void* answer = nullptr;
        // Compares the outcome with the expected flag, so one line covers the interfaces that are
        // answered and the one that is refused.
        EXPECT_EQ(unknown->queryInterface(row.iid, &answer) == Tarvik::kResultOk, row.answered) << row.name;
        // An answer comes with a reference of its own. If it were kept, the root would outlive the
        // teardown and the instance check there would fail.
        if (answer)
            static_cast<Tarvik::FUnknown*>(answer)->release();
    }
    EXPECT_TRUE(m_root->isKindOf("ZuMox3HostAccess"));
    // With true the base classes count as well; with false only the class itself does, so the same
    // name gives two answers.
    EXPECT_TRUE(m_root->isClass("FObject", true));
    EXPECT_FALSE(m_root->isClass("FObject", false));

    m_root->connectHost(services());
    // Being connected is not enough for an adapter: it is made for the active project, and none is
    // open yet.
    EXPECT_EQ(m_root->createProjectAdapter(), nullptr) << "no active project";
    manager()->open("song");
    ZuHostProjectAdapter* projectAdapter = m_root->createProjectAdapter();
    ASSERT_NE(projectAdapter, nullptr);
    // The adapter must point to the mirror that the root names as active.
    EXPECT_EQ(static_cast<ZuMox3HostProjectAdapter*>(projectAdapter)->hostProject(), m_root->activeProject());
    ZuHostMediaProjectAdapter* mediaAdapter = m_root->createMediaProjectAdapter();
    ASSERT_NE(mediaAdapter, nullptr);
    EXPECT_EQ(mediaAdapter->validator(), nullptr);
    // The qualifier says which base's release() is meant.
    mediaAdapter->ZuObject::release();
    projectAdapter->release();
    m_root->disconnectHost();
}

// A step and the complete log it must leave. An extra call or a changed order fails the row just
// as a missing call does.
struct NotificationRow
{
    const char* name;
    std::function<void()> step;
    QStringList expected;
};

TEST_F(HostAccessTest, HostNotificationsReachListenersAndTasks)
{
    QStringList log;
    HostRecorder a("A", &log);
    HostRecorder b("B", &log);
    // This one is not added as a listener. It becomes a task of the song's mirror in the "stored"
    // row, so its entries start there.
    HostRecorder task("T", &log);
    m_root->addProjectListener(&a);
    m_root->addProjectListener(&b);
    m_root->connectHost(services());

    SimHost::SimProject* song = nullptr;
    // A project the manager never opened, so the root has no mirror for it. The rows use it to
    // show that such a project is passed over.
    auto* stranger = new SimHost::SimProject(&m_host->log(), "stranger");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The rows build on one another: the first sets the song that the later ones use, and the last
    // closes it. Opening gives two rounds of activation, each to A and then to B.
    const std::vector<NotificationRow> rows = {
        {"opened new", [&] { song = manager()->open("song"); },
         {"A activated song", "B activated song", "A activated song", "B activated song"}},
        {"opened known", [&] { m_root->projectOpened(song->document()); }, {}},
        {"activated without mirror", [&] { m_root->projectActivated(stranger->document()); }, {}},
        {"deactivated", [&] { manager()->deactivate(); }, {"A deactivated song", "B deactivated song"}},
        {"activated with mirror", [&] { manager()->activate(song); }, {"A activated song", "B activated song"}},
        {"stored", [&] {
             // Added in the middle of the table on purpose: the task must hear of the store now
             // and of its detaching once the project has closed.
             m_root->mirrorForHostProject(song->document())->addProjectTask(&task);
             manager()->store(song, dir.filePath("song.prj"));
         },
         {"T stored song"}},
        {"edited", [&] { manager()->edited(song); }, {}},
        {"can-close with one of two refusing", [&] {
             // B refuses and A does not: one refusal is enough to keep the project open, and both
             // are still asked. The stranger may close without anyone being asked, so the log
             // holds just two entries.
             b.setRefusesClose(true);
             EXPECT_FALSE(manager()->requestClose(song));
             EXPECT_EQ(m_root->canCloseProject(stranger->document(), 0, 0), Tarvik::kResultOk);
         },
         {"A canClose", "B canClose"}},
        {"closed", [&] {
             // The listeners hear first that the project is no longer active, then that it is
             // closed; the task is detached last.
             b.setRefusesClose(false);
             manager()->close(song);
         },
         {"A deactivated song", "B deactivated song", "A closed song", "B closed song", "T detached song"}},
    };
    for (const NotificationRow& row : rows) {
        // Cleared for every row, so that each is compared with its own entries only.
        log.clear();
        row.step();
        EXPECT_EQ(log, row.expected) << row.name;
    }
    EXPECT_EQ(m_root->mirrorCount(), 0);
    // The test made this project itself and so has to give up its reference.
    stranger->release();
    m_root->disconnectHost();
}

TEST_F(HostAccessTest, AListenerMayLeaveWhileTold)
{
    QStringList log;
    HostRecorder a("A", &log);
    HostRecorder b("B", &log);
    HostRecorder c("C", &log);
    for (HostRecorder* listener : {&a, &b, &c})
        m_root->addProjectListener(listener);
    m_root->connectHost(services());
    SimHost::SimProject* song = manager()->open("song");

    // A leaves and takes C with it: B is still told, C no more.
    a.onNextCall([&] {
        m_root->removeProjectListener(&a);
        m_root->removeProjectListener(&c);
    });
    // Opening the song has already told the listeners, and those entries are not part of the
    // check.
    log.clear();
    manager()->deactivate();
    EXPECT_EQ(log, (QStringList{"A deactivated song", "B deactivated song"}));
    log.clear();
    // The second round shows that both removals last: B alone is left.
    manager()->activate(song);
    EXPECT_EQ(log, QStringList{"B activated song"});
    m_root->disconnectHost();
}

TEST_F(HostAccessTest, OpeningAnotherProjectKeepsTheActiveOnesDevices)
{
    // Needed here, because the lookups of the control room are what the test counts.
    addMixerObjects();
    m_root->connectHost(services());
    SimHost::SimProject* song = manager()->open("song");
    // Host order: opened (mirror made while song is active), then the host
    // switches; the mirror of song stays active until deactivated.
    auto* other = new SimHost::SimProject(&m_host->log(), "other");
    int mark = m_host->log().mark();
    // Called on the root directly and not through the manager, so the host does not switch and the
    // song stays active.
    m_root->projectOpened(other->document());
    EXPECT_EQ(calls(mark, "findObject MOX Control Room").size(), 1) << "the active song's control room again";
    mark = m_host->log().mark();
    m_root->projectClosed(other->document());
    // Closing the other project brings one more lookup too, again for the song that is still
    // active.
    EXPECT_EQ(calls(mark, "findObject MOX Control Room").size(), 1);
    EXPECT_EQ(m_root->mirrorCount(), 1);
    other->release();

    manager()->close(song);
    // Marked after the song has closed, so that the calls made by closing it are not counted.
    mark = m_host->log().mark();
    auto* late = new SimHost::SimProject(&m_host->log(), "late");
    m_root->projectOpened(late->document());
    EXPECT_TRUE(calls(mark, "findObject").isEmpty()) << "no active mirror, nothing to announce";
    m_root->projectClosed(late->document());
    late->release();
    m_root->disconnectHost();
}

// Projects listed at connection, then those opened later, whatever their
// addresses; a closed one leaves its place.
TEST_F(HostAccessTest, TheTakeDownFollowsTheHostsProjectOrder)
{
    const QStringList names = {"listed", "opened", "closed", "last"};
    manager()->open(names.at(0));
    m_root->connectHost(services());
    SimHost::SimProject* closed = nullptr;
    // mid(1) leaves out "listed", which was open before the connection. The other three are opened
    // while connected and reach the root by notification.
    for (const QString& name : names.mid(1)) {
        SimHost::SimProject* project = manager()->open(name);
        if (name == QLatin1String("closed"))
            closed = project;
    }
    manager()->close(closed);
    // Four were opened and one was closed, so three mirrors remain.
    ASSERT_EQ(m_root->mirrorCount(), 3);
    const int mark = m_host->log().mark();
    m_root->disconnectHost();
    const QStringList hostSteps = {"host devices IHostDeviceManager.removeDependent",
                                   "host projects IHostProjectManager.removeProjectNotification"};
    // "closed" leaves no gap and no steps of its own, and "last" follows right after "opened". The
    // two host steps come once, at the very end.
    EXPECT_EQ(calls(mark, kTeardownSteps), teardownOf("listed") + teardownOf("opened") + teardownOf("last") + hostSteps);
}

TEST_F(HostAccessTest, OpenProjectHandsThePathsToTheLoader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("song.prj");
    // The file has to exist for the loader to accept it. "missing.prj" below is never made, and
    // the loader turns that one down.
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    // The same refused name is used once as the project path and once as the working path, so both
    // are shown to be checked.
    m_host->refusePath("refused");
    m_root->connectHost(services());

    // Besides the result, each row names the calls that must reach the loader. An empty list means
    // that the root gave up before asking it. An empty working path reaches the loader as null.
    struct Row
    {
        const char* name;
        QString path;
        QString workingPath;
        bool opened;
        QStringList loaderCalls;
    };
    const std::vector<Row> rows = {
        {"empty", "", "", false, {}},
        {"one path", file, "", true, {"host context IHostProjectLoader.openProject " + file + " null"}},
        {"two paths", file, dir.path(), true,
         {"host context IHostProjectLoader.openProject " + file + " " + dir.path()}},
        {"refused path", "refused", "", false, {}},
        {"refused working path", file, "refused", false, {}},
        {"loader refuses", dir.filePath("missing.prj"), "", false,
         {"host context IHostProjectLoader.openProject " + dir.filePath("missing.prj") + " null"}},
    };
    for (const Row& row : rows) {
        // A mark for each row, so that it sees only its own calls to the loader.
        const int mark = m_host->log().mark();
        EXPECT_EQ(m_root->openProject(row.path, row.workingPath), row.opened) << row.name;
        EXPECT_EQ(calls(mark, "openProject"), row.loaderCalls) << row.name;
    }
    ASSERT_EQ(manager()->projects().size(), 1) << "the second open activates the open project";
    EXPECT_NE(m_root->mirrorForHostProject(manager()->projects().first()->document()), nullptr);
    m_root->disconnectHost();
}

// Keeps the pointer next to the text, so a test can tell which plug-in a message was about even
// where names repeat.
class PluginsRecorder : public IZuHostPluginsListener
{
public:
    void hostPluginAdded(IZuHostPlugin* plugin, const QString& name) override
    {
        log.append({plugin, "added " + name});
    }
    void hostPluginRemoved(IZuHostPlugin* plugin, const QString& name) override
    {
        log.append({plugin, "removed " + name});
    }
    QList<QPair<IZuHostPlugin*, QString>> log;
};

TEST_F(HostAccessTest, ThePluginRegistryKeepsTheLatestNameAndTellsItsListeners)
{
    ZuMox3HostPlugins* plugins = ZuMox3HostPlugins::instance();
    ASSERT_NE(plugins, nullptr);
    auto* first = new ZuMox3InsertDevice(nullptr, IZuHostDevice::kInsertedEffect, nullptr, nullptr, nullptr, "Reverb");
    auto* second = new ZuMox3InsertDevice(nullptr, IZuHostDevice::kInsertedEffect, nullptr, nullptr, nullptr, "EQ");
    PluginsRecorder listener;
    plugins->addPluginsListener(&listener);
    // The listener is added twice and a null after it. Each message still shows up once in the log
    // below, so neither of the two has an effect.
    plugins->addPluginsListener(&listener);
    plugins->addPluginsListener(nullptr);

    plugins->pluginRemoved(first);
    EXPECT_TRUE(listener.log.isEmpty()) << "never registered";
    plugins->pluginLoaded(first, "Reverb");
    // The same device under another name: the registry replaces "Reverb" by "Delay" and tells its
    // listeners "added" a second time.
    plugins->pluginLoaded(first, "Delay");
    plugins->pluginLoaded(second, "EQ");
    EXPECT_EQ(plugins->hostPlugins(),
              (QMap<IZuHostPlugin*, QString>{{first->hostPlugin(), "Delay"}, {second->hostPlugin(), "EQ"}}));
    plugins->pluginRemoved(first);
    // The second removal finds nothing and stays silent. The one before it reports "Delay", the
    // latest name and not the first.
    plugins->pluginRemoved(first);
    EXPECT_EQ(listener.log, (QList<QPair<IZuHostPlugin*, QString>>{{first->hostPlugin(), "added Reverb"},
                                                                  {first->hostPlugin(), "added Delay"},
                                                                  {second->hostPlugin(), "added EQ"},
                                                                  {first->hostPlugin(), "removed Delay"}}));
    // One removal is enough although the listener was added twice: the log stays at 3 added and 1
    // removed, 4 entries in all.
    plugins->removePluginsListener(&listener);
    plugins->pluginRemoved(second);
    EXPECT_EQ(listener.log.size(), 4);
    EXPECT_TRUE(plugins->hostPlugins().isEmpty());
    // The plug-in part counts the device.
    EXPECT_EQ(first->hostPlugin()->retain(), 2);
    EXPECT_EQ(first->hostPlugin()->release(), 1);
    // Gives up the test's reference to each device, after the registry has let go of both.
    first->ZuObject::release();
    second->ZuObject::release();
}

} // namespace
