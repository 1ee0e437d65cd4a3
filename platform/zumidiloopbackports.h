#pragma once

#include "platform/zumidiports.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// MIDI ports without hardware, for tests: named inputs and outputs whose
// name read or opening can be made to fail, messages injected into an input
// from the backend's own callback thread, every output's bytes recorded,
// and output n optionally wired to input n. The ports come from the set-up
// of the moment the backend is made; the static calls reach the backend
// made last while it lives.
class ZuMidiLoopbackPorts : public ZuMidiPorts
{
public:
    struct Port
    {
        QString name;
        bool nameFails = false;
        bool openFails = false;
    };

    struct Setup
    {
        QVector<Port> inputs;
        QVector<Port> outputs;
        // What is sent to output n comes in on input n.
        bool wired = false;
    };

    // The ports of backends made from now on; none at first.
    static void setSetup(const Setup& setup);
    static Setup setup();
    // Queues one message for input id of the live backend; false without
    // one or for an id it does not have.
    static bool inject(int id, std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0);
    // The bytes sent so far to output id of the live backend.
    static QByteArray sentBytes(int id);

    ZuMidiLoopbackPorts();
    ~ZuMidiLoopbackPorts() override;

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
    // Callback thread: delivers the queued messages in order.
    void run();
    void enqueue(int id, std::uint32_t message);
    QByteArray sent(int id);

    const Setup m_setup;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    std::deque<std::pair<int, std::uint32_t>> m_queue; // input id, message
    bool m_stopping = false;

    std::mutex m_portsMutex;
    QHash<int, Handle> m_openInputs; // id -> handle
    QHash<Handle, int> m_openOutputs; // handle -> id
    QVector<QByteArray> m_sent;

    std::thread m_thread;
};
