#pragma once

#include "host/devices/zumox3hostdevice.h"

// The mirror of an audio channel: follows its input bus and speaker
// arrangements, and keeps a unique id in the linked track's host object.
class ZuMox3HostAudioDevice : public ZuMox3HostDevice
{
    Q_OBJECT

public:
    ZuMox3HostAudioDevice(ZuObject* owner, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                          ZuMox3HostDeviceServer* server);

    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;
    IZuHostValue* hostValue(const QString& name) override;
    void setHostTrack(ZuMox3HostTrack* track) override;

    // Only with a linked track.
    void ensureUniqueId() override;
    void writeUniqueId() override;

    // The speaker names turned into bitmasks.
    void readSpeakerArrangements();

    static const QByteArray kDeviceSection;
    static constexpr std::int32_t kInputBusMessage = 1016;

public slots:
    void pluginInsertLoaded(IZuHostPlugin* plugin, int slot) override { tellTrackLoaded(plugin, slot); }
    void pluginInsertRemoved(IZuHostPlugin* plugin, int slot) override { tellTrackRemoved(plugin, slot); }

private:
    Tarvik::IHostValue* m_inputBus = nullptr;
    Tarvik::IHostValue* m_speakerName = nullptr;
    Tarvik::IHostValue* m_outputSpeakerName = nullptr;
    ZuMox3HostValue* m_audioInputMonitor = nullptr;
};
