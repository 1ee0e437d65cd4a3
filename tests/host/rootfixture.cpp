/*
 * Builds a new simulated host, a mixer and an access root for a test; the root stays unconnected
 * until the test calls connect().
 */
#include "rootfixture.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/access/zumox3hostaccess.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simprojectmanager.h"

void RootFixture::SetUp()
{
    m_host = std::make_unique<SimHost::SimHost>();
    m_mixer = std::make_unique<SimHost::SimMixer>(m_host.get());
    m_root = new ZuMox3HostAccess(nullptr);
}

void RootFixture::TearDown()
{
    for (SimHost::SimProject* project : manager()->projects())
        manager()->close(project);
    m_root->release();
    // The mixer was built on the host, so it goes before the host is checked for leftovers.
    m_mixer.reset();
    EXPECT_EQ(m_host->checkClean(), QStringList());
}

SimHost::SimProjectManager* RootFixture::manager() const
{
    return m_host->projectManager();
}

void RootFixture::connect()
{
    m_root->connectHost(static_cast<Tarvik::IHostServices*>(m_host->context()));
}
