#pragma once

#include "host/hostapi/ihostaudioevent.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostpartnaming.h"
#include "simhost/simnode.h"

#include <QHash>

namespace SimHost {

class SimClip;

// An arrangement object of a simulated project: an audio event (with its
// clip), a MIDI part (its children are its contents) or a track context
// (its children are the track's events or parts). Timing is the object's
// own whatever the context; the colour belongs to a context and can be
// switched off.
class SimEvent : public SimNode,
                 public Tarvik::IHostEventObject,
                 public Tarvik::IHostAudioEvent,
                 public Tarvik::IHostPartNaming
{
public:
    // track: for a track context, the track whose pending code an insert
    // marks (held).
    SimEvent(SimLog* log, const QByteArray& type, const QString& title, SimNode* track = nullptr);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostEventObject
    Tarvik::tresult getColor(Tarvik::FUnknown* context, std::uint32_t& color) override;
    Tarvik::tresult setColor(Tarvik::FUnknown* context, std::uint32_t color) override;
    Tarvik::FUnknown* containerOf(Tarvik::FUnknown* object) override;
    Tarvik::tresult getStart(Tarvik::FUnknown* context, double& seconds) override;
    Tarvik::tresult setStart(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit) override;
    Tarvik::tresult getEnd(Tarvik::FUnknown* context, double& seconds) override;
    Tarvik::tresult setEnd(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit) override;
    Tarvik::tresult setOffset(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit) override;
    Tarvik::tresult getLength(Tarvik::FUnknown* context, double& seconds) override;
    Tarvik::tresult setLength(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit) override;
    Tarvik::FUnknown* eventList() override;
    Tarvik::FUnknown* partList() override;
    Tarvik::FUnknown* noteContainer(Tarvik::FUnknown* part) override;
    Tarvik::IHostChildEnumerator* contents() override;
    std::int32_t changeFlags() override;

    // IHostAudioEvent
    Tarvik::FUnknown* clip() override;
    Tarvik::tresult place(Tarvik::FUnknown* context, Tarvik::FUnknown* clip, Tarvik::FUnknown* edit) override;

    // IHostPartNaming: the name becomes the title.
    Tarvik::tresult setPartName(const char16_t* name, Tarvik::FUnknown* track) override;

    // The host's own access, not logged.
    double start() const { return m_start; }
    double end() const { return m_end; }
    double offset() const { return m_offset; }
    void setTiming(double start, double end) { m_start = start; m_end = end; }
    SimClip* hostClip() const { return m_clip; }
    void setHostClip(SimClip* clip); // held
    void setColorIn(Tarvik::FUnknown* context, std::uint32_t color) { m_colors.insert(context, color); }
    std::uint32_t colorIn(Tarvik::FUnknown* context) const { return m_colors.value(context, kDefaultColor); }
    // Without colours the object reports none; with them a context not
    // set reports the default.
    void setColorsOn(bool on) { m_colorsOn = on; }
    void setChangeFlags(std::int32_t flags) { m_changeFlags = flags; }
    SimNode* track() const { return m_track; }
    // A copy with the sections and the clip; one reference for the caller.
    SimEvent* copy(const QString& title) const;

    static constexpr std::uint32_t kDefaultColor = 0xFF8FA1B3;
    // What an insert through the edit hook adds to its track's pending code.
    static constexpr std::int32_t kInsertedCode = 1;

protected:
    ~SimEvent() override;

private:
    double m_start = 0.0;
    double m_end = 0.0;
    double m_offset = 0.0;
    SimClip* m_clip = nullptr;
    SimNode* m_track = nullptr;
    QHash<Tarvik::FUnknown*, std::uint32_t> m_colors;
    bool m_colorsOn = true;
    std::int32_t m_changeFlags = 0;
};

} // namespace SimHost
