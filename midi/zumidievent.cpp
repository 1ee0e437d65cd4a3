/*
 * Packs a MIDI message into bytes and takes type, channel, key and velocity out of them by
 * masking. Type and channel share the status byte, so setting one has to preserve the other.
 * Copying reads the source through its virtual getters but writes the fields directly, so what a
 * subclass reports becomes plain stored data.
 */
#include "midi/zumidievent.h"

namespace {

constexpr int kLow8Bits = 0xFF;
constexpr int kStatusTypeMask = 0xF0;
constexpr int kChannelMask = 0x0F;
constexpr int kSevenBits = 0x7F;
constexpr int kSystemStatus = 0xF0;
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr double kMinuteSeconds = 60.0;

unsigned char lowByte(int value)
{
    // Higher bits are dropped without notice: 300 becomes 44.
    return static_cast<unsigned char>(value & kLow8Bits);
}

} // namespace

ZuMidiEvent::ZuMidiEvent(const ZuMidiEvent& other)
{
    copyFrom(other);
}

ZuMidiEvent& ZuMidiEvent::operator=(const ZuMidiEvent& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void ZuMidiEvent::copyFrom(const ZuMidiEvent& other)
{
    m_time = other.time();
    m_extraTime = other.extraTime();
    // Set directly and not through setText, since the flags copied below already say whether there
    // is a text.
    m_text = other.text();
    m_inputPort = other.inputPort();
    m_flags = other.flags();
    m_extraInt1 = other.extraInt1();
    m_extraInt2 = other.extraInt2();
    m_statusByte = lowByte(other.statusByte());
    m_data1 = lowByte(other.data1());
    m_data2 = lowByte(other.data2());
    m_port = lowByte(other.port());
}

int ZuMidiEvent::status() const
{
    // 0x93 gives 0x90, while 0xF8 stays 0xF8 because system messages use the low nibble as part of
    // the type.
    return m_statusByte >= kSystemStatus ? m_statusByte : (m_statusByte & kStatusTypeMask);
}

// The low nibble whatever the status, so it means a channel only below 0xF0.
int ZuMidiEvent::channel() const { return m_statusByte & kChannelMask; }
int ZuMidiEvent::statusByte() const { return m_statusByte; }
int ZuMidiEvent::data1() const { return m_data1; }
int ZuMidiEvent::data2() const { return m_data2; }
int ZuMidiEvent::port() const { return m_port; }
double ZuMidiEvent::time() const { return m_time; }

double ZuMidiEvent::timeForTempo(double tempo) const
{
    // A marked time of 4 at tempo 120 gives 4 * 60 / 120 = 2; unmarked it stays 4. The tempo must
    // not be 0 for a marked event.
    return isMarked() ? m_time * kMinuteSeconds / tempo : m_time;
}

int ZuMidiEvent::inputPort() const { return m_inputPort; }
// The top bit is ignored: a data byte of 0xBC gives key 60.
int ZuMidiEvent::key() const { return m_data1 & kSevenBits; }

bool ZuMidiEvent::isNote() const
{
    const int type = status();
    return type == kNoteOn || type == kNoteOff;
}

int ZuMidiEvent::velocity() const { return m_data2 & kSevenBits; }

void ZuMidiEvent::setExtraInt1(int value) { m_extraInt1 = value; }
int ZuMidiEvent::extraInt1() const { return m_extraInt1; }
void ZuMidiEvent::setExtraInt2(int value) { m_extraInt2 = value; }
int ZuMidiEvent::extraInt2() const { return m_extraInt2; }
void ZuMidiEvent::setExtraTime(double time) { m_extraTime = time; }
double ZuMidiEvent::extraTime() const { return m_extraTime; }

void ZuMidiEvent::setStatus(int status)
{
    // With 0x93 stored, a status of 0x80 gives 0x83. The argument's own low nibble is ignored, so
    // 0x85 gives 0x83 too.
    if (status < kSystemStatus)
        m_statusByte = lowByte((status & kStatusTypeMask) | channel());
    else
        m_statusByte = lowByte(status);
}

void ZuMidiEvent::setChannel(int channel)
{
    // Channels count from 0 to 15 and wrap beyond that: on a note on, 5 gives 0x95 and 17 gives
    // 0x91.
    m_statusByte = lowByte(status() | (channel & kChannelMask));
}

void ZuMidiEvent::setStatusByte(int statusByte) { m_statusByte = lowByte(statusByte); }
void ZuMidiEvent::setData1(int data1) { m_data1 = lowByte(data1); }
void ZuMidiEvent::setData2(int data2) { m_data2 = lowByte(data2); }
void ZuMidiEvent::setPort(int port) { m_port = lowByte(port); }
void ZuMidiEvent::setTime(double time) { m_time = time; }
void ZuMidiEvent::setInputPort(int inputPort) { m_inputPort = inputPort; }

bool ZuMidiEvent::hasText() const { return (m_flags & kHasTextFlag) != 0; }
QString ZuMidiEvent::text() const { return m_text; }

void ZuMidiEvent::setText(const QString& text)
{
    m_text = text;
    // Set for an empty text as well, so hasText tells that a text was set, not that it has
    // characters.
    m_flags |= kHasTextFlag;
}

int ZuMidiEvent::flags() const { return m_flags; }
bool ZuMidiEvent::isMarked() const { return (m_flags & kMarkedFlag) != 0; }

bool ZuMidiEvent::isNoteOff() const
{
    const int type = status();
    // Velocity is masked to seven bits, so a note on with a second data byte of 0x80 also counts
    // as note off.
    return type == kNoteOff || (type == kNoteOn && velocity() == 0);
}
