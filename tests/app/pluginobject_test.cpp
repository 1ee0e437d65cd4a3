// The plug-in object of each plug-in instance inside a host: the order of
// its steps when it builds and when it tears down, two objects alive at once
// sharing one set of services, and one save of the audio settings.
#include "app/zubasemodules.h"
#include "app/zupluginobject.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zutransport.h"
#include "framework/zuapplicationbase.h"
#include "framework/zumox3updatehandler.h"
#include "framework/zuqappobject.h"
#include "host/access/zumox3hostaccess.h"

#include <gtest/gtest.h>
#include <QSettings>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the services were asked, in order.
std::vector<std::string> g_log;

void note(const char* what, const ZuObject* service)
{
    g_log.push_back(std::string(what) + " " + service->name().toStdString());
}

// A service made before the plug-in object: the object shares it, and its
// retain and release calls show the order of the object's steps.
template <typename Service>
class Probe : public Service
{
public:
    using Service::Service;
    int retain() override
    {
        note("retain", this);
        return Service::retain();
    }
    ZuObject* release() override
    {
        note("release", this);
        return Service::release();
    }
};

class ProbeAudioSys : public Probe<ZuAudioSys>
{
public:
    using Probe<ZuAudioSys>::Probe;
    void saveSettingsAndClose(QSettings& settings) override
    {
        note("save settings of", this);
        ZuAudioSys::saveSettingsAndClose(settings);
    }
};

// The update handler keeps its framework count behind final operations.
class ProbeUpdateHandler : public ZuMox3UpdateHandler
{
public:
    using ZuMox3UpdateHandler::ZuMox3UpdateHandler;

protected:
    int objectRetain() override
    {
        note("retain", this);
        return ZuMox3UpdateHandler::objectRetain();
    }
    ZuObject* objectRelease() override
    {
        note("release", this);
        return ZuMox3UpdateHandler::objectRelease();
    }
};

// So does the host access root.
class ProbeHostAccess : public ZuMox3HostAccess
{
public:
    using ZuMox3HostAccess::ZuMox3HostAccess;

protected:
    int objectRetain() override
    {
        note("retain", this);
        return ZuMox3HostAccess::objectRetain();
    }
    ZuObject* objectRelease() override
    {
        note("release", this);
        return ZuMox3HostAccess::objectRelease();
    }
};

// The services a plug-in object builds or shares, as currently registered.
struct Services {
    ZuQAppObject* application = ZuQAppObject::instance();
    ZuPerformanceDisplayer* displayer = ZuPerformanceDisplayer::instance();
    ZuTransport* transport = ZuTransport::instance();
    ZuAudioSys* audio = ZuAudioSys::instance();
    ZuMox3UpdateHandler* updateHandler = ZuMox3UpdateHandler::instance();
    ZuMox3HostAccess* hostAccess = ZuMox3HostAccess::instance();
    ZuAudioSoloServer* soloServer = ZuAudioSoloServer::instance();
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    ZuBaseModules* baseModules = ZuBaseModules::instance();

    std::vector<ZuObject*> all() const
    {
        return {application, displayer, transport, audio, updateHandler,
                hostAccess,  soloServer, mixer,    baseModules};
    }
};

// The framework reference count; the update handler keeps its own.
int references(ZuObject* service)
{
    if (auto* handler = dynamic_cast<ZuMox3UpdateHandler*>(service))
        return handler->objectReferenceCount();
    return service->referenceCount();
}

std::vector<int> referencesOf(const Services& services)
{
    std::vector<int> counts;
    for (ZuObject* service : services.all())
        counts.push_back(references(service));
    return counts;
}

class PluginObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
        g_log.clear();
    }
    void TearDown() override
    {
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
        g_log.clear();
    }
};

const std::vector<std::string> kServiceNames = {
    "ZuQAppObject",     "ZuPerformanceDisplayer", "ZuTransport",  "ZuAudioSys",   "ZuMox3UpdateHandler",
    "ZuMox3HostAccess", "ZuAudioSoloServer",      "ZuAudioMixer", "ZuBaseModules"};

