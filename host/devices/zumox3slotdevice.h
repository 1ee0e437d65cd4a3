#pragma once

#include "host/access/izuhostplugin.h"
#include "host/devices/zumox3device.h"

#include <QObject>

class ZuMox3InsertDevice;

// The mirror of one insert slot of a channel: follows the slot's effect,
// holds an insert device while an effect is loaded and announces each
// appearance and disappearance of the plug-in.
class ZuMox3SlotDevice : public QObject, public ZuMox3Device
{
    Q_OBJECT

public:
    // slotNumber: the slot's index among the channel's inserts.
    ZuMox3SlotDevice(ZuMox3Device* channel, int kind, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                     int slotNumber);
    ~ZuMox3SlotDevice() override;

    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;
    // Whether the slot is switched off.
    bool isBypassed() override;
    // "fxedit", "sloton", "pluginloadstate", else the base.
    IZuHostValue* hostValue(const QString& name) override;

    QString effectName() const { return m_effectName; }
    ZuMox3InsertDevice* insertDevice() const { return m_insertDevice; }
    int slotNumber() const { return m_slotNumber; }
    bool isLoaded() const { return m_loaded; }

signals:
    void pluginInsertLoaded(IZuHostPlugin* device, int slot);
    void pluginInsertRemoved(IZuHostPlugin* device, int slot);

private:
    // Follows the effect type: makes or drops the insert device.
    void reload();
    // The insert device over the slot's first child, registered and
    // announced; nothing without a child.
    void loadInsertDevice();
    // Unregisters, announces and releases the insert device.
    void dropInsertDevice(bool announce);

    QString m_effectName;
    Tarvik::IHostValue* m_effectType = nullptr;
    Tarvik::IHostValue* m_on = nullptr;
    Tarvik::IHostValue* m_edit = nullptr;
    ZuMox3HostValue* m_loadState = nullptr;
    ZuMox3HostValue* m_slotOn = nullptr;
    ZuMox3HostValue* m_fxEdit = nullptr;
    ZuMox3InsertDevice* m_insertDevice = nullptr;
    int m_slotNumber = 0;
    bool m_loaded = false;
    bool m_slotOff = false;
};
