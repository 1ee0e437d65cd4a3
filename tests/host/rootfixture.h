#pragma once

#include <gtest/gtest.h>

#include <memory>

class ZuMox3HostAccess;

namespace SimHost {
class SimHost;
class SimMixer;
class SimProjectManager;
}

// The host access root over a host with a mixer and a control room.
// Teardown closes the host's projects, releases the root and checks that
// the host is left clean.
class RootFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    SimHost::SimProjectManager* manager() const;
    void connect();

    std::unique_ptr<SimHost::SimHost> m_host;
    std::unique_ptr<SimHost::SimMixer> m_mixer;
    ZuMox3HostAccess* m_root = nullptr;
};
