/*
 * Holds the MIDI driver for its own lifetime and passes change notices on to the listeners.
 */
#include "midi/zumidisys.h"

#include "framework/zulistener.h"
#include "midi/zummemidi.h"

ZuMidiSys::ZuMidiSys(const QString& applicationName, ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMidiSys"), owner), m_applicationName(applicationName)
{
    m_driver = new ZuMmeMidi(this, this);
}

ZuMidiSys::~ZuMidiSys()
{
    // The member is cleared first, so driver() gives null while the release runs.
    ZuMmeMidi* driver = m_driver;
    m_driver = nullptr;
    if (driver)
        driver->release();
    m_listeners.clear();
}

void ZuMidiSys::midiNotify(int what, int value1, int value2) {}

void ZuMidiSys::midiChanged()
{
    for (ZuListener* listener : qAsConst(m_listeners))
        listener->notify();
}
