// The base modules create the process-wide services in a fixed order at
// start-up and release them in another fixed order at shut-down; the
// application mode decides which steps run.
#include "app/zubasemodules.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zuclock.h"
#include "audio/zumediadevices.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zutransport.h"
#include "framework/izustartupreporter.h"
#include "framework/zuapplicationbase.h"
#include "framework/zueventrecorder.h"
#include "framework/zusettingsstore.h"
#include "midi/zumidisys.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/zumox3pluginlist.h"
#include "platform/zulumosoftwaredriver.h"
#include "plugins/zumox3plugins.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kStandAlone = ZuApplicationBase::kModeStandAlone;
constexpr int kInHost = ZuApplicationBase::kModeInHost;

// Senders are compared by address and texts by content, so a whole list of reports can be checked
// with one EXPECT_EQ. The text is held as a std::string, a copy that does not depend on how long
// the reporter's char pointer stays valid.
struct Report {
    ZuObject* sender;
    std::string text;
    bool operator==(const Report& other) const
    {
        return sender == other.sender && text == other.text;
    }
};

class RecordingReporter : public IZuStartupReporter
{
public:
    void report(ZuObject* sender, const char* text) override { reports.push_back({sender, text}); }
    std::vector<Report> reports;
};

// What the shut-down did, in order.
std::vector<std::string> g_shutDownLog;

// A service that writes its destruction into the log.
template <typename Service>
class Probe : public Service
{
public:
    using Service::Service;
    // Runs before the destructor of Service, so the entry is written while the service is still
    // whole. The entry is the object's ZuObject name, such as "ZuMediaPool", and not the name of
    // the probe type.
    ~Probe() override { g_shutDownLog.push_back(this->ZuObject::name().toStdString()); }
};

class ProbeTransport : public Probe<ZuTransport>
{
public:
    using Probe<ZuTransport>::Probe;
    // Logs first and then forwards, so the transport really stops and the entry stands ahead of
    // whatever stopping sets off. A stop made from within ZuTransport's own destructor would not
    // arrive here, because the derived part is gone by then.
    void stop() override
    {
        g_shutDownLog.push_back("stop transport");
        ZuTransport::stop();
    }
};

// Logs a fixed text when it is destroyed. The test never deletes this clock itself, so the entry
// marks the moment the transport side lets go of it, which the expected order puts well before the
// transport's own end.
class ProbeClock : public ZuClock
{
public:
    ~ProbeClock() override { g_shutDownLog.push_back("transport clock"); }
};

class ProbeAudioSys : public Probe<ZuAudioSys>
{
public:
    using Probe<ZuAudioSys>::Probe;
    // Only the file name goes into the log, without its directory, so the expected entry is the
    // same wherever the settings are stored.
    void saveSettingsAndClose(QSettings& settings) override
    {
        g_shutDownLog.push_back("save audio settings to " +
                                QFileInfo(settings.fileName()).fileName().toStdString());
        ZuAudioSys::saveSettingsAndClose(settings);
    }
};

// The current instance of every service the base modules may create.
struct Services {
    // The initialisers run whenever a Services object is made, so each object is a snapshot of
    // that moment. A kept one goes on holding the old pointers after the services are replaced or
    // released; a new Services() is needed to see the current state.
    ZuPerformanceDisplayer* displayer = ZuPerformanceDisplayer::instance();
    ZuEventRecorder* recorder = ZuEventRecorder::instance();
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    ZuTransport* transport = ZuTransport::instance();
    ZuAudioSys* audio = ZuAudioSys::instance();
    ZuMox3HostApplication* hostApplication = ZuMox3HostApplication::instance();
    ZuMox3PluginList* pluginList = ZuMox3PluginList::instance();
    ZuMox3Plugins* plugins = ZuMox3Plugins::instance();
    ZuAudioSoloServer* soloServer = ZuAudioSoloServer::instance();
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    ZuMediaPool* pool = ZuMediaPool::instance();
    ZuMidiSys* midi = ZuMidiSys::instance();

    // The order is fixed, so two snapshots can be compared entry by entry. Services that do not
    // exist stay in the list as null, and a caller that uses the entries has to skip those.
    std::vector<ZuObject*> all() const
    {
        return {displayer, recorder, devices, transport, audio, hostApplication,
                pluginList, plugins, soloServer, mixer, pool, midi};
    }
};

