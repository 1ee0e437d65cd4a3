#pragma once

#include "audio/zuaudiovaluecontainer.h"

#include <atomic>
#include <cstdint>

class ZuTransport;

// Metronome clicks on the transport's beat grid: a Hi click on the first
// beat of every bar, a Lo click on the others. Both are decaying square
// waves computed in advance from the pitch and length values; the grid is
// anchored at transport frame 0 and follows the linear position.
class ZuMetronome : public ZuAudioValueContainer
{
    Q_OBJECT

public:
    enum ValueId {
        VolumeLoId = 1000,
        VolumeHiId,
        FreqLoId,
        FreqHiId,
        LengthLoId,
        LengthHiId,
        ActiveId,
    };

    // With a null transport the process-wide one is followed.
    ZuMetronome(ZuTransport* transport, ZuObject* owner);
    ~ZuMetronome() override;

    // GUI thread: recomputes both clicks at the audio system's rate; stands
    // in for the base's sample-rate notice.
    void buildClicks();
    void sampleRateChanged() override;

    // Audio thread: the clicks that fall into this block.
    bool process() override;

    // Click lengths in frames; 0 while no click is built.
    std::uint32_t loLength() const { return m_loLength; }
    std::uint32_t hiLength() const { return m_hiLength; }
    const float* loClick() const { return m_loClick; }
    const float* hiClick() const { return m_hiClick; }

public slots:
    // Pitch and length rebuild the clicks; the others act at the next block.
    void valueChanged(QGuiValue* value) override;

private:
    void freeClicks();
    double valueOf(ValueId id);

    float* m_loClick = nullptr;
    float* m_hiClick = nullptr;
    std::uint32_t m_loLength = 0;
    std::uint32_t m_hiLength = 0;
    bool m_building = false;
    ZuTransport* m_transport = nullptr;
    // What the audio thread reads of the values.
    std::atomic<bool> m_active{false};
    std::atomic<float> m_loGain{0.0f};
    std::atomic<float> m_hiGain{0.0f};
};
