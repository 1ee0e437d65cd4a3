#pragma once

#include "host/hostapi/ihostnote.h"
#include "simhost/simevent.h"

namespace SimHost {

// A note of a simulated MIDI part: channel, pitch and velocities, with the
// timing of an event.
class SimNote : public SimEvent, public Tarvik::IHostNote
{
public:
    SimNote(SimLog* log, int channel = 0, int pitch = 0, int velocity = 0);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    std::int32_t channel() override { return m_channel; }
    void setChannel(std::int32_t channel) override;
    std::int32_t pitch() override { return m_pitch; }
    void setPitch(std::int32_t pitch) override;
    std::int32_t velocity() override { return m_velocity; }
    void setVelocity(std::int32_t velocity) override;
    void setReleaseVelocity(std::int32_t velocity) override;

    // "channel pitch velocity release start end", as the tests compare notes.
    QString describe() const;

private:
    ~SimNote() override = default;

    int m_channel = 0;
    int m_pitch = 0;
    int m_velocity = 0;
    int m_releaseVelocity = 0;
};

} // namespace SimHost
