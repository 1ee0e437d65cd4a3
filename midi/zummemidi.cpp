/*
 * Opens the machine's MIDI ports at construction and carries short messages between them and the
 * MIDI device. Each opened port has a heap record; an input's record is also the instance pointer
 * of its callback, which is how a message finds its driver and port index. Input runs from
 * inputCallback through receiveShortMessage into the device's queue, output through sendEvent to
 * the port. Ports are opened before the device is built and closed before it is released.
 */
#include "midi/zummemidi.h"

#include "midi/zumididevice.h"
#include "midi/zumidievent.h"

namespace {

// In a short message the status takes bits 0 to 7, data 1 bits 8 to 15 and data 2 bits 16 to 23.
constexpr std::uint32_t kData1Factor = 256;
constexpr std::uint32_t kData2Factor = 65536;

} // namespace

ZuMmeMidi::ZuMmeMidi(IMidiClient* client, ZuObject* owner)
    : ZuAbstractMidi(client), ZuObject(QStringLiteral("ZuMmeMidi"), owner), m_ports(ZuMidiPorts::create())
{
    ZuAbstractMidi::setName(QLatin1String(kDriverName));
    openInputs();
    openOutputs();
    // The inputs are already started at this point; receiveShortMessage tests device() before it
    // queues anything.
    setDevice(new ZuMidiDevice(this, this));
}

ZuMmeMidi::~ZuMmeMidi()
{
    for (PortRecord* record : qAsConst(m_inputPorts)) {
        // The record is the callback's instance pointer, and a close message still writes to it,
        // so the port is closed before the record is freed.
        m_ports->resetInput(record->input);
        m_ports->closeInput(record->input);
        record->owner = nullptr;
        delete record;
    }
    m_inputPorts.clear();
    for (PortRecord* record : qAsConst(m_outputPorts)) {
        m_ports->resetOutput(record->output);
        m_ports->closeOutput(record->output);
        record->owner = nullptr;
        delete record;
    }
    m_outputPorts.clear();
    if (ZuMidiDevice* device = takeDevice())
        device->release();
}

void ZuMmeMidi::openInputs()
{
    const int count = m_ports->inputCount();
    for (int id = 0; id < count; ++id) {
        QString name;
        if (m_ports->inputName(id, &name) != ZuMidiPorts::kOk)
            continue;
        auto* record = new PortRecord;
        record->owner = this;
        // The list size before the append counts opened ports, not system ids: if id 1 of 0, 1 and
        // 2 fails to open, id 2 gets index 1.
        record->index = m_inputPorts.size();
        record->isInput = true;
        ZuMidiPorts::Handle handle = ZuMidiPorts::kNoHandle;
        // Owner, index and direction are set before this call because it hands the record to the
        // callback.
        if (m_ports->openInput(&handle, id, &ZuMmeMidi::inputCallback, record) != ZuMidiPorts::kOk) {
            delete record;
            continue;
        }
        record->input = handle;
        m_ports->startInput(handle);
        m_inputPorts.append(record);
        // Appended together with the record, so names and records keep the same order. Colons are
        // replaced in input names only.
        m_inputNames.append(name.replace(QLatin1Char(':'), QLatin1Char(' ')));
    }
}

void ZuMmeMidi::openOutputs()
{
    const int count = m_ports->outputCount();
    for (int id = 0; id < count; ++id) {
        QString name;
        if (m_ports->outputName(id, &name) != ZuMidiPorts::kOk)
            continue;
        auto* record = new PortRecord;
        record->owner = this;
        record->index = m_outputPorts.size();
        ZuMidiPorts::Handle handle = ZuMidiPorts::kNoHandle;
        if (m_ports->openOutput(&handle, id) != ZuMidiPorts::kOk) {
            delete record;
            continue;
        }
        record->output = handle;
        m_outputPorts.append(record);
        m_outputNames.append(name);
    }
}

bool ZuMmeMidi::hasPorts() const
{
    return !m_inputPorts.isEmpty() || !m_outputPorts.isEmpty();
}

bool ZuMmeMidi::sendEvent(const ZuMidiEvent* event, int port)
{
    if (!event || port < 0 || port >= m_outputPorts.size())
        return false;
    // Status 0x90 with data 60 and 100 gives 144 + 15360 + 6553600 = 6569104, which is 0x643C90.
    const std::uint32_t message = std::uint32_t(event->statusByte()) + std::uint32_t(event->data1()) * kData1Factor
                                  + std::uint32_t(event->data2()) * kData2Factor;
    m_ports->sendShortMessage(m_outputPorts[port]->output, message);
    return true;
}

bool ZuMmeMidi::sendEvents(const QList<ZuMidiEvent*>& events, int port)
{
    // An event that sendEvent refuses, such as a null one, does not stop the ones after it.
    for (const ZuMidiEvent* event : events)
        sendEvent(event, port);
    return true;
}

void ZuMmeMidi::inputCallback(ZuMidiPorts::Handle input, int message, void* instance, std::uint32_t param1,
                              std::uint32_t param2)
{
    Q_UNUSED(input)
    auto* record = static_cast<PortRecord*>(instance);
    if (!record)
        return;
    switch (message) {
    case ZuMidiPorts::kInputClosed:
        if (record->isInput)
            record->input = ZuMidiPorts::kNoHandle;
        else
            record->output = ZuMidiPorts::kNoHandle;
        break;
    case ZuMidiPorts::kInputData:
        if (ZuMmeMidi* owner = record->owner) {
            std::uint8_t bytes[3];
            ZuMidiPorts::unpackMessage(param1, bytes);
            owner->receiveShortMessage(record, bytes[0], bytes[1], bytes[2], param2);
        }
        break;
    default:
        break;
    }
}

void ZuMmeMidi::receiveShortMessage(PortRecord* record, int status, int data1, int data2, std::uint32_t timeStamp)
{
    if (!record->owner)
        return;
    ZuMidiEvent event(0, 0, 0, 0.0, 0);
    // The port's time stamp is stored as it came, with no change of unit.
    event.setTime(double(timeStamp));
    event.setInputPort(record->index);
    event.setStatusByte(status);
    event.setData1(data1);
    event.setData2(data2);
    if (ZuMidiDevice* midiDevice = device())
        midiDevice->queueInputEvent(&event);
}
