/*
 * Gives a test a simulated host and a component instance, and checks on the way out that neither
 * kept anything alive. SetUp leaves the instance uninitialised, so a test calls initialize()
 * itself. TearDown releases the instance before it questions the host, because the checks are
 * about what remains after that release.
 */
#include "componentfixture.h"

#include "app/zupluginobject.h"
#include "app/zustartuphooks.h"
#include "framework/zuresourcebundle.h"
#include "framework/zuapplicationbase.h"
#include "host/component/zumox3componentinstance.h"
#include "support/cloudsession.h"

void ComponentFixture::SetUpTestSuite()
{
    orvanta::test::CloudSession* session = orvanta::test::CloudSession::instance();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->writeServiceKey());
}

void ComponentFixture::SetUp()
{
    // As the plug-in interface's createInstance prepares the process.
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    registerResourceBundle();
    installStartupHooks();
    m_host = std::make_unique<SimHost::SimHost>();
    auto* plugin = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    m_instance = new ZuMox3ComponentInstance(plugin);
    // Drops the creating reference, so that the plug-in object can go with the instance and
    // liveCount() can reach 0 in TearDown.
    plugin->release();
}

void ComponentFixture::TearDown()
{
    releaseInstance();
    EXPECT_EQ(ZuPluginObject::liveCount(), 0);
    EXPECT_EQ(m_host->checkClean(), QStringList());
    m_host.reset();
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
}

Tarvik::tresult ComponentFixture::initialize()
{
    return static_cast<Tarvik::IPluginBase*>(m_instance)->initialize(m_host->context());
}

Tarvik::tresult ComponentFixture::terminate()
{
    return static_cast<Tarvik::IPluginBase*>(m_instance)->terminate();
}

void ComponentFixture::releaseInstance()
{
    // Tests may have released the instance already; the null check lets TearDown call this again.
    if (m_instance)
        m_instance->hostUnknown()->release();
    m_instance = nullptr;
}

QStringList ComponentFixture::hostCalls(int mark) const
{
    QStringList calls;
    for (const QString& line : m_host->log().since(mark)) {
        if (!line.contains(QLatin1String(".addRef")) && !line.contains(QLatin1String(".release")))
            calls.append(line);
    }
    return calls;
}
