#pragma once

class ZuAudioProcess;

// Follows an audio process: told when it attaches to the process and when
// it detaches.
class IAudioProcessObserver
{
public:
    virtual ~IAudioProcessObserver() = default;

    virtual void processAttached(ZuAudioProcess* process) = 0;
    virtual void processDetached(ZuAudioProcess* process) = 0;
};
