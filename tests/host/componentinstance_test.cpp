// The component instance inside the simulated host: initialise and
// terminate in the host's log, each host service missing in turn, the
// host-info answers, the host's File commands, host windows from templates
// and the transport follow.
#include "componentfixture.h"

#include "app/zupluginobject.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/zutransport.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "framework/sdkbase/ihostwindow.h"
#include "framework/zumox3window.h"
#include "host/component/zumox3componentaudiostream.h"
#include "host/component/zumox3componentcontroller.h"
#include "host/component/zumox3componentinstance.h"
#include "host/access/zumox3hostaccess.h"
#include "host/access/zumox3hostvalue.h"
#include "simhost/simcommands.h"
#include "simhost/simdevicemanager.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simsignaturemap.h"
#include "simhost/simtempomap.h"
#include "simhost/simtransport.h"
#include "simhost/simwindow.h"
#include "simhost/simwindowservice.h"

#include <QDir>
#include <QTest>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace Tarvik;
using InstanceTest = ComponentFixture;

// Upper limit for waiting on the follow timer. The wait ends as soon as its condition holds, so a
// passing run does not spend the 30 seconds.
constexpr int kGenerousMs = 30000;

// The instance's own calls, the marker values binding the host's nodes, then
// the root connecting: the song's mirror reads its section.
const QStringList kInitialiseCalls = {
    "host context FUnknown.queryInterface IHostServices",
    "host context IHostServices.getService IHostAudioStreamService",
    "host audio streams FUnknown.queryInterface IHostAudioStreamService",
    "host context IHostServices.getService IHostLocale",
    "host locale FUnknown.queryInterface IHostLocale",
    "host locale IHostLocale.getLanguage 128",
    "host context FUnknown.queryInterface IHostApplicationInfo",
    "host context IHostApplicationInfo.getName 256",
    "host context IHostServices.getService IHostWindowService",
    "host windows FUnknown.queryInterface IHostWindowService",
    "host context IHostServices.getService IHostProjectManager",
    "host projects FUnknown.queryInterface IHostProjectManager",
    "host projects IHostProjectManager.addProjectNotification",
    "host projects IHostProjectManager.activeProject",
    "host song IHostProjectDocument.addStorageNotification",
    "host context IHostServices.getService IHostDeviceManager",
    "host devices FUnknown.queryInterface IHostDeviceManager",
    "host devices IHostDeviceManager.addDependent",
    "host context IHostServices.getService IHostTransportState",
    "host transport FUnknown.queryInterface IHostTransportState",
    "host transport IHostTransportState.findValue gotoPrevMarker",
    "host context FUnknown.queryInterface IHostServices",
    "host gotoPrevMarker FUnknown.queryInterface 2E61B9C2",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.registerDependent",
    "host gotoPrevMarker FUnknown.queryInterface FUnknown",
    "host transport IHostTransportState.findValue gotoNextMarker",
    "host context FUnknown.queryInterface IHostServices",
    "host gotoNextMarker FUnknown.queryInterface 2E61B9C2",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.registerDependent",
    "host gotoNextMarker FUnknown.queryInterface FUnknown",
    "host transport IHostTransportState.addTransportSlave",
    "host context FUnknown.queryInterface IHostServices",
    "host context FUnknown.queryInterface IHostServices",
    "host context IHostServices.getService IHostProjectManager",
    "host projects FUnknown.queryInterface IHostProjectManager",
    "host projects IHostProjectManager.addProjectNotification",
    "host context FUnknown.queryInterface IHostServices",
    "host context IHostServices.getService IHostObjectTree",
    "host objects FUnknown.queryInterface IHostObjectTree",
    "host objects IHostObjectTree.findObject MOX Mixer 0",
    "host context IHostServices.getService IHostDeviceManager",
    "host devices FUnknown.queryInterface IHostDeviceManager",
    "host devices IHostDeviceManager.addDependent",
    "host projects IHostProjectManager.projectCount",
    "host projects IHostProjectManager.projectAt 0",
    "host song FUnknown.queryInterface IHostObject",
    "host context FUnknown.queryInterface IHostServices",
    "host song FUnknown.queryInterface 5354D6AC",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.registerDependent",
    "host song FUnknown.queryInterface FUnknown",
    "host song IHostProject.container 0",
    "host song IHostProject.mediaPool",
    "host context IHostServices.getService IHostMediaPool",
    "host media pool FUnknown.queryInterface IHostMediaPool",
    "host song FUnknown.queryInterface IHostObject",
    "host song IHostObject.getAttribute ZuMox3HostProjectAttributesName_Orvanta",
    "host song FUnknown.queryInterface IHostObject",
    "host song IHostObject.getAttribute ZuMox3HostProjectAttributesName_Orvanta",
    "host song IHostProjectDocument.addStorageNotification",
    "host projects IHostProjectManager.activeProject",
    "host song FUnknown.queryInterface IHostObject",
    "host song IHostObject.getAttribute ZuMox3HostProjectAttributesName_Orvanta",
    "host context IHostServices.getService IHostTransport",
    "host transport FUnknown.queryInterface IHostTransport",
    "host transport FUnknown.queryInterface IHostTransport",
    "host context FUnknown.queryInterface IHostServices",
    "host transport FUnknown.queryInterface IHostTransportState",
    "host transport IHostTransportState.addTransportSlave",
    "host context IHostServices.getService IHostObjectTree",
    "host objects FUnknown.queryInterface IHostObjectTree",
    "host objects IHostObjectTree.findObject MOX Mixer 0",
    "host context FUnknown.queryInterface IHostServices",
    "host context FUnknown.queryInterface IHostServices",
    // The process object's set-up takes the active project.
    "host projects IHostProjectManager.activeProject",
    "host projects IHostProjectManager.activeProject",
    "host projects IHostProjectManager.activeProject",
};

