/*
 * Stores just the recording session number, set at construction and replaced through the setter;
 * the transport and services are not kept.
 */
#include "host/zumox3hosttransportdevice.h"

ZuMox3HostTransportDevice::ZuMox3HostTransportDevice(ZuObject* owner, Tarvik::IHostTransport*,
                                                     Tarvik::IHostServices*, std::uint64_t recordingSessionNumber)
    : ZuObject(QStringLiteral("ZuMox3HostTransportDevice"), owner)
    , m_recordingSessionNumber(recordingSessionNumber)
{
}
