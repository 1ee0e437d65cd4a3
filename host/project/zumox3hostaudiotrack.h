#pragma once

#include "host/project/zumox3hosttrack.h"

// The mirror of an audio track of the host: its record, solo and mute
// switches as host values besides the base's, its lock switches, and the
// plug-in insert changes passed on to the listeners.
class ZuMox3HostAudioTrack : public ZuMox3HostTrack
{
    Q_OBJECT

public:
    // hostContainer: asked for the track context (not held).
    ZuMox3HostAudioTrack(ZuMox3HostProject* owner, Tarvik::FUnknown* hostTrack, Tarvik::FUnknown* hostContainer,
                         std::int32_t trackNumber);
    ~ZuMox3HostAudioTrack() override;

    // IZuHostTrack
    std::int32_t kind() override { return kKind; }
    // Places a clip of the media pool as a new host event, stamped with a
    // recording notice.
    void addAudioClip(IZuHostMedia* clip, IZuHostProjectEdit* edit, std::int64_t mediaId) override;
    void addMidiClip(ZuMediaClip* clip, IZuHostProjectEdit* edit) override;
    QList<IZuHostMedia*> media() override;
    void setLock(std::int32_t which, bool on) override { setHostLock(which, on); }
    void pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot) override;
    void pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot) override;
    // Binds the values; then by the host's pending change code: none,
    // the colour only (8), or the events and the colour.
    void updateFromHost() override;
    void syncMedia() override;

    void bindValues() override;

    // The host container's container for the track; no reference added.
    Tarvik::FUnknown* trackContext() const { return m_trackContext; }

    static constexpr std::int32_t kKind = 2;
    // The host's pending change code of a colour change.
    static constexpr std::int32_t kColorChangeCode = 8;

private:
    // Brings the event mirrors in line with the host's events.
    void syncEvents();
    // The recording notice of a placed event.
    static void writeRecordingNotice(Tarvik::FUnknown* hostEvent, std::int64_t mediaId, double start, double end);

    Tarvik::FUnknown* m_eventList = nullptr;
    Tarvik::FUnknown* m_trackContext = nullptr;
};
