#pragma once

#include <QString>

class IZuDevice;
class IZuHostValue;

// The host's control room: studio channels, talkback and the control room
// channel.
class IZuHostControlRoom
{
public:
    // The studio device of a new studio channel, or null.
    virtual IZuDevice* createStudioChannel(const QString& name) = 0;
    // Whether the host removed the device's studio channel.
    virtual bool removeStudioChannel(IZuDevice* device) = 0;
    virtual bool canCreateStudioChannels() = 0;
    // "talkbackswitch" only (no reference added), else null.
    virtual IZuHostValue* hostValue(const QString& name) = 0;
    // Adds a "Talkback" channel unless the host has one.
    virtual void ensureTalkbackChannel() = 0;
    virtual bool hasTalkbackChannel() = 0;
    // The first device of kind kControlRoom, or null.
    virtual IZuDevice* controlRoomChannel() = 0;

protected:
    ~IZuHostControlRoom() = default;
};
