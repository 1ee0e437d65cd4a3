#pragma once

#include "framework/zufunknownobject.h"

#include <QByteArray>
#include <QList>
#include <QMap>

class IZuDevice;
class IZuHostDeviceListener;
class ZuMox3Device;

namespace Tarvik {
class IHostServices;
class IHostValue;
}

// Builds and keeps the device mirrors of the host mixer's channels: the
// channels of "MOX Mixer" at each rescan, and the channels the host
// announces. Devices are kept by host node, in ascending node address.
class ZuMox3HostDeviceServer : public ZuFUnknownObject
{
public:
    // Rescans at once.
    ZuMox3HostDeviceServer(ZuObject* owner, Tarvik::FUnknown* contextSource);
    ~ZuMox3HostDeviceServer() override;

    void addDeviceListener(IZuHostDeviceListener* listener);
    void removeDeviceListener(IZuHostDeviceListener* listener);
    QList<ZuMox3Device*> devices() const { return m_devices.values(); }
    QList<ZuMox3Device*> inputDevices() const { return m_inputDevices.values(); }
    QList<ZuMox3Device*> studioDevices() const { return m_studioDevices.values(); }

    // Adds the devices of the mixer's channels that have none yet.
    void rescan();
    void removeAllDevices();
    // Host messages 2 and 3 drop the node's device; any other adds one
    // for a channel node that has none.
    void hostDeviceChanged(Tarvik::FUnknown* hostObject, std::int32_t message);

    // Host 3 for a channel node drops its device; a device's 103 is passed
    // on as a rename.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // The device kind of a node's type name; 0 for another name or none.
    static int classify(Tarvik::IHostValue* node);
    // Whether the node becomes a top-level device.
    static bool passesFilter(Tarvik::IHostValue* node);
    // The bitmask of a speaker arrangement name; 0 for an unknown one.
    static std::uint64_t speakerArrangement(const QString& name);

    static constexpr std::int32_t kDestroyedMessage = 2;
    static constexpr std::int32_t kWillDestroyMessage = 3;

private:
    // The node as the key of the maps (its value interface), or null.
    static Tarvik::IHostValue* keyOf(Tarvik::FUnknown* object);
    void addDevice(Tarvik::IHostValue* node);
    void removeDevice(Tarvik::IHostValue* node);
    // Steps of a removal shared with removeAllDevices: unregister, tell,
    // forget (the maps), release.
    template <typename Forget>
    void dropDevice(Tarvik::IHostValue* node, ZuMox3Device* device, Forget forget);
    // Walks a copy of the listener list, skipping listeners removed meanwhile.
    template <typename Visit>
    void tellListeners(Visit visit)
    {
        const QList<IZuHostDeviceListener*> listeners = m_listeners;
        for (IZuHostDeviceListener* listener : listeners) {
            if (m_listeners.contains(listener))
                visit(listener);
        }
    }

    QMap<Tarvik::IHostValue*, ZuMox3Device*> m_devices;
    QMap<Tarvik::IHostValue*, ZuMox3Device*> m_inputDevices;
    QMap<Tarvik::IHostValue*, ZuMox3Device*> m_studioDevices;
    Tarvik::IHostServices* m_context = nullptr;
    QList<IZuHostDeviceListener*> m_listeners;
};
