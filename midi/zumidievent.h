#pragma once

#include <QString>

// One MIDI event: status byte, two data bytes, an optional text and its
// time in seconds.
class ZuMidiEvent
{
public:
    ZuMidiEvent() = default;
    ZuMidiEvent(unsigned char status, unsigned char data1, unsigned char data2, double seconds);
    ZuMidiEvent(const ZuMidiEvent& other) = default;
    ZuMidiEvent& operator=(const ZuMidiEvent& other) = default;
    virtual ~ZuMidiEvent() = default;

    unsigned char status() const { return m_status; }
    unsigned char data1() const { return m_data1; }
    unsigned char data2() const { return m_data2; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    // Seconds from the start of the file or clip.
    double time() const { return m_time; }
    void setTime(double seconds) { m_time = seconds; }

private:
    QString m_text;
    double m_time = 0.0;
    unsigned char m_status = 0;
    unsigned char m_data1 = 0;
    unsigned char m_data2 = 0;
};
