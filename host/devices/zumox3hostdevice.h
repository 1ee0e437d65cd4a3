#pragma once

#include "host/access/izuhostplugin.h"
#include "host/devices/zumox3device.h"

#include <QObject>

class ZuMox3FoldbackDevice;
class ZuMox3HostDeviceServer;
class ZuMox3HostTrack;
class ZuMox3SlotDevice;

// The mirror of one mixer channel: makes the devices of its insert slots,
// its own channels and its cue sends, and may be linked to the mirror of
// the host track that plays through it.
class ZuMox3HostDevice : public QObject, public ZuMox3Device
{
    Q_OBJECT

public:
    // server: the device server that made the channel; without one no
    // sub-devices are made.
    ZuMox3HostDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                     ZuMox3HostDeviceServer* server);
    ~ZuMox3HostDevice() override;

    // IZuDevice
    int subDeviceCount(int kind) override;
    IZuHostTrack* hostTrack() override;
    void releaseHostTrack() override;
    // "inputmonitor[:...]", "cuesends:<..slot..N>:<value>", else the base.
    IZuHostValue* hostValue(const QString& name) override;

    // Links the track (held with one reference; the same track again is
    // kept), announcing 107 for the one it replaces, then 106; then the
    // device's unique-id steps. Null changes nothing.
    virtual void setHostTrack(ZuMox3HostTrack* track);
    ZuMox3HostTrack* linkedTrack() const { return m_hostTrack; }

    QList<ZuMox3Device*> subDevices() const { return m_subDevices; }
    QList<ZuMox3SlotDevice*> slotDevices() const { return m_slots; }
    QList<ZuMox3FoldbackDevice*> cueSends() const { return m_cueSends; }
    ZuMox3HostDeviceServer* deviceServer() const { return m_server; }

public slots:
    // Channel devices ignore their slots' plug-ins; audio and instrument
    // channels pass them to the linked track.
    virtual void pluginInsertLoaded(IZuHostPlugin* plugin, int slot);
    virtual void pluginInsertRemoved(IZuHostPlugin* plugin, int slot);

protected:
    // To the linked track, when there is one and a plug-in.
    void tellTrackLoaded(IZuHostPlugin* plugin, int slot);
    void tellTrackRemoved(IZuHostPlugin* plugin, int slot);

private:
    void makeSubDevices();

    QList<ZuMox3Device*> m_subDevices;
    QList<ZuMox3FoldbackDevice*> m_cueSends;
    QList<ZuMox3SlotDevice*> m_slots;
    ZuMox3HostDeviceServer* m_server = nullptr;
    Tarvik::IHostValue* m_monitor = nullptr;
    Tarvik::IHostValue* m_outputBus = nullptr;
    ZuMox3HostValue* m_inputMonitor = nullptr;
    ZuMox3HostTrack* m_hostTrack = nullptr;
};
