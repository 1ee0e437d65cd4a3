#pragma once

#include "platform/zumidiports.h"

#include <memory>

// MIDI ports through the ALSA sequencer, as client kClientName: the ports
// of every other client except the system's, inputs where a port can be
// read from, outputs where it can be written to, named by the port's name.
// Opening one makes a port of ours connected to it. A reader thread takes
// the incoming events and passes each short message to its input. Without a
// sequencer there are no ports.
class ZuMidiAlsaPorts : public ZuMidiPorts
{
public:
    static constexpr const char* kClientName = "Orvanta";

    ZuMidiAlsaPorts();
    ~ZuMidiAlsaPorts() override;

    // Whether the sequencer opened.
    bool hasSequencer() const;
    // Our client number, -1 without a sequencer.
    int clientId() const;

    int inputCount() override;
    int inputName(int id, QString* name) override;
    int outputCount() override;
    int outputName(int id, QString* name) override;

protected:
    bool connectInput(int id, Handle input) override;
    void disconnectInput(Handle input) override;
    bool connectOutput(int id, Handle output) override;
    bool writeOutput(Handle output, const std::uint8_t* bytes, int count) override;
    void disconnectOutput(Handle output) override;

private:
    struct State;

    void findPorts();
    // Reader thread.
    void run();

    std::unique_ptr<State> m_state;
};
