/*
 * Turns the host's record state into start and end messages and a session count. The constructor
 * registers the object as a transport slave; from then on idle calls compare the host's state with
 * the remembered one, and a transport stop ends a recording directly. Both paths share
 * m_recording, which keeps one recording from being reported as ended twice.
 */
#include "host/devices/zumox3hosttransportdevice.h"

#include "host/hostapi/ihosttransport.h"
#include "host/hostapi/ihosttransportstate.h"
#include "host/access/hostinterface.h"

namespace {

constexpr double kNoPosition = -1.0;

} // namespace

ZuMox3HostTransportDevice::ZuMox3HostTransportDevice(ZuObject* owner, Tarvik::FUnknown* transportSource,
                                                     Tarvik::FUnknown* contextSource,
                                                     std::int32_t recordingSessionNumber)
    : ZuSingleton(QStringLiteral("ZuMox3HostTransportDevice"), owner)
    , m_hostTransport(queryHost<Tarvik::IHostTransport>(transportSource))
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
    , m_recordingSessionNumber(recordingSessionNumber)
{
    follow(true);
}

ZuMox3HostTransportDevice::~ZuMox3HostTransportDevice()
{
    // Unregistering comes first because follow() reaches the state interface through
    // m_hostTransport, which is released below.
    follow(false);
    releaseInterface(m_context);
    releaseInterface(m_hostTransport);
}

void ZuMox3HostTransportDevice::follow(bool on)
{
    // The state interface is held just for this call; without it nothing is registered or removed.
    auto* state = queryHost<Tarvik::IHostTransportState>(m_hostTransport);
    if (!state)
        return;
    if (on)
        state->addTransportSlave(this);
    else
        state->removeTransportSlave(this);
    state->release();
}

Tarvik::tresult ZuMox3HostTransportDevice::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (obj && iid == IZuMox3HostTransportDevice::iid) {
        retain();
        *obj = static_cast<IZuMox3HostTransportDevice*>(this);
        return Tarvik::kResultOk;
    }
    return ZuFUnknownObject::queryInterface(iid, obj);
}

double ZuMox3HostTransportDevice::hostPosition()
{
    // Without a host transport the position is -1.0, while the two flag queries below answer
    // false.
    return m_hostTransport ? m_hostTransport->currentPosition() : kNoPosition;
}

bool ZuMox3HostTransportDevice::hostRecordState()
{
    return m_hostTransport && m_hostTransport->recordState();
}

bool ZuMox3HostTransportDevice::hostTransportFlag()
{
    return m_hostTransport && m_hostTransport->transportFlag();
}

void ZuMox3HostTransportDevice::transportStopped()
{
    endRecording();
}

void ZuMox3HostTransportDevice::transportIdle()
{
    // Acts on a difference only: if the host records and isRecording() is false, a session starts,
    // and further idle calls with the same state send nothing.
    const bool recording = hostRecordState();
    if (recording == isRecording())
        return;
    if (recording)
        startRecording();
    else
        endRecording();
}

void ZuMox3HostTransportDevice::startRecording()
{
    // State and number are updated before the message, so a receiver that asks back sees the new
    // session: a stored 7 already reads 8.
    m_recording = 1;
    // Wraps instead of overflowing on a stored number at the top of the range.
    m_recordingSessionNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_recordingSessionNumber) + 1u);
    changed(kRecordingStarted);
}

void ZuMox3HostTransportDevice::endRecording()
{
    // A stop while nothing is recorded sends no end message.
    if (!m_recording)
        return;
    m_recording = 0;
    changed(kRecordingEnded);
}
