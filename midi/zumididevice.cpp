/*
 * Carries MIDI input from the driver's port callback to the registered receivers and offers the
 * ports as bus nodes. The callback only queues a copy and wakes the input thread, whose dispatch
 * then calls the receivers. One mutex guards the receiver list for short moments, while the other
 * spans a whole dispatch so that removal can wait for it. Where both are needed, the dispatch
 * mutex is taken first.
 */
#include "midi/zumididevice.h"

#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "midi/imidieventreceiver.h"
#include "midi/zummemidi.h"
#include "midi/zumidibus.h"
#include "midi/zumidievent.h"
#include "midi/zumidiinputthread.h"

#include <QThread>

namespace {

constexpr char kMidiDeviceClassName[] = "ZuMidiDevice";
constexpr char kMidiLabel[] = "MIDI";
constexpr char kInputPinFormat[] = "In %1 - ";
constexpr char kOutputPinFormat[] = "Out %1 - ";
// Status bytes above this one (0xFD, active sensing 0xFE, 0xFF) are dropped.
constexpr int kLastQueuedStatus = 0xFC;

} // namespace

ZuMidiDevice::ZuMidiDevice(ZuMmeMidi* driver, ZuObject* owner)
    : ZuNode(QLatin1String(kMidiDeviceClassName), nullptr, owner),
      ZuMediaDevice(QString(), kMediaDeviceMidi),
      m_driver(driver)
{
    // Made first but started last: the bus nodes and the registration are complete before the
    // thread runs.
    m_inputThread = new ZuMidiInputThread(this);
    ZuMediaDevice::setName(driver ? driver->ZuAbstractMidi::name() : QString());
    setLabel(QLatin1String(kMidiLabel));
    if (driver) {
        addPortNodes(driver->inputNames(), kBusDirectionInput, QLatin1String(kInputPinFormat));
        addPortNodes(driver->outputNames(), kBusDirectionOutput, QLatin1String(kOutputPinFormat));
    }
    if (ZuMediaDevices* devices = ZuMediaDevices::instance())
        devices->addDevice(this);
    m_inputThread->startThread(QThread::HighPriority);
}

ZuMidiDevice::~ZuMidiDevice()
{
    // The thread works on this device, so it is stopped before the buses and receivers go.
    m_inputThread->stopThread(ZuMidiInputThread::kStopMs);
    for (ZuMidiBus* bus : qAsConst(m_inputBuses))
        bus->release();
    for (ZuMidiBus* bus : qAsConst(m_outputBuses))
        bus->release();
    m_inputBuses.clear();
    m_outputBuses.clear();
    if (ZuMediaDevices* devices = ZuMediaDevices::instance())
        devices->removeDevice(this);
    delete m_inputThread;
    m_inputThread = nullptr;
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    m_receivers.clear();
}

void ZuMidiDevice::addPortNodes(const QStringList& names, int direction, const QString& pinFormat)
{
    for (int n = 0; n < names.size(); ++n) {
        const QString name = cleanBusName(names[n]);
        ZuBusNode* node = addBusNode(name, direction);
        node->setLabel(QLatin1String(kMidiLabel));
        // For the second input, "Keys", the pin is "In 2 - Keys" and its channel is 1. The name is
        // appended after arg(), so a "%1" inside it stays as it is.
        ZuPinNode* pin = node->addPin(pinFormat.arg(n + 1) + name, 0);
        pin->setChannel(n);
        pin->setLabel(name);
    }
}

ZuBus* ZuMidiDevice::createInputBus(const QString& name)
{
    return createBus(name, kBusDirectionInput, m_inputBuses);
}

ZuBus* ZuMidiDevice::createOutputBus(const QString& name)
{
    return createBus(name, kBusDirectionOutput, m_outputBuses);
}

ZuBus* ZuMidiDevice::createBus(const QString& name, int direction, QList<ZuMidiBus*>& buses)
{
    ZuBusNode* node = findBusNode(name, direction, true);
    if (!node)
        return nullptr;
    // Asking again for the same port gives the same bus.
    if (ZuBus* bus = node->bus())
        return bus;
    auto* bus = new ZuMidiBus(this);
    node->setBus(bus);
    // The pin's channel is the port number counted from 0, set in addPortNodes.
    if (!node->pins().isEmpty())
        bus->setIndex(node->pins().first()->channel());
    // The list is what the destructor releases from.
    buses.append(bus);
    return bus;
}

void ZuMidiDevice::releaseBus(ZuBus* bus)
{
    Q_UNUSED(bus)
}

void ZuMidiDevice::queueInputEvent(const ZuMidiEvent* event)
{
    if (!event || event->statusByte() > kLastQueuedStatus)
        return;
    // The copy is queued before the wake-up, so the woken thread finds it.
    m_inputThread->queueEvent(new ZuMidiEvent(*event));
    m_inputThread->wakeUp();
}

void ZuMidiDevice::addReceiver(IMidiEventReceiver* receiver, int portFilter)
{
    if (!receiver)
        return;
    // Shared, because a running dispatch holds the same entry in its snapshot and must see its
    // removed flag change.
    auto entry = std::make_shared<Receiver>();
    entry->receiver = receiver;
    entry->portFilter = portFilter;
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    m_receivers.append(entry);
}

void ZuMidiDevice::removeReceiver(IMidiEventReceiver* receiver)
{
    {
        // This lock has to end before the wait below: a dispatch takes it while holding the
        // dispatch mutex, so keeping it would deadlock.
        std::lock_guard<std::mutex> lock(m_receiversMutex);
        // Runs backwards so that removing an entry does not shift those still to be checked; a
        // receiver may be listed several times.
        for (int i = m_receivers.size() - 1; i >= 0; --i) {
            if (m_receivers[i]->receiver == receiver) {
                m_receivers[i]->removed = true;
                m_receivers.removeAt(i);
            }
        }
    }
    // A dispatch that runs may still hold the receiver in its snapshot; on
    // the input thread that dispatch is the caller's own.
    if (QThread::currentThread() != m_inputThread) {
        // The lock is gained only once a running dispatch has ended. Later ones copy a list
        // without the receiver, so nothing needs to be held afterwards.
        m_dispatchMutex.lock();
        m_dispatchMutex.unlock();
    }
}

void ZuMidiDevice::dispatchMidiEvent(const ZuMidiEvent* event)
{
    std::lock_guard<std::mutex> dispatching(m_dispatchMutex);
    QList<std::shared_ptr<Receiver>> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_receiversMutex);
        // Receivers may add or remove entries during their call without disturbing the loop. One
        // added meanwhile gets its first event from the next dispatch.
        snapshot = m_receivers;
    }
    const int port = event->inputPort();
    for (const std::shared_ptr<Receiver>& entry : qAsConst(snapshot)) {
        if (entry->portFilter != kAllPorts && entry->portFilter != port)
            continue;
        {
            // Removed during an earlier receiver's call on this thread.
            std::lock_guard<std::mutex> lock(m_receiversMutex);
            // The lock is released before the receiver is called, so that it can call
            // removeReceiver itself.
            if (entry->removed)
                continue;
        }
        entry->receiver->receiveEvent(event, this);
    }
}
