#pragma once

#include "framework/zuobject.h"

#include <cstdint>

// One note taken from a MIDI file for the host: status, two data bytes and
// the times of its note-on and note-off (seconds, kept as floats).
class ZuMox3HostMidiEvent : public ZuObject
{
public:
    ZuMox3HostMidiEvent(int status, std::uint8_t data1, std::uint8_t data2);

    // The whole status from 0xF0 up, else its high nibble.
    int type() const { return m_status >= kSystemStatus ? m_status : (m_status & kTypeMask); }
    int channel() const { return m_status & kChannelMask; }
    std::uint8_t data1() const { return m_data1; }
    std::uint8_t data2() const { return m_data2; }
    void setTime(double time) { m_time = static_cast<float>(time); }
    double time() const { return m_time; }
    void setEndTime(double time) { m_endTime = static_cast<float>(time); }
    double endTime() const { return m_endTime; }

    static constexpr int kSystemStatus = 0xF0;
    static constexpr int kTypeMask = 0xF0;
    static constexpr int kChannelMask = 0x0F;

private:
    float m_time = 0.0f;
    float m_endTime = 0.0f;
    int m_status = 0;
    std::uint8_t m_data1 = 0;
    std::uint8_t m_data2 = 0;
};
