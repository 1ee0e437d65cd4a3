#pragma once

#include "framework/zuobject.h"
#include "midi/zuabstractmidi.h"
#include "platform/zumidiports.h"

#include <QList>

#include <cstdint>
#include <memory>

// The MIDI driver over the machine's ports ("MME Midi"): opens and starts
// every input and opens every output that lets itself be opened, numbering
// them without gaps, and builds the MIDI device over them. Incoming short
// messages go to the device's input queue; outgoing ones to an output by
// index. Built and deleted on the GUI thread.
class ZuMmeMidi : public ZuAbstractMidi, public ZuObject
{
public:
    static constexpr const char* kDriverName = "MME Midi";

    ZuMmeMidi(IMidiClient* client, ZuObject* owner);
    // Inputs are reset and closed first, then outputs; then the device goes.
    ~ZuMmeMidi() override;

    bool hasPorts() const override;
    // The stored bytes of the event as one short message; false for a port
    // outside the open outputs.
    bool sendEvent(const ZuMidiEvent* event, int port) override;
    // sendEvent for each event in order; true.
    bool sendEvents(const QList<ZuMidiEvent*>& events, int port) override;

    // The port callback thread: one short message of an input.
    struct PortRecord;
    void receiveShortMessage(PortRecord* record, int status, int data1, int data2, std::uint32_t timeStamp);

private:
    static void inputCallback(ZuMidiPorts::Handle input, int message, void* instance, std::uint32_t param1,
                              std::uint32_t param2);
    void openInputs();
    void openOutputs();

    std::unique_ptr<ZuMidiPorts> m_ports;
    QList<PortRecord*> m_inputPorts;
    QList<PortRecord*> m_outputPorts;
};

// One opened port. The owner is cleared before the record is freed.
struct ZuMmeMidi::PortRecord
{
    ZuMidiPorts::Handle input = ZuMidiPorts::kNoHandle;
    ZuMidiPorts::Handle output = ZuMidiPorts::kNoHandle;
    ZuMmeMidi* owner = nullptr;
    // Position among the ports of its direction that opened, from 0.
    int index = 0;
    bool isInput = false;
};
