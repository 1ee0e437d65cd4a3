#pragma once

#include "framework/zunode.h"

#include <atomic>

class ZuBusNode;
class ZuMediaDevice;

// A graph node that serves a bus of a media device; the base of audio and
// MIDI processes. Counts the users its device has handed it to.
class ZuBus : public ZuNode
{
    Q_OBJECT

public:
    explicit ZuBus(ZuMediaDevice* device, ZuObject* owner = nullptr);

    // Device side.
    virtual void setMediaDevice(ZuMediaDevice* device);
    virtual ZuMediaDevice* mediaDevice() const;
    virtual ZuBusNode* busNode() const;
    // "<device>: <bus>" with the device name, else the bus node name; empty
    // without a bus node.
    virtual QString displayName(bool withDeviceName) const;

    // Users; both return the new count.
    virtual int addUser();
    virtual int removeUser();
    virtual int userCount() const;

    // A number without a reader in the engine.
    virtual void setTag(int tag);
    virtual int tag() const;

protected:
    // For derived graph nodes that carry their own class name.
    ZuBus(const QString& className, ZuMediaDevice* device, ZuObject* owner);

private:
    ZuMediaDevice* m_device = nullptr;
    // Read by the audio thread while the GUI thread adds and removes users.
    std::atomic<int> m_userCount{0};
    int m_tag = 0;
};
