#pragma once

#include <QString>

class IZuDevice;
class IZuHostControlRoom;

// The host's mixer as the rest of the module sees it: new input channels,
// channel removal and the control room.
class IZuHostMixer
{
public:
    // The input device of a new stereo input channel; null when the host
    // offers no channel interface or no device came for the channel.
    virtual IZuDevice* createInputChannel(const QString& name, const QString& text) = 0;
    // Whether the host removed the device's channel.
    virtual bool removeChannel(IZuDevice* device) = 0;
    // Switches the host's control room on when it is disabled.
    virtual void enableControlRoom() = 0;
    // The control room, or null.
    virtual IZuHostControlRoom* controlRoom() = 0;
    // Answers null.
    virtual void* reservedMixerOperation() = 0;

protected:
    ~IZuHostMixer() = default;
};
