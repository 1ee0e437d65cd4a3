#include "midi/zumidievent.h"

ZuMidiEvent::ZuMidiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                         double seconds)
    : m_time(seconds)
    , m_status(status)
    , m_data1(data1)
    , m_data2(data2)
{
}
