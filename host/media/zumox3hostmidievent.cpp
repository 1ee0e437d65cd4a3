/*
 * Stores the status and data bytes; both times stay 0 until set.
 */
#include "host/media/zumox3hostmidievent.h"

ZuMox3HostMidiEvent::ZuMox3HostMidiEvent(int status, std::uint8_t data1, std::uint8_t data2)
    : ZuObject(QStringLiteral("ZuMox3HostMidiEvent"), nullptr)
    , m_status(status)
    , m_data1(data1)
    , m_data2(data2)
{
}
