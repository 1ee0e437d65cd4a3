#pragma once

#include "host/project/zumox3hostmiditrack.h"

// The mirror of an instrument track of the host: a MIDI track whose
// channel holds an instrument slot; reads and loads the instrument by name
// and passes plug-in insert changes on to the listeners.
class ZuMox3HostInstrumentTrack : public ZuMox3HostMidiTrack
{
    Q_OBJECT

public:
    ZuMox3HostInstrumentTrack(Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                              Tarvik::FUnknown* hostContainer, std::int32_t trackNumber);

    // IZuHostTrack
    std::int32_t kind() override { return kKind; }
    // The slot's "effectType" text; empty when no instrument is loaded.
    QString instrumentName() override;
    // Chooses the instrument of that name unless it is loaded already.
    void setInstrument(const QString& name) override;
    // True when the host track has a mixer channel.
    bool hasInstrument() override { return hostChannel() != nullptr; }
    void pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot) override;
    void pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot) override;

    static constexpr std::int32_t kKind = 32;

private:
    // The "effectType" parameter of the channel's last "Slot", with a
    // reference, or null.
    Tarvik::FUnknown* instrumentParameter();
};
