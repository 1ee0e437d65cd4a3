#pragma once

#include "framework/sdkbase/funknown.h"
#include "simhost/simhost.h"

#include <gtest/gtest.h>

#include <memory>

class ZuMox3ComponentInstance;

// A component instance as createInstance makes it (in-host mode, its own
// plug-in object) beside a simulated host; the host must be clean after
// the instance is released. Its process object's client reads the
// process-wide service key, so the logged-in fixture's service is named
// before the first instance of the program, whichever test runs first.
class ComponentFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The instance's initialise with the simulated host's context.
    Tarvik::tresult initialize();
    Tarvik::tresult terminate();
    // Releases the host's reference; the instance is gone afterwards.
    void releaseInstance();
    // The module's calls into the host since the mark, without the entries
    // that merely count references.
    QStringList hostCalls(int mark) const;

    std::unique_ptr<SimHost::SimHost> m_host;
    ZuMox3ComponentInstance* m_instance = nullptr;
};
