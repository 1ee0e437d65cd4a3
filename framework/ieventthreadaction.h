#pragma once

class ZuEventThread;

// The work of a ZuEventThread; every operation runs on the worker thread.
class IEventThreadAction
{
public:
    // One step of work after a wake-up; drain everything queued.
    virtual void runAction(ZuEventThread* thread) = 0;
    // The loop has ended (last call).
    virtual void threadFinished(ZuEventThread* thread) = 0;
    // The loop is about to start (first call).
    virtual void threadStarted(ZuEventThread* thread) = 0;

protected:
    ~IEventThreadAction() = default;
};
