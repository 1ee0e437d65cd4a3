#pragma once

#include "host/devices/zumox3hostdevice.h"

class ZuMox3InsertDevice;

// The mirror of an instrument channel: follows the instrument in its
// "Slot" and holds an insert device while the instrument is on.
class ZuMox3HostSynthDevice : public ZuMox3HostDevice
{
    Q_OBJECT

public:
    ZuMox3HostSynthDevice(ZuObject* owner, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                          ZuMox3HostDeviceServer* server);
    ~ZuMox3HostSynthDevice() override;

    // kInstrument when the channel answers the host's instrument
    // interface, else kSynth.
    int kind() override;
    // The channel's update, then the instrument's (the slot is looked up
    // at the first update).
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    QString instrumentName() const { return m_instrumentName; }
    ZuMox3InsertDevice* instrumentDevice() const { return m_instrument; }

public slots:
    void pluginInsertLoaded(IZuHostPlugin* plugin, int slot) override { tellTrackLoaded(plugin, slot); }
    void pluginInsertRemoved(IZuHostPlugin* plugin, int slot) override { tellTrackRemoved(plugin, slot); }

private:
    void followInstrument();

    QString m_instrumentName;
    Tarvik::IHostValue* m_slot = nullptr;
    Tarvik::IHostValue* m_effectType = nullptr;
    Tarvik::IHostValue* m_on = nullptr;
    ZuMox3InsertDevice* m_instrument = nullptr;
    bool m_slotLookedUp = false;
};