// The marker values let go of their nodes, the instance unhooks itself, and
// the root's last connection goes: the song's mirror writes its session.
const QStringList kTerminateCalls = {
    "host transport IHostTransportState.removeTransportSlave",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.unregisterDependent",
    "host gotoPrevMarker FUnknown.queryInterface FUnknown",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.unregisterDependent",
    "host gotoNextMarker FUnknown.queryInterface FUnknown",
    "host devices IHostDeviceManager.removeDependent",
    "host context IHostServices.getService IHostTermination",
    "host termination FUnknown.queryInterface IHostTermination",
    "host termination IHostTermination.instanceTerminating null",
    "host context IHostServices.getService IHostCommands",
    "host commands FUnknown.queryInterface IHostCommands",
    "host commands IHostCommands.removeActionHandler",
    "host projects IHostProjectManager.removeProjectNotification",
    "host projects IHostProjectManager.projectCount",
    "host projects IHostProjectManager.projectAt 0",
    "host song IHostProjectDocument.removeStorageNotification",
    "host transport FUnknown.queryInterface IHostTransportState",
    "host transport IHostTransportState.removeTransportSlave",
    "host song FUnknown.queryInterface IHostObject",
    "host song IHostObject.getAttribute ZuMox3HostProjectAttributesName_Orvanta",
    "host song FUnknown.queryInterface IHostObject",
    "host context IHostServices.getService IHostAttributeList",
    "host attributes FUnknown.queryInterface IHostAttributeList",
    "host attributes IHostAttributeList.set ProjectSession",
    "host attributes IHostAttributeList.set RecordingSessionNumber",
    "host song IHostObject.setAttribute ZuMox3HostProjectAttributesName_Orvanta 1",
    // The process object, told its project went, takes the active one.
    "host projects IHostProjectManager.activeProject",
    "host context IHostServices.getService IUpdateHandler",
    "host updateHandler FUnknown.queryInterface IUpdateHandler",
    "host updateHandler IUpdateHandler.unregisterDependent",
    "host song FUnknown.queryInterface FUnknown",
    "host song IHostProjectDocument.removeStorageNotification",
    "host devices IHostDeviceManager.removeDependent",
    "host projects IHostProjectManager.removeProjectNotification",
    "host audio streams IHostAudioStreamService.stopPulling",
};

