/*
 * Builds the driver device and puts the transport on a clock that reads it; both ways of ending
 * the system, the destructor and saveSettingsAndClose, take that clock off the transport before
 * the device goes.
 */
#include "audio/driver/zuaudiosysapp.h"

#include "audio/driver/zulumo.h"
#include "audio/zuaudioclock.h"
#include "audio/zutransport.h"

namespace {

ZuAudioSysApp::DeviceFactory deviceFactory = nullptr;

} // namespace

ZuAudioSysApp::ZuAudioSysApp(ZuObject* owner)
    : ZuAudioSys(owner)
{
    setDevice(deviceFactory ? deviceFactory(this) : new ZuLumo(this, this));
    ZuTransport* transport = ZuTransport::instance();
    if (transport && device()) {
        m_clock = new ZuAudioClock(device());
        transport->setClock(m_clock);
    }
}

ZuAudioSysApp::~ZuAudioSysApp()
{
    releaseClock();
    closeDevice();
}

void ZuAudioSysApp::setDeviceFactory(DeviceFactory factory)
{
    deviceFactory = factory;
}

void ZuAudioSysApp::saveSettingsAndClose(QSettings& settings)
{
    releaseClock();
    ZuAudioSys::saveSettingsAndClose(settings);
}

// The clock reads the driver device, which goes with this system.
void ZuAudioSysApp::releaseClock()
{
    ZuTransport* transport = ZuTransport::instance();
    // A transport that has been given another clock in the meantime keeps it.
    if (m_clock && transport && transport->clock() == m_clock)
        transport->setClock(new ZuClock);
    // Lets the destructor call this again after saveSettingsAndClose without effect.
    m_clock = nullptr;
}
