#pragma once

class ZuAudioChannel;
class ZuObject;

// The mixer's channel operations, as other parts of the system call them.
class IAudioMixer
{
public:
    virtual ZuAudioChannel* createChannel(int channelType, ZuObject* owner) = 0;
    virtual ZuAudioChannel* addChannel(ZuAudioChannel* channel, int channelType, ZuObject* owner) = 0;
    virtual void removeChannel(ZuAudioChannel* channel) = 0;
    virtual void createDefaultOutput() = 0;
    virtual ZuAudioChannel* defaultOutputChannel() = 0;

protected:
    ~IAudioMixer() = default;
};
