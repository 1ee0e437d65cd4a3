#pragma once

#include "audio/zumediadevice.h"
#include "framework/zunode.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class IMidiEventReceiver;
class ZuBus;
class ZuMidiBus;
class ZuMidiEvent;
class ZuMidiInputThread;
class ZuMmeMidi;

// The media device (kind 2) over the MIDI driver's ports: one bus node per
// port, a MIDI bus per port made on first demand, and the receivers that
// the input thread hands each incoming event to. Built, asked for buses and
// deleted on the GUI thread.
class ZuMidiDevice : public ZuNode, public ZuMediaDevice
{
    Q_OBJECT

public:
    // Every input port.
    static constexpr int kAllPorts = -1;

    // Bus nodes over the driver's ports; registers and starts the input thread.
    ZuMidiDevice(ZuMmeMidi* driver, ZuObject* owner);
    // Stops the input thread, releases the buses and unregisters.
    ~ZuMidiDevice() override;

    // The port's bus, made on the first call; null for no such port.
    ZuBus* createInputBus(const QString& name) override;
    ZuBus* createOutputBus(const QString& name) override;
    // Buses stay until the device goes.
    void releaseBus(ZuBus* bus) override;

    // Port callback thread: queues a copy of the event unless it is 0xFD to
    // 0xFF (active sensing among them). The caller keeps its event.
    void queueInputEvent(const ZuMidiEvent* event);

    // Receivers get the events of one input port, or of all (kAllPorts).
    // Null is ignored.
    void addReceiver(IMidiEventReceiver* receiver, int portFilter);
    // Removes every entry of the receiver. Once it returns the receiver is
    // never called again: it waits for a dispatch that runs, except on the
    // input thread itself (a receiver removing itself or another during a
    // call). A receiver must not wait for the thread that removes it.
    void removeReceiver(IMidiEventReceiver* receiver) override;

    // Input thread: calls every receiver whose filter lets the event through.
    void dispatchMidiEvent(const ZuMidiEvent* event);

    ZuMmeMidi* driver() const { return m_driver; }
    ZuMidiInputThread* inputThread() const { return m_inputThread; }

private:
    struct Receiver
    {
        IMidiEventReceiver* receiver = nullptr;
        int portFilter = kAllPorts;
        bool removed = false; // under m_receiversMutex
    };

    void addPortNodes(const QStringList& names, int direction, const QString& pinFormat);
    ZuBus* createBus(const QString& name, int direction, QList<ZuMidiBus*>& buses);

    std::mutex m_receiversMutex;
    // Held by the input thread for the whole of one dispatch.
    std::mutex m_dispatchMutex;
    QList<ZuMidiBus*> m_inputBuses;
    QList<ZuMidiBus*> m_outputBuses;
    QList<std::shared_ptr<Receiver>> m_receivers;
    ZuMmeMidi* m_driver = nullptr;
    ZuMidiInputThread* m_inputThread = nullptr;
};