// Compares the complete call sequence in both directions, so an added, dropped or reordered host
// call fails here. The expected lists belong to this arrangement: two marker values and one open
// project named "song". Changing the arrangement means changing the lists with it.
TEST_F(InstanceTest, InitialiseAndTerminateCallTheHostInOrder)
{
    // The marker values must exist before initialise, which looks them up by name with findValue
    // and registers for updates on the nodes it finds.
    m_host->transport()->addValue("gotoPrevMarker");
    m_host->transport()->addValue("gotoNextMarker");
    // Deliberately different from the name given to the plug-in object in SetUp. The check of
    // hostName() further down then shows that the process object reports the plug-in object's name
    // and not the application's.
    m_host->setApplicationName(QStringLiteral("Studio Host"));
    // Opened before initialise, so the instance finds it through activeProject and the root
    // through projectAt 0, instead of being notified about it later.
    SimHost::SimProject* song = m_host->projectManager()->open(QStringLiteral("song"));

    // Taken after the preparations, so that opening the song and adding the values do not show up
    // in the compared calls.
    int mark = m_host->log().mark();
    ASSERT_EQ(initialize(), kResultOk);
    EXPECT_EQ(hostCalls(mark), kInitialiseCalls);
    ASSERT_NE(m_instance->controller(), nullptr);
    ASSERT_NE(m_instance->processObject(), nullptr);
    ASSERT_NE(m_instance->audioStream(), nullptr);
    EXPECT_EQ(m_instance->activeProject(), song->document());
    ASSERT_NE(m_instance->previousMarkerValue(), nullptr);
    ASSERT_NE(m_instance->nextMarkerValue(), nullptr);
    // The instance's values carry their own names: the host's gotoPrevMarker is bound to
    // prevMarker, and gotoNextMarker to nextMarker.
    EXPECT_EQ(m_instance->previousMarkerValue()->name(), QStringLiteral("prevMarker"));
    EXPECT_EQ(m_instance->nextMarkerValue()->name(), QStringLiteral("nextMarker"));
    // The host's answers reached the process object; the root is connected.
    EXPECT_EQ(m_instance->processObject()->hostName(), "Mox3HostName");
    ASSERT_NE(ZuMox3HostAccess::instance(), nullptr);
    EXPECT_TRUE(ZuMox3HostAccess::instance()->isConnected());
    EXPECT_EQ(song->storageNotifications().size(), 2) << "the instance and the root";

    // A fresh mark, so the second comparison starts at terminate and leaves out whatever the
    // checks above may have logged.
    mark = m_host->log().mark();
    EXPECT_EQ(terminate(), kResultOk);
    EXPECT_EQ(hostCalls(mark), kTerminateCalls);
    EXPECT_EQ(m_instance->controller(), nullptr);
    EXPECT_EQ(m_instance->processObject(), nullptr);
    EXPECT_EQ(m_instance->audioStream(), nullptr);
    EXPECT_EQ(m_instance->previousMarkerValue(), nullptr);
    // The root object still exists after terminate and is merely disconnected, which is why it can
    // be asked here. It goes away when the instance is released, as
    // ReleaseWithoutTerminateTerminatesFirst checks.
    EXPECT_FALSE(ZuMox3HostAccess::instance()->isConnected());
    EXPECT_TRUE(song->storageNotifications().isEmpty());
    m_host->projectManager()->close(song);
}

