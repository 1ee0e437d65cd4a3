#pragma once

#include <QtGlobal>

class ZuPluginApplicationIdleClient;

// The process-wide idle pump: while a client is registered, a window-less
// 16 ms timer on the registering thread calls the client's idle, so Qt gets
// its events delivered between the host's own messages. Stand-alone, where
// the program's Qt loop delivers them itself, the pump looks only every
// kRestingIntervalMs whether it is needed again. The entry points own the
// one object.
class ZuPluginApplicationIdle
{
public:
    static constexpr unsigned kPumpIntervalMs = 16;
    static constexpr unsigned kRestingIntervalMs = 500;

    ZuPluginApplicationIdle();
    // Stops a running timer.
    ~ZuPluginApplicationIdle();

    ZuPluginApplicationIdle(const ZuPluginApplicationIdle&) = delete;
    ZuPluginApplicationIdle& operator=(const ZuPluginApplicationIdle&) = delete;

    // The live object, or null.
    static ZuPluginApplicationIdle* instance();

    // Registers the client unless one is registered already; the first
    // registration starts the timer.
    void setClient(ZuPluginApplicationIdleClient* client);
    // Unregisters the registered client and stops the timer; nothing for
    // any other client.
    void removeClient(ZuPluginApplicationIdleClient* client);

    ZuPluginApplicationIdleClient* client() const { return m_client; }
    // Id of the running timer, 0 when none runs, and its interval.
    quintptr timerId() const { return m_timerId; }
    unsigned intervalMs() const { return m_intervalMs; }

    // The timer procedure: calls the client's idle when the tick is the
    // live object's own timer.
    static void idleTimerProc(void* window, unsigned message, quintptr timerId, quint32 time);

private:
    // Whether a tick may slow the pump: stand-alone while a Qt loop runs.
    static bool restsNow();

    ZuPluginApplicationIdleClient* m_client = nullptr;
    // Restarts the timer at that interval unless it runs at it already.
    void setInterval(unsigned intervalMs);

    quintptr m_timerId = 0;
    unsigned m_intervalMs = kPumpIntervalMs;
};
