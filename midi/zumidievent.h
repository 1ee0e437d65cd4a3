#pragma once

#include <QString>

// One MIDI message: the stored status byte, two data bytes and a further
// byte, a time, the input port that delivered it, an optional text and a
// flags word. Events read from files or made from host notes carry seconds;
// events from a MIDI input carry milliseconds since the input started.
// Copies, made or assigned, go through the virtual getters, so a subclass
// decides what a copy holds.
class ZuMidiEvent
{
public:
    // Flag bits.
    static constexpr int kHasTextFlag = 0x1;
    static constexpr int kMarkedFlag = 0x2;

    // Each int is stored in its byte (low 8 bits).
    ZuMidiEvent(int status, int data1, int data2, double time, int port);
    ZuMidiEvent(const ZuMidiEvent& other);
    // Takes every field through the other's getters, as a copy does; Qt's
    // containers assign where they would construct in unoptimized builds.
    ZuMidiEvent& operator=(const ZuMidiEvent& other);
    virtual ~ZuMidiEvent() = default;

    // The status type: the whole byte from 0xF0 up, else its high nibble.
    virtual int status() const;
    virtual int channel() const;
    virtual int statusByte() const;
    virtual int data1() const;
    virtual int data2() const;
    virtual int port() const;
    virtual double time() const;
    // The time in beats at that tempo while the event is marked, else the time.
    virtual double timeForTempo(double tempo) const;
    virtual int inputPort() const;
    virtual int key() const;
    // Note on or note off, any channel.
    virtual bool isNote() const;
    virtual int velocity() const;

    // Carried and copied; no meaning of their own.
    virtual void setExtraInt1(int value);
    virtual int extraInt1() const;
    // The sample offset within the audio block where the event takes effect.
    virtual void setExtraInt2(int value);
    virtual int extraInt2() const;
    virtual void setExtraTime(double time);
    virtual double extraTime() const;

    // Below 0xF0 only the type changes and the channel stays; from 0xF0 up
    // the whole byte is stored.
    virtual void setStatus(int status);
    virtual void setChannel(int channel);
    virtual void setStatusByte(int statusByte);
    virtual void setData1(int data1);
    virtual void setData2(int data2);
    virtual void setPort(int port);
    virtual void setTime(double time);
    virtual void setInputPort(int inputPort);

    virtual bool hasText() const;
    virtual QString text() const;
    // Stores the text and sets the text flag.
    virtual void setText(const QString& text);
    virtual int flags() const;
    virtual bool isMarked() const;
    virtual void setMarked(bool marked);

    // Note off, or note on with velocity 0.
    bool isNoteOff() const;

private:
    void copyFrom(const ZuMidiEvent& other);

    double m_time = 0.0;
    double m_extraTime = 0.0;
    QString m_text;
    int m_inputPort = 0;
    int m_flags = 0;
    int m_extraInt1 = 0;
    int m_extraInt2 = 0;
    unsigned char m_statusByte = 0;
    unsigned char m_data1 = 0;
    unsigned char m_data2 = 0;
    unsigned char m_port = 0;
};

// Inline: files make events by the million.
inline ZuMidiEvent::ZuMidiEvent(int status, int data1, int data2, double time, int port)
    : m_time(time),
      m_statusByte(static_cast<unsigned char>(status)),
      m_data1(static_cast<unsigned char>(data1)),
      m_data2(static_cast<unsigned char>(data2)),
      m_port(static_cast<unsigned char>(port))
{
}

inline void ZuMidiEvent::setMarked(bool marked)
{
    if (marked)
        m_flags |= kMarkedFlag;
    else
        m_flags &= ~kMarkedFlag;
}