// Runs a full initialise and terminate once per case, with one host service switched off.
// Initialise must still succeed and create the controller, the process object and the audio
// stream; what the missing service would have provided is tested by the case's own check.
TEST_F(InstanceTest, EachMissingServiceSkipsOnlyItsHook)
{
    struct Case
    {
        const char* name;
        TUID iid;
        // Called between initialise and terminate, while the hooks are in place. Left empty where
        // the common checks are enough, as for the locale.
        std::function<void(SimHost::SimHost&, ZuMox3ComponentInstance*)> check;
    };
    const Case cases[] = {
        {"locale", Iid::IHostLocale, {}},
        {"windows", Iid::IHostWindowService,
         [](SimHost::SimHost&, ZuMox3ComponentInstance* instance) {
             // Without a window service there is nothing to open the window with, so the caller
             // gets null and has to expect it.
             EXPECT_EQ(instance->openWindow(QStringLiteral("A"), QStringLiteral("A"), {400, 300}), nullptr);
         }},
        {"projects", Iid::IHostProjectManager,
         [](SimHost::SimHost& host, ZuMox3ComponentInstance* instance) {
             // Zero covers both the instance and the root. With the service present they register
             // one notification apiece, as the count of 2 in
             // InitialiseAgainAfterTerminateBuildsAnew shows.
             EXPECT_EQ(host.projectManager()->notificationCount(), 0);
             EXPECT_EQ(instance->activeProject(), nullptr);
         }},
        {"devices", Iid::IHostDeviceManager,
         [](SimHost::SimHost& host, ZuMox3ComponentInstance*) {
             // The same holds for devices: neither the instance nor the root may have added itself
             // as a dependent.
             EXPECT_EQ(host.deviceManager()->dependentCount(), 0);
         }},
        {"transport", Iid::IHostTransportState,
         [](SimHost::SimHost&, ZuMox3ComponentInstance* instance) {
             // The host does have a gotoPrevMarker value in this test, so a null here comes from
             // the missing transport service and not from a missing value.
             EXPECT_EQ(instance->previousMarkerValue(), nullptr);
             EXPECT_FALSE(instance->isRecording());
         }},
        {"commands", Iid::IHostCommands,
         [](SimHost::SimHost& host, ZuMox3ComponentInstance* instance) {
             // The new project is created by the host's commands, so without that service the call
             // must pass quietly and leave the project list empty.
             instance->newProject();
             EXPECT_TRUE(host.projectManager()->projects().isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the first pass this drops the instance made by SetUp, before the host beside it is
        // replaced. On later passes the pointer is already null and the call does nothing.
        releaseInstance();
        m_host = std::make_unique<SimHost::SimHost>();
        m_host->transport()->addValue("gotoPrevMarker");
        // Has to come before initialise, because that is when the instance asks the context for
        // its services.
        m_host->disable(c.iid);
        auto* plugin = new ZuPluginObject(QStringLiteral("Mox3HostName"));
        m_instance = new ZuMox3ComponentInstance(plugin);
        plugin->release();
        ASSERT_EQ(initialize(), kResultOk);
        EXPECT_NE(m_instance->controller(), nullptr);
        EXPECT_NE(m_instance->processObject(), nullptr);
        EXPECT_NE(m_instance->audioStream(), nullptr);
        // An empty std::function converts to false; calling it would throw std::bad_function_call.
        if (c.check)
            c.check(*m_host, m_instance);
        EXPECT_EQ(terminate(), kResultOk);
        releaseInstance();
        // Checked per case because the next pass replaces this host. The fixture's tear-down sees
        // just the last one.
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }
}

// Two degrees of poverty: first a context that still answers IHostServices but has seven services
// switched off, then contexts that offer no host services whatever. The first must initialise
// normally, the second must be refused.
TEST_F(InstanceTest, HostServicesAloneOrNoServicesAtAll)
{
    m_host->transport()->addValue("gotoPrevMarker");
    for (const TUID& iid : {Iid::IHostLocale, Iid::IHostWindowService, Iid::IHostProjectManager,
                            Iid::IHostDeviceManager, Iid::IHostTransportState, Iid::IHostCommands,
                            Iid::IHostTermination})
        m_host->disable(iid);
    ASSERT_EQ(initialize(), kResultOk);
    EXPECT_NE(m_instance->controller(), nullptr);
    EXPECT_NE(m_instance->processObject(), nullptr);
    EXPECT_NE(m_instance->audioStream(), nullptr);
    // Null although the value was added above, since the transport service that would find it is
    // disabled.
    EXPECT_EQ(m_instance->previousMarkerValue(), nullptr);
    EXPECT_EQ(m_instance->nextMarkerValue(), nullptr);
    EXPECT_EQ(terminate(), kResultOk);

    // A context without host services: 1, the objects made so far stay
    // until terminate.
    SimHost::SimProject* stranger = m_host->projectManager()->open(QStringLiteral("stranger"));
    // Placed after opening the project, so that the log holds nothing but what the refused
    // initialise asks for.
    const int mark = m_host->log().mark();
    // A project's own interface stands in for the context. It answers queryInterface but not for
    // IHostServices, so initialise gives up after that single question. The fixture's initialize()
    // cannot be used here because it passes the real context.
    EXPECT_EQ(static_cast<IPluginBase*>(m_instance)->initialize(stranger->unknown()), kResultFalse);
    EXPECT_EQ(hostCalls(mark), QStringList{"host stranger FUnknown.queryInterface IHostServices"});
    EXPECT_NE(m_instance->controller(), nullptr);
    EXPECT_NE(m_instance->processObject(), nullptr);
    EXPECT_NE(m_instance->audioStream(), nullptr);
    // A null context is refused with the same result. This runs without a terminate in between, so
    // the objects from the previous attempt still exist when it is called.
    EXPECT_EQ(static_cast<IPluginBase*>(m_instance)->initialize(nullptr), kResultFalse);
    // Terminate succeeds after a refused initialise too and clears what was made, so a caller can
    // clean up in the same way in both situations.
    EXPECT_EQ(terminate(), kResultOk);
    EXPECT_EQ(m_instance->processObject(), nullptr);
    m_host->projectManager()->close(stranger);
}

// Follows the sample rate from the project through the instance into the audio driver, and checks
// who the driver serves before and after terminate. Both cases use the same instance, so the
// second one also initialises again after a terminate.
TEST_F(InstanceTest, TheDriverGetsTheInstanceRateAndTheHostBlock)
{
    struct Case
    {
        const char* name;
        float projectRate; // 0: no project reported before initialise
        double expectedRate;
    };
    // Without a project the driver is expected to run at 48000. The other case uses 44100 so that
    // a rate taken from the project cannot be mistaken for that default. Both numbers are exact as
    // float and as double, so comparing them for equality is sound.
    const Case cases[] = {{"no project", 0.0f, 48000.0}, {"a 44.1 kHz project", 44100.0f, 44100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHost::SimProject* project = nullptr;
        if (c.projectRate > 0) {
            project = m_host->projectManager()->open(QStringLiteral("rate"));
            project->setSampleRate(c.projectRate);
            // Called by hand because the instance registers for project notifications during
            // initialise. Before that, the host has no way to tell it about the project.
            m_instance->projectActivated(project->document());
        }
        ASSERT_EQ(initialize(), kResultOk);
        // The pointer is used again after terminate to look at the client list, so the driver has
        // to outlive terminate.
        ZuPluginAudio* driver = m_instance->pluginAudio();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->sampleRate(), c.expectedRate);
        EXPECT_EQ(driver->blockSize(), ZuMox3ComponentInstance::kHostBlockSize);
        EXPECT_EQ(driver->primaryClient(), static_cast<ZuAudioProcess*>(m_instance->processObject()));
        EXPECT_EQ(terminate(), kResultOk);
        // Terminate must take the process object off the driver, since that object is destroyed
        // there and the driver lives on.
        EXPECT_TRUE(driver->clients().isEmpty());
        if (project)
            m_host->projectManager()->close(project);
    }
}

// Activating null must not clear the active project, so code that asks for it afterwards still
// gets the song.
TEST_F(InstanceTest, ANullProjectActivatedOnlyCallsTheHook)
{
    SimHost::SimProject* song = m_host->projectManager()->open(QStringLiteral("song"));
    // An unusual rate on purpose. If the song's 96000 were taken over by the null activation, the
    // comparison with kDefaultSampleRate below would fail.
    song->setSampleRate(96000.0f);
    ASSERT_EQ(initialize(), kResultOk);
    EXPECT_EQ(m_instance->activeProject(), song->document());
    m_instance->projectActivated(nullptr);
    EXPECT_EQ(m_instance->activeProject(), song->document());
    EXPECT_EQ(m_instance->hostSampleRate(), ZuMox3ComponentInstance::kDefaultSampleRate);
    terminate();
    m_host->projectManager()->close(song);
}

// A host may initialise the same instance a second time. Terminate has reset the pointers, so the
// second round has to build new objects and register with the host again.
TEST_F(InstanceTest, InitialiseAgainAfterTerminateBuildsAnew)
{
    ASSERT_EQ(initialize(), kResultOk);
    EXPECT_EQ(terminate(), kResultOk);
    ASSERT_EQ(initialize(), kResultOk);
    EXPECT_NE(m_instance->controller(), nullptr);
    EXPECT_NE(m_instance->processObject(), nullptr);
    EXPECT_NE(m_instance->audioStream(), nullptr);
    // The instance and the root, once each.
    EXPECT_EQ(m_host->projectManager()->notificationCount(), 2);
    // Registrations left over from the first round would raise this count and the one above, so
    // the value 2 also proves that terminate removed them.
    EXPECT_EQ(m_host->deviceManager()->dependentCount(), 2);
    EXPECT_EQ(terminate(), kResultOk);
}

// A host may drop its reference without calling terminate. The last release then has to undo the
// registrations itself, because the host would otherwise go on calling an object that is gone.
TEST_F(InstanceTest, ReleaseWithoutTerminateTerminatesFirst)
{
    SimHost::SimProject* song = m_host->projectManager()->open(QStringLiteral("song"));
    ASSERT_EQ(initialize(), kResultOk);
    // Sets m_instance to null as well, so the release in the fixture's tear-down does nothing for
    // this test.
    releaseInstance();
    // The fixture's tear-down checks the host is clean and the plug-in
    // object gone; the registrations went with the terminate.
    EXPECT_TRUE(song->storageNotifications().isEmpty());
    EXPECT_EQ(m_host->projectManager()->notificationCount(), 0);
    // Unlike after a plain terminate, the root object itself is gone here, not just disconnected.
    EXPECT_FALSE(ZuMox3HostAccess::instance());
    m_host->projectManager()->close(song);
}

// Asks the questions of the host-info interface in one table. Nothing has synchronised the
// transport yet, so position, tempo and signature are the resting values 0, 120 and 4/4, while
// recording comes straight from the host.
TEST_F(InstanceTest, HostInfoAnswers)
{
    m_host->transport()->setRecording(true);
    // The two numbers differ so that an exchange of reservedReal1() and reservedReal2() would be
    // noticed.
    m_host->transport()->setAnswers(1.5, 2.5, true);
    ASSERT_EQ(initialize(), kResultOk);
    // Asked through the interface, so the answers are those a user of IZuPlugHostInfo gets.
    IZuPlugHostInfo* info = m_instance;
    const IZuPlugHostInfo::TimeSignature signature = info->timeSignature();
    // Answers are widened to double so that flags, counts and reals fit one table. The values
    // expected here are small and exactly representable, so the plain equality test below is
    // exact.
    struct Row
    {
        const char* name;
        double answer;
        double expected;
    };
    const Row rows[] = {
        {"2 handle", double(info->hostHandle()), 0},
        {"3 inputs", double(info->inputChannelCount()), 2},
        {"4 outputs", double(info->outputChannelCount()), 2},
        {"5 sample position", info->samplePosition(), 0},
        {"6 quarter position", info->quarterPosition(), 0},
        {"7 playing", double(info->isPlaying()), 0},
        {"8 recording", double(info->isRecording()), 1},
        {"9 tempo", info->tempo(), 120},
        {"10 host flag 17", double(info->hasTempo()), 1},
        {"11 host real 14", info->reservedReal1(), 1.5},
        {"12 host real 15", info->reservedReal2(), 2.5},
        {"13", info->reservedReal3(), 0},
        {"14", double(info->reservedFlag1()), 0},
        {"15 numerator", double(signature.numerator), 4},
        {"15 denominator", double(signature.denominator), 4},
        {"18", double(info->reservedFlag2()), 1},
        {"19", double(info->reservedFlag3()), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.answer, row.expected) << row.name;
    // The name is the one SetUp gave to the plug-in object. Strings do not fit the numeric table
    // and are compared on their own.
    EXPECT_EQ(info->hostName(), "Mox3HostName");
    EXPECT_EQ(info->hostVendor(), "Vendor");
    // The process object's own questions come here.
    EXPECT_TRUE(m_instance->processObject()->isRecording());
    EXPECT_TRUE(m_instance->hostStateQuery(0));
    EXPECT_FALSE(m_instance->hostStateQuery(1));
    terminate();
    EXPECT_TRUE(info->isRecording()) << "terminate keeps the host interfaces";
}

// Connections to the root are counted, and it disconnects when the last one is withdrawn. The
// steps below go through 2 connections after initialise, 3 after the two state calls, then 2, 1
// and 0 with the detaches that take effect.
TEST_F(InstanceTest, TheRootStaysConnectedUntilTheLastConnectionGoes)
{
    // Initialise connects twice: its own step, then host state 0.
    ASSERT_EQ(initialize(), kResultOk);
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    // This call and the next add one connection between them, not two: three effective detaches
    // are needed before the root lets go.
    m_instance->setHostState(1, 0, 0);
    m_instance->setHostState(2, 0, 0);
    m_instance->detachHostProject();
    EXPECT_TRUE(access->isConnected());
    // While the host project is disabled the following detach is ignored, so the count stays at 2.
    // Enabling it again does not add a connection either.
    m_instance->processObject()->setHostProjectEnabled(false);
    m_instance->detachHostProject();
    EXPECT_TRUE(access->isConnected()) << "a disabled host project neither connects nor disconnects";
    m_instance->processObject()->setHostProjectEnabled(true);
    m_instance->detachHostProject();
    EXPECT_TRUE(access->isConnected());
    m_instance->detachHostProject();
    EXPECT_FALSE(access->isConnected());
    // One detach too many must leave the root disconnected and do no harm.
    m_instance->detachHostProject();
    EXPECT_FALSE(access->isConnected());
    // Terminate has to cope with a root that has been disconnected by hand already.
    terminate();
}

// New and Save are carried out by the host, not by the instance. The test therefore looks at the
// host's project list and at the file on disk to see the effect.
TEST_F(InstanceTest, FileNewAndSaveGoToTheHostsCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(initialize(), kResultOk);
    // With no project open, saving must neither fail nor create one.
    m_instance->saveProject();
    EXPECT_TRUE(m_host->projectManager()->projects().isEmpty()) << "nothing to save";
    m_instance->newProject();
    ASSERT_EQ(m_host->projectManager()->projects().size(), 1);
    SimHost::SimProject* project = m_host->projectManager()->active();
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(project->isSaved());
    // The instance did not receive the project as a return value; it learns of it from the host
    // and must have it as its active project by now.
    EXPECT_EQ(m_instance->activeProject(), project->document());
    const QString path = dir.filePath(QStringLiteral("untitled.prj"));
    // The new project has no file yet, so the simulated host needs a path before it can carry out
    // the save. The file lies in the temporary directory, which is removed with its contents when
    // the test ends.
    m_host->setSavePath(path);
    m_instance->saveProject();
    EXPECT_TRUE(project->isSaved());
    EXPECT_EQ(project->path(), path);
    EXPECT_TRUE(QFile::exists(path));
    terminate();
    m_host->projectManager()->close(project);
}

// Told of closed host windows.
class WindowListener : public IZuMox3WindowListener
{
public:
    // Appends without touching the window, so a second notice for the same window would show up as
    // a second entry.
    void hostWindowClosed(ZuHostWindow* window) override { closed.append(window); }
    QList<ZuHostWindow*> closed;
};

// Opening a window means filling an XML template, handing it to the host's window service and
// wrapping the window that comes back. The template text is compared literally, so attribute order
// and spacing count.
TEST_F(InstanceTest, WindowsOpenFromFilledTemplates)
{
    struct Case
    {
        const char* name;
        bool sizable;
        QString title;
        QString expected;
    };
    // The size {400, 300} appears as the rectangle "0,0,400,300" on both the template and its
    // view. A sizable window gains a sizelimit attribute and the word sizable in its style. The
    // third case shows quotes, angle bracket and ampersand in the title turned into entities.
    const Case cases[] = {
        {"fixed", false, QStringLiteral("Cloud"),
         QStringLiteral("<template name=\"PanelWindow\" size=\"0,0,400,300\" title=\"Cloud\" "
                        "style=\"panelstyle|rememberpos\"><view name=\"Panel\" size=\"0,0,400,300\" "
                        "attach=\"all\" /></template>")},
        {"sizable", true, QStringLiteral("Cloud"),
         QStringLiteral("<template name=\"PanelWindow\" size=\"0,0,400,300\" sizelimit=\"0,0,-1,-1\" "
                        "title=\"Cloud\" style=\"panelstyle|sizable|rememberpos\"><view name=\"Panel\" "
                        "size=\"0,0,400,300\" attach=\"all\" /></template>")},
        {"escaped title", false, QStringLiteral("a \"<&\" b"),
         QStringLiteral("<template name=\"PanelWindow\" size=\"0,0,400,300\" title=\"a &quot;&lt;&amp;&quot; b\" "
                        "style=\"panelstyle|rememberpos\"><view name=\"Panel\" size=\"0,0,400,300\" "
                        "attach=\"all\" /></template>")},
    };
    ASSERT_EQ(initialize(), kResultOk);
    SimHost::SimWindowService* service = m_host->windowService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMox3Window* window = c.sizable ? m_instance->openSizableWindow(QStringLiteral("Panel"), c.title, {400, 300})
                                         : m_instance->openWindow(QStringLiteral("Panel"), c.title, {400, 300});
        ASSERT_NE(window, nullptr);
        // The template is named after the view with "Window" appended, so Panel becomes
        // PanelWindow. The cases share that name, and the text read here must be the one from the
        // latest opening.
        EXPECT_EQ(service->templateText(QStringLiteral("PanelWindow")), c.expected);
        ASSERT_FALSE(service->windows().isEmpty());
        // Windows from earlier cases are still open, so the one just made is the last in the list.
        SimHost::SimWindow* opened = service->windows().last();
        EXPECT_EQ(window->hostWindow(), static_cast<IHostWindow*>(opened));
        EXPECT_EQ(opened->objectName(), QStringLiteral("PanelWindow"));
        EXPECT_EQ(opened->viewName(), QStringLiteral("Panel"));
        EXPECT_TRUE(opened->isShown());
        EXPECT_EQ(m_instance->windows().last(), window);
    }
    // A name the XML needs escaped still names the window.
    ZuMox3Window* odd = m_instance->openWindow(QStringLiteral("A&B"), QStringLiteral("t"), {10, 20});
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(service->windows().last()->objectName(), QStringLiteral("A&BWindow"));
    EXPECT_EQ(service->windows().last()->viewName(), QStringLiteral("A&B"));

    // From here the host declines to open windows. The instance must return null and must not keep
    // a wrapper for a window that does not exist, hence the unchanged count.
    service->setRefusing(true);
    const int open = m_instance->windows().size();
    EXPECT_EQ(m_instance->openWindow(QStringLiteral("Refused"), QStringLiteral("t"), {1, 1}), nullptr);
    EXPECT_EQ(m_instance->windows().size(), open);
    terminate();
    // Wrappers still open die with the instance; the host closes its windows.
    for (SimHost::SimWindow* window : service->windows())
        service->close(window);
}

// Covers the notice of a closed window: foreign and null pointers are ignored, while the
// instance's own window is reported, announced by signal and removed from its list.
TEST_F(InstanceTest, ClosingAWindowTellsTheListenerOnlyForItsOwn)
{
    ASSERT_EQ(initialize(), kResultOk);
    WindowListener listener;
    // The listener lives on this test's stack, so terminate is called below while it still exists.
    m_instance->setWindowListener(&listener);
    ZuMox3Window* window = m_instance->openWindow(QStringLiteral("Panel"), QStringLiteral("t"), {400, 300});
    ASSERT_NE(window, nullptr);
    bool removed = false;
    QObject::connect(window, &ZuMox3Window::willBeRemoved, [&removed] { removed = true; });

    m_instance->windowClosed(nullptr);
    // Any address that belongs to no opened window will do. There is no real IHostWindow behind
    // it, so windowClosed may compare the pointer but must not call through it.
    m_instance->windowClosed(reinterpret_cast<IHostWindow*>(&listener));
    EXPECT_TRUE(listener.closed.isEmpty());
    EXPECT_EQ(m_instance->windows().size(), 1);

    // Closed from the host's side, which is how a user closing the window reaches the instance.
    m_host->windowService()->close(m_host->windowService()->windows().first());
    // Compares pointer values alone. The wrapper has been taken off the instance's list by now, so
    // it should not be dereferenced after the close.
    EXPECT_EQ(listener.closed, QList<ZuHostWindow*>{window});
    EXPECT_TRUE(removed);
    EXPECT_TRUE(m_instance->windows().isEmpty());
    terminate();
}

// The transport follow with a project whose maps the test sets.
class TransportFollowTest : public ComponentFixture
{
protected:
    // The base set-up must run first because it creates the host. The maps are set before
    // initialise, and their 90 bpm and 6/8 differ from the resting 120 and 4/4, so a value taken
    // from the host can be recognised.
    void SetUp() override
    {
        ComponentFixture::SetUp();
        m_song = m_host->projectManager()->open(QStringLiteral("song"));
        auto* tempo = new SimHost::SimTempoMap(&m_host->log(), 90.0);
        auto* signature = new SimHost::SimSignatureMap(&m_host->log(), 6, 8);
        m_song->setMaps(tempo, signature);
        // The song keeps the maps from here on, so the creating references are given up.
        tempo->release();
        signature->release();
        ASSERT_EQ(initialize(), kResultOk);
        m_transport = ZuTransport::instance();
        ASSERT_NE(m_transport, nullptr);
        // Turns following on, which the tests rely on unless they switch it off themselves.
        m_transport->valueById(ZuTransport::SyncToHostId)->setValue(1.0);
        // The same 2 seconds that most tests pass to syncTransportFromHost, so a tick of the
        // follow timer in between would arrive at the same position.
        m_host->transport()->setPosition(2.0);
    }
    // Also runs when an assertion in SetUp failed, hence the null checks. The instance is
    // terminated while the song is still open, then the song is closed, and the base comes last
    // because it destroys the host.
    void TearDown() override
    {
        if (m_instance)
            terminate();
        if (m_song)
            m_host->projectManager()->close(m_song);
        ComponentFixture::TearDown();
    }

    double recordValue() const { return m_transport->valueById(ZuTransport::RecordId)->value(); }

    SimHost::SimProject* m_song = nullptr;
    ZuTransport* m_transport = nullptr;
};

// With following switched off, the call must not even question the host. The host is at 2 seconds,
// recording, with 6/8 and 90 bpm, yet the instance and the transport keep 0, off, 4 and 120.
TEST_F(TransportFollowTest, SyncToHostOffChangesNothing)
{
    m_transport->valueById(ZuTransport::SyncToHostId)->setValue(0.0);
    m_host->transport()->setRecording(true);
    const int mark = m_host->log().mark();
    m_instance->syncTransportFromHost(2.0);
    EXPECT_TRUE(hostCalls(mark).isEmpty());
    EXPECT_EQ(m_instance->samplePosition(), 0.0);
    EXPECT_EQ(m_transport->numerator(), 4.0);
    EXPECT_EQ(m_instance->tempo(), 120.0);
    EXPECT_EQ(recordValue(), 0.0);
}

TEST_F(TransportFollowTest, SignatureTempoAndPositionFollowTheHost)
{
    m_instance->syncTransportFromHost(2.0);
    // 2 seconds at 48000 samples per second are 96000 samples.
    EXPECT_EQ(m_instance->samplePosition(), 96000.0);
    EXPECT_EQ(m_transport->numerator(), 6.0);
    EXPECT_EQ(m_transport->denominator(), 8.0);
    // The signature must reach both the transport, checked above, and the host-info answer,
    // checked here.
    const IZuPlugHostInfo::TimeSignature signature = m_instance->timeSignature();
    EXPECT_EQ(signature.numerator, 6);
    EXPECT_EQ(signature.denominator, 8);
    EXPECT_EQ(m_instance->tempo(), 90.0);
    // 2 s at 90 bpm is quarter note 3.
    EXPECT_TRUE(m_host->log().since(0, QStringLiteral("signatureAt")).contains("host signature IHostSignatureMap.signatureAt 3"));
}

// Switching off is tested as well as on, since code that merely starts recording would pass the
// first half.
TEST_F(TransportFollowTest, RecordingFollowsTheHostBothWays)
{
    m_host->transport()->setRecording(true);
    m_instance->syncTransportFromHost(2.0);
    // Any value above 0 counts as recording; the exact number is not part of the rule.
    EXPECT_GT(recordValue(), 0.0);
    m_host->transport()->setRecording(false);
    m_instance->syncTransportFromHost(2.0);
    EXPECT_EQ(recordValue(), 0.0);
}

// Does not call syncTransportFromHost, so a change can come from the timer alone.
TEST_F(TransportFollowTest, TheFollowTimerReadsTheHostPosition)
{
    // Moved away from the 2 seconds of SetUp, so the expected position, 3 x 48000 = 144000, cannot
    // be left over from an earlier tick at 96000.
    m_host->transport()->setPosition(3.0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_instance->samplePosition() == 144000.0; }, kGenerousMs));
}

TEST_F(TransportFollowTest, TheClosedActiveProjectIsForgotten)
{
    m_host->projectManager()->close(m_song);
    // Keeps TearDown from closing the same project a second time.
    m_song = nullptr;
    EXPECT_EQ(m_instance->activeProject(), nullptr);
    // Following goes on without a project: 1 second still gives 48000 samples, while the tempo is
    // the resting 120 because the song's 90 bpm map is no longer consulted.
    m_instance->syncTransportFromHost(1.0);
    EXPECT_EQ(m_instance->samplePosition(), 48000.0);
    EXPECT_EQ(m_instance->tempo(), 120.0);
}

} // namespace