class BaseModulesTest : public ::testing::Test
{
protected:
    // m_modules is null here if the test has deleted it already; otherwise this delete does the
    // shut-down. The log is cleared after it, since that shut-down may still write entries. The
    // mode is process-wide, so it is put back for the tests that follow.
    void TearDown() override
    {
        delete m_modules;
        ZuApplicationBase::setApplicationMode(kStandAlone);
        g_shutDownLog.clear();
    }
    // The mode has to be set before initialise(), which picks its steps by it. An earlier
    // m_modules is overwritten and not deleted, so a test that starts more than once must delete
    // it and set it to null in between.
    ZuBaseModules* start(int mode, IZuStartupReporter* reporter = nullptr)
    {
        ZuApplicationBase::setApplicationMode(mode);
        m_modules = new ZuBaseModules(nullptr);
        m_modules->initialise(reporter);
        return m_modules;
    }

    ZuBaseModules* m_modules = nullptr;
};

TEST_F(BaseModulesTest, ReportsTheStepsOfTheApplicationMode)
{
    struct Case {
        int mode;
        std::vector<const char*> texts;
    };
    // The in-host list is the stand-alone list without the performance displayer, transport, audio
    // system, solo server and mixer: ten texts against five, with the rest in the same order.
    // Twelve services share the ten texts, so a text does not stand for exactly one service.
    const Case cases[] = {
        {kStandAlone,
         {"Initialising performance displayer...", "Initialising event recorder...",
          "Initialising media devices...", "Initialising transport...",
          "Initialising audio system...", "Initialising MOX3 database...",
          "Initialising audio solo server...", "Initialising audio mixer...",
          "Initialising media pool...", "Initialising MIDI system..."}},
        {kInHost,
         {"Initialising event recorder...", "Initialising media devices...",
          "Initialising MOX3 database...", "Initialising media pool...",
          "Initialising MIDI system..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingReporter reporter;
        ZuBaseModules* modules = start(c.mode, &reporter);
        std::vector<Report> expected;
        for (const char* text : c.texts) {
            // The audio system's step names no sender.
            const bool anonymous = std::string(text) == "Initialising audio system...";
            expected.push_back({anonymous ? nullptr : modules, text});
        }
        EXPECT_EQ(reporter.reports, expected);
        // Deleted inside the loop while the reporter of this round still exists, and set to null
        // so that neither the next start() nor TearDown() meets a stale pointer.
        delete m_modules;
        m_modules = nullptr;
    }
}

TEST_F(BaseModulesTest, CreatesTheServicesOfTheModeOwnedByTheBaseModules)
{
    for (int mode : {kStandAlone, kInHost}) {
        SCOPED_TRACE(mode);
        ZuBaseModules* modules = start(mode);
        const Services services;
        const bool standAlone = mode == kStandAlone;
        EXPECT_EQ(services.displayer != nullptr, standAlone);
        EXPECT_EQ(services.transport != nullptr, standAlone);
        EXPECT_EQ(services.audio != nullptr, standAlone);
        EXPECT_EQ(services.soloServer != nullptr, standAlone);
        EXPECT_EQ(services.mixer != nullptr, standAlone);
        ASSERT_NE(services.recorder, nullptr);
        EXPECT_EQ(services.recorder->capacity(), 1024);
        EXPECT_EQ(services.midi->applicationName(), QCoreApplication::applicationName());
        // In a host five of the twelve entries are null and are skipped. Each of the others must
        // have the base modules as its owner.
        for (ZuObject* service : services.all()) {
            if (service) {
                EXPECT_EQ(service->ownerObject(), modules) << service->name().toStdString();
            }
        }
        EXPECT_TRUE(modules->isInitialised());

        // No shutDown() call comes first: deleting the base modules must be enough to release what
        // they made.
        delete m_modules;
        m_modules = nullptr;
        // The loop may run on a temporary Services because all() returns its vector by value. The
        // streamed name is evaluated only when the check fails, so a null service is not
        // dereferenced.
        for (ZuObject* service : Services().all())
            EXPECT_EQ(service, nullptr) << service->name().toStdString();
    }
}

TEST_F(BaseModulesTest, ShutDownReleasesInItsOwnOrder)
{
    struct Case {
        int mode;
        std::vector<std::string> order;
    };
    // The stand-alone order has fifteen entries: twelve destructions plus the transport's stop,
    // the end of its clock and the saving of the audio settings. The in-host order is the same
    // sequence without the stand-alone entries. Neither is the start-up order reversed: the event
    // recorder is made before the media devices and also goes before them.
    const Case cases[] = {
        {kStandAlone,
         {"stop transport", "transport clock", "ZuMox3Plugins", "ZuMox3PluginList",
          "ZuMox3HostApplication", "ZuMidiSys", "ZuMediaPool", "ZuAudioMixer", "ZuAudioSoloServer",
          "ZuTransport", "save audio settings to Orvanta.ini", "ZuAudioSys", "ZuEventRecorder",
          "ZuMediaDevices", "ZuPerformanceDisplayer"}},
        {kInHost,
         {"ZuMox3Plugins", "ZuMox3PluginList", "ZuMox3HostApplication", "ZuMidiSys",
          "ZuMediaPool", "ZuEventRecorder", "ZuMediaDevices"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZuBaseModules* modules = start(c.mode);
        // Replace every service by a probe that logs its end; the services
        // made by the start-up are taken down by the test afterwards.
        const Services made;
        // A newly constructed service takes over as the current instance, which is how shutDown()
        // comes to release the probes. That is why `made` is filled first: instance() no longer
        // leads to the services of the start-up.
        std::vector<ZuObject*> probes = {
            new Probe<ZuEventRecorder>(modules, 1),
            new Probe<ZuMediaDevices>(modules),
            new Probe<ZuMox3HostApplication>(modules),
            new Probe<ZuMox3PluginList>(modules),
            new Probe<ZuMox3Plugins>(modules),
            new Probe<ZuMediaPool>(modules),
            new Probe<ZuMidiSys>(QStringLiteral("probe"), modules),
        };
        if (c.mode == kStandAlone) {
            probes.push_back(new Probe<ZuPerformanceDisplayer>(modules));
            auto* transport = new ProbeTransport();
            // The transport gets a clock of the test's own, since the clock's end can be logged
            // only by a ProbeClock.
            transport->setClock(new ProbeClock);
            probes.push_back(transport);
            probes.push_back(new ProbeAudioSys(modules));
            probes.push_back(new Probe<ZuAudioSoloServer>(modules));
            probes.push_back(new Probe<ZuAudioMixer>(modules));
        }

        modules->shutDown();
        EXPECT_EQ(g_shutDownLog, c.order);
        // Emptied so that the check at the end of the round covers only what follows: deleting the
        // base modules after shutDown() must not release anything a second time.
        g_shutDownLog.clear();
        for (ZuObject* service : made.all()) {
            if (!service)
                continue;
            // The MIDI system is ended with delete, while the other services give up a reference
            // through release().
            if (service == made.midi) {
                delete made.midi;
            } else if (service == made.audio) {
                // Its driver device's processes hold it until the device
                // closes, as at a real shut-down.
                QSettings settings;
                made.audio->saveSettingsAndClose(settings);
                made.audio->release();
            } else {
                service->release();
            }
        }
        delete m_modules;
        m_modules = nullptr;
        EXPECT_TRUE(g_shutDownLog.empty());
    }
}

TEST_F(BaseModulesTest, ShutDownSkipsServicesThatAreGone)
{
    using Remover = std::function<void()>;
    // One case for each of the twelve services. The removers look the service up through
    // instance() when they are called, so they must run after the start-up.
    const std::vector<std::pair<const char*, Remover>> cases = {
        {"performance displayer", [] { ZuPerformanceDisplayer::instance()->release(); }},
        {"event recorder", [] { ZuEventRecorder::instance()->release(); }},
        {"media devices", [] { ZuMediaDevices::instance()->release(); }},
        {"transport", [] { ZuTransport::instance()->release(); }},
        {"audio system",
         [] {
             // The driver device's processes hold the audio system until
             // the device closes.
             QSettings settings;
             ZuAudioSys::instance()->saveSettingsAndClose(settings);
             ZuAudioSys::instance()->release();
         }},
        {"host application", [] { ZuMox3HostApplication::instance()->release(); }},
        {"plug-in list", [] { ZuMox3PluginList::instance()->release(); }},
        {"plug-ins", [] { ZuMox3Plugins::instance()->release(); }},
        {"solo server", [] { ZuAudioSoloServer::instance()->release(); }},
        {"mixer", [] { ZuAudioMixer::instance()->release(); }},
        {"media pool", [] { ZuMediaPool::instance()->release(); }},
        {"MIDI system", [] { delete ZuMidiSys::instance(); }},
    };
    for (const auto& [name, remove] : cases) {
        SCOPED_TRACE(name);
        start(kStandAlone);
        remove();
        // One service is already gone at this point. The shut-down has to pass over it without
        // touching the old object and still release the other eleven.
        m_modules->shutDown();
        for (ZuObject* service : Services().all())
            EXPECT_EQ(service, nullptr) << service->name().toStdString();
        delete m_modules;
        m_modules = nullptr;
    }
}

TEST_F(BaseModulesTest, RepeatedOrEarlyCallsDoNothing)
{
    RecordingReporter reporter;
    ZuBaseModules* modules = start(kStandAlone);
    const Services first;
    // Comparing the pointers as well as the reports shows that the second call neither announces a
    // step nor replaces a service.
    modules->initialise(&reporter);
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(Services().all(), first.all());

    modules->shutDown();
    EXPECT_FALSE(modules->isInitialised());
    // Services made after the shut-down are not the base modules' to release,
    // not by a second shut-down nor by their destruction.
    auto* pool = new ZuMediaPool(nullptr);
    modules->shutDown();
    delete m_modules;
    m_modules = nullptr;
    EXPECT_EQ(ZuMediaPool::instance(), pool);

    // This object was never initialised, so its shutDown() must leave the pool alone even though
    // the pool is the current instance.
    ZuBaseModules fresh(nullptr);
    fresh.shutDown();
    EXPECT_EQ(ZuMediaPool::instance(), pool);
    pool->release();
}

// Stand-alone, the audio system waits suspended and without a driver for
// the driver start, which applies the saved choice; a shut-down before it
// leaves the saved choice as it was.
TEST_F(BaseModulesTest, StandAloneDriverOpensOnlyWhenStarted)
{
    // This name differs from the software driver's, so a shut-down that wrote the driver in use
    // over the saved choice would show in the final check.
    const QString earlier = QStringLiteral("Driver Of An Earlier Run");
    const QString software = QString::fromLatin1(ZuLumoSoftwareDriver::kDriverName);
    struct Case
    {
        const char* name;
        bool started;
        QString saved;
    };
    const Case cases[] = {
        {"never started", false, earlier},
        {"started", true, software},
    };
    const QString key = QStringLiteral("audio/driver");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope destroys this settings object before the base modules start, so the
            // start-up reads what was saved and no second object is open beside it.
            const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
            settings->setValue(key, c.saved);
            ASSERT_TRUE(ZuSettingsStore::save(*settings));
        }
        ZuBaseModules* modules = start(kStandAlone);
        ZuAudioSys* audio = ZuAudioSys::instance();
        ASSERT_NE(audio, nullptr);
        EXPECT_FALSE(audio->isDriverLoaded());
        EXPECT_EQ(audio->suspendDepth(), 1);
        if (c.started) {
            EXPECT_TRUE(modules->startAudioDriver());
            EXPECT_EQ(audio->driverName(), software);
            EXPECT_EQ(audio->suspendDepth(), 1) << "the caller lets it run";
        }
        delete m_modules;
        m_modules = nullptr;
        // Read only after the base modules are deleted, because the shut-down is what could change
        // the saved value, and through a newly opened store.
        EXPECT_EQ(ZuSettingsStore::open()->value(key).toString(), c.saved);
    }
}

TEST_F(BaseModulesTest, KeepsAnExistingTransport)
{
    auto* transport = new ZuTransport();
    // This second reference keeps the transport alive: the shut-down gives up one, and the test's
    // release() at the end gives up the last and returns null.
    transport->retain();
    RecordingReporter reporter;
    start(kStandAlone, &reporter);
    EXPECT_EQ(ZuTransport::instance(), transport);
    // Index 3 is the transport's place in the stand-alone order. The step is reported even when
    // the transport already exists.
    EXPECT_EQ(reporter.reports.at(3).text, "Initialising transport...");

    // The shut-down releases the transport it found.
    delete m_modules;
    m_modules = nullptr;
    EXPECT_EQ(ZuTransport::instance(), transport);
    EXPECT_EQ(transport->release(), nullptr);
}

} // namespace
