/*
 * Mirrors the instrument of a channel by listening to two members of its slot. Each change message
 * first updates the channel; when it concerns the effect type, followInstrument() reads the name
 * and on state and then makes or releases the insert device.
 */
#include "host/devices/zumox3hostsynthdevice.h"

#include "host/hostapi/ihostinstrument.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/devices/zumox3insertdevice.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHostInstrument, "orvanta.host.instrument")

ZuMox3HostSynthDevice::ZuMox3HostSynthDevice(ZuObject* owner, Tarvik::IHostValue* hostNode,
                                             Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* server)
    : ZuMox3HostDevice(owner, kAudio, hostNode, contextSource, server)
{
}

ZuMox3HostSynthDevice::~ZuMox3HostSynthDevice()
{
    if (m_instrument)
        m_instrument->release();
    m_instrument = nullptr;
}

int ZuMox3HostSynthDevice::kind()
{
    // The query itself is the test, so its reference is given back at once and the answer is
    // worked out anew on each call.
    auto* instrument = queryHost<Tarvik::IHostInstrument>(hostNode());
    const bool answers = instrument != nullptr;
    releaseInterface(instrument);
    return answers ? kInstrument : kSynth;
}

void ZuMox3HostSynthDevice::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    updateFromHost(changedObject, message);
    // The flag is set whatever the lookup finds, so the slot is searched for once and not at every
    // message.
    if (!m_slotLookedUp) {
        m_slotLookedUp = true;
        m_slot = childOfType(hostNode(), "Slot");
        m_effectType = watch(m_slot, "effectType");
        m_on = watch(m_slot, "on");
    }
    // Both members must exist because followInstrument() reads them unchecked. A message about
    // "on" alone does not lead there.
    if (m_effectType && m_on && isMember(changedObject, m_effectType))
        followInstrument();
}

void ZuMox3HostSynthDevice::followInstrument()
{
    std::int32_t number = 0;
    m_instrumentName = textOf(m_effectType, &number);
    const std::int64_t on = m_on->integerValue();
    qCInfo(lcHostInstrument, "InstrumentName : %s %s", qPrintable(m_instrumentName), on != 0 ? "On" : "Off");
    // The device's existence is the remembered state: on at 1 with no device makes one, a second
    // message with on still 1 does nothing, and 0 removes it.
    if (!m_instrument && on >= 1) {
        m_instrument = new ZuMox3InsertDevice(this, kInstrument, m_slot, contextSource(), this, m_instrumentName);
        pluginInsertLoaded(m_instrument->hostPlugin(), number);
    } else if (m_instrument && on == 0) {
        ZuMox3InsertDevice* instrument = m_instrument;
        pluginInsertRemoved(instrument->hostPlugin(), number);
        // The member is cleared before the release, so it never points at a device already given
        // up.
        m_instrument = nullptr;
        instrument->release();
    }
}
