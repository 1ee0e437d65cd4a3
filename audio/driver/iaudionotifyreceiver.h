#pragma once

// Receiver of the audio system's notices (GUI thread). Every audio process is
// one, and so is the mixer; processes say so through isAudioProcess, so that
// the audio system can detach a leaving process from the others.
class IAudioNotifyReceiver
{
public:
    // Re-read block size and sample rate from the audio system.
    virtual void audioSettingsChanged() {}
    virtual void blockSizeChanged() {}
    virtual void sampleRateChanged() {}
    // Stores a block size without re-shaping anything.
    virtual void setBlockSize(int frames) {}

    bool isAudioProcess() const { return m_isAudioProcess; }

protected:
    explicit IAudioNotifyReceiver(bool isAudioProcess = false) : m_isAudioProcess(isAudioProcess) {}
    // Receivers are never deleted through this interface.
    ~IAudioNotifyReceiver() = default;

private:
    bool m_isAudioProcess;
};
