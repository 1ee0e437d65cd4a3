#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class IMidiClient;
class ZuMidiDevice;
class ZuMidiEvent;

// The MIDI driver interface: the opened ports by name, sending to an output
// by index, the driver's media device (owned) and the client it tells.
class ZuAbstractMidi
{
public:
    explicit ZuAbstractMidi(IMidiClient* client);
    // Deletes the device when it is still set.
    virtual ~ZuAbstractMidi();

    ZuAbstractMidi(const ZuAbstractMidi&) = delete;
    ZuAbstractMidi& operator=(const ZuAbstractMidi&) = delete;

    // Whether any port is open; none here.
    virtual bool hasPorts() const;
    virtual QString name() const;
    // One name per opened input, in port order.
    virtual QStringList inputNames() const;
    // Output port by index; false here.
    virtual bool sendEvents(const QList<ZuMidiEvent*>& events, int port);
    virtual bool sendEvent(const ZuMidiEvent* event, int port);
    virtual QStringList outputNames() const;
    virtual IMidiClient* client() const;
    // Any thread; null before the device exists and after it is gone.
    virtual ZuMidiDevice* device() const;
    // Passes a notice to the client when there is one.
    virtual void notifyClient(int what, int value1, int value2);
    // Hooks without a caller.
    virtual void reservedHook1();
    virtual void reservedHook2();

protected:
    void setName(const QString& name) { m_name = name; }
    void setDevice(ZuMidiDevice* device) { m_device = device; }
    // Takes the device out, for a driver that deletes it itself.
    ZuMidiDevice* takeDevice() { return m_device.exchange(nullptr); }

    QStringList m_inputNames;
    QStringList m_outputNames;

private:
    QString m_name;
    IMidiClient* m_client = nullptr;
    // Read by the port callback thread while the driver is being built.
    std::atomic<ZuMidiDevice*> m_device{nullptr};
};
