#pragma once

#include "host/project/zumox3hosttrack.h"

namespace Tarvik {
class IHostObject;
}

// The mirror of a MIDI track of the host: follows the channel's "output"
// as the value "midiOutputName", sets the lock switches and exposes no
// values through findValue.
class ZuMox3HostMidiTrack : public ZuMox3HostTrack
{
    Q_OBJECT

public:
    // hostContainer: asked for the track context (not held).
    ZuMox3HostMidiTrack(Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner, Tarvik::FUnknown* hostContainer,
                        std::int32_t trackNumber);
    ~ZuMox3HostMidiTrack() override;

    // IZuHostTrack
    std::int32_t kind() override { return kKind; }
    void addMidiClip(ZuMediaClip* clip, IZuHostProjectEdit* edit) override;
    QList<IZuHostMedia*> media() override;
    IZuHostValue* findValue(const QString& name) override;
    void setLock(std::int32_t which, bool on) override { setHostLock(which, on); }
    // Binds the values; re-reads the parts when the host has a change pending.
    void updateFromHost() override;
    // Brings the part mirrors in line with the host's parts.
    void syncMedia() override;

    void bindValues() override;
    // The base's, then a change of the output parameter re-reads its name.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // The last text of the channel's "output".
    QString midiOutputName() const { return m_midiOutputName; }
    // No reference added.
    Tarvik::FUnknown* trackContext() const { return m_trackContext; }

    static constexpr std::int32_t kKind = 8;

private:
    void readMidiOutputName();
    void syncParts();

    QString m_midiOutputName;
    Tarvik::FUnknown* m_partList = nullptr;
    Tarvik::FUnknown* m_trackContext = nullptr;
    Tarvik::IHostObject* m_trackMain = nullptr;
};