// Every service exists beforehand as a probe, so the object shares them all
// and the probes see its steps.
class SharedProbesTest : public PluginObjectTest
{
protected:
    void SetUp() override
    {
        PluginObjectTest::SetUp();
        m_probes = {new Probe<ZuQAppObject>(nullptr, QStringLiteral("Mox3HostName")),
                    new Probe<ZuPerformanceDisplayer>(nullptr),
                    new Probe<ZuTransport>(),
                    new ProbeAudioSys(nullptr),
                    new ProbeUpdateHandler(nullptr),
                    new ProbeHostAccess(nullptr),
                    new Probe<ZuAudioSoloServer>(nullptr),
                    new Probe<ZuAudioMixer>(nullptr),
                    new Probe<ZuBaseModules>(nullptr)};
        g_log.clear();
    }
    void TearDown() override
    {
        for (auto it = m_probes.rbegin(); it != m_probes.rend(); ++it)
            (*it)->release();
        PluginObjectTest::TearDown();
    }

    static std::vector<std::string> steps(const char* what, const std::vector<std::string>& names)
    {
        std::vector<std::string> lines;
        for (const std::string& name : names)
            lines.push_back(std::string(what) + " " + name);
        return lines;
    }

    std::vector<ZuObject*> m_probes;
};

TEST_F(SharedProbesTest, BuildsInOrderAndTearsDownInItsOwnOrder)
{
    auto* plugin = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    EXPECT_EQ(g_log, steps("retain", kServiceNames));
    EXPECT_EQ(Services().all(), m_probes) << "every service is shared, none made";

    g_log.clear();
    delete plugin;
    // The Qt application goes last, after every service that may own Qt
    // objects; the audio system writes its settings before it is released.
    std::vector<std::string> expected = steps(
        "release", {"ZuBaseModules", "ZuAudioMixer", "ZuTransport", "ZuMox3UpdateHandler",
                    "ZuMox3HostAccess", "ZuAudioSoloServer"});
    expected.push_back("save settings of ZuAudioSys");
    for (const std::string& line : steps("release", {"ZuAudioSys", "ZuPerformanceDisplayer", "ZuQAppObject"}))
        expected.push_back(line);
    EXPECT_EQ(g_log, expected);
}

TEST_F(SharedProbesTest, OverlappingObjectsSaveTheAudioSettingsOnce)
{
    auto* first = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    auto* second = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    EXPECT_EQ(ZuPluginObject::liveCount(), 2);
    g_log.clear();

    delete first;
    for (const std::string& line : g_log)
        EXPECT_NE(line, "save settings of ZuAudioSys") << "another object still uses the audio system";
    EXPECT_EQ(g_log.size(), kServiceNames.size()) << "each service released once";

    g_log.clear();
    delete second;
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("save settings of ZuAudioSys")), 1);
    EXPECT_EQ(ZuPluginObject::liveCount(), 0);
}

TEST_F(PluginObjectTest, OverlappingObjectsShareOneSetOfServices)
{
    auto* first = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    const Services made;
    for (ZuObject* service : made.all()) {
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->ownerObject(), first) << service->name().toStdString();
    }
    EXPECT_TRUE(made.baseModules->isInitialised());
    // Audio processes hold the audio system and the load meter as well.
    const std::vector<int> counts = referencesOf(made);

    auto* second = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    EXPECT_EQ(Services().all(), made.all()) << "the second object makes nothing of its own";
    std::vector<int> shared = counts;
    for (int& count : shared)
        ++count;
    EXPECT_EQ(referencesOf(made), shared) << "one more reference each";

    // The services outlive the first object and belong to the second now.
    delete first;
    EXPECT_EQ(Services().all(), made.all());
    EXPECT_EQ(referencesOf(made), counts);
    for (ZuObject* service : made.all())
        EXPECT_EQ(service->ownerObject(), second) << service->name().toStdString();

    delete second;
    for (ZuObject* service : Services().all())
        EXPECT_EQ(service, nullptr) << service->name().toStdString();

    // A later instance starts afresh.
    auto* again = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    EXPECT_NE(ZuBaseModules::instance(), nullptr);
    EXPECT_TRUE(ZuBaseModules::instance()->isInitialised());
    delete again;
    EXPECT_EQ(ZuBaseModules::instance(), nullptr);
}

} // namespace
