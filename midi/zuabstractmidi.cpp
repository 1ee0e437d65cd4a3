/*
 * Gives a MIDI driver its defaults: no ports open, every send refused, notices passed on to a
 * client that may be null and is never deleted here. The names and the device are filled in by the
 * derived driver.
 */
#include "midi/zuabstractmidi.h"

#include "midi/imidiclient.h"
#include "midi/zumididevice.h"

ZuAbstractMidi::ZuAbstractMidi(IMidiClient* client)
    : m_client(client)
{
}

ZuAbstractMidi::~ZuAbstractMidi()
{
    // The exchange leaves null behind, so a device that a derived driver took out earlier is not
    // released twice.
    if (ZuMidiDevice* device = takeDevice())
        device->release();
}

bool ZuAbstractMidi::hasPorts() const { return false; }
QString ZuAbstractMidi::name() const { return m_name; }
QStringList ZuAbstractMidi::inputNames() const { return m_inputNames; }

bool ZuAbstractMidi::sendEvents(const QList<ZuMidiEvent*>& events, int port)
{
    Q_UNUSED(events)
    Q_UNUSED(port)
    return false;
}

bool ZuAbstractMidi::sendEvent(const ZuMidiEvent* event, int port)
{
    Q_UNUSED(event)
    Q_UNUSED(port)
    return false;
}

QStringList ZuAbstractMidi::outputNames() const { return m_outputNames; }
IMidiClient* ZuAbstractMidi::client() const { return m_client; }
ZuMidiDevice* ZuAbstractMidi::device() const { return m_device; }

void ZuAbstractMidi::notifyClient(int what, int value1, int value2)
{
    if (m_client)
        m_client->midiNotify(what, value1, value2);
}

void ZuAbstractMidi::reservedHook1() {}
void ZuAbstractMidi::reservedHook2() {}
