#pragma once

// Something the 16 ms idle pump calls on the host's GUI thread.
class ZuPluginApplicationIdleClient
{
public:
    virtual ~ZuPluginApplicationIdleClient() = default;

    // Delivers every posted Qt event, then the pending window-system events;
    // nothing while the process has no Qt application.
    virtual void idle();
};
