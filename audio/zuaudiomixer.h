#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QThread>

// Process-wide mixer; owns the mixer thread, which runs from construction
// to destruction.
class ZuAudioMixer : public ZuSingleton<ZuAudioMixer, ZuObject>
{
public:
    explicit ZuAudioMixer(ZuObject* owner);
    // Quits the mixer thread and waits for it.
    ~ZuAudioMixer() override;

    // The mixer thread.
    QThread* mixerThread() { return &m_thread; }

private:
    QThread m_thread;
};
