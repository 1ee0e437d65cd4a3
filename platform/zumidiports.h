#pragma once

#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

// The machine's MIDI ports, shaped like the port calls of the MIDI driver:
// count and name the inputs and outputs by id, open an input with a
// callback, start, reset and close it; open an output, send it short
// messages, reset and close it. Every call answers kOk or an error code.
//
// An input's callback hears kInputOpened and kInputClosed on the thread
// that opens and closes it, inside that call, and kInputData on the
// backend's own thread: param1 holds the message (status in the low byte,
// then the two data bytes), param2 the milliseconds since the input was
// started. Data comes only while the input is started, and once closeInput
// returns no callback comes for that input.
//
// A backend offers the ports (create() picks it from the registry value
// Backend of kSettingsKey: "alsa", the default, or "loopback").
class ZuMidiPorts
{
public:
    using Handle = std::uint32_t;
    static constexpr Handle kNoHandle = 0;

    // Results.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kBadId = 2;
    static constexpr int kBadHandle = 3;
    static constexpr int kAlreadyOpen = 4;

    // What an input's callback is told.
    static constexpr int kInputOpened = 1;
    static constexpr int kInputClosed = 2;
    static constexpr int kInputData = 3;
    using InputCallback = void (*)(Handle input, int message, void* instance, std::uint32_t param1,
                                   std::uint32_t param2);

    // Where the backend is chosen, under HKEY_LOCAL_MACHINE.
    static constexpr const char* kSettingsKey = "SOFTWARE\\Tarvik\\Orvanta MIDI Ports";
    static constexpr const char* kBackendValue = "Backend";
    static constexpr const char* kAlsaBackend = "alsa";
    static constexpr const char* kLoopbackBackend = "loopback";

    // The backend the registry names, with its ports of this moment.
    static std::unique_ptr<ZuMidiPorts> create();
    // The backend name the registry gives, lower case; kAlsaBackend unless set.
    static QString configuredBackend();

    virtual ~ZuMidiPorts();

    ZuMidiPorts(const ZuMidiPorts&) = delete;
    ZuMidiPorts& operator=(const ZuMidiPorts&) = delete;

    // Inputs. An id is open at most once.
    virtual int inputCount() = 0;
    virtual int inputName(int id, QString* name) = 0;
    int openInput(Handle* input, int id, InputCallback callback, void* instance);
    int startInput(Handle input);
    // Stops the input; its data is dropped until it starts again.
    int resetInput(Handle input);
    int closeInput(Handle input);

    // Outputs.
    virtual int outputCount() = 0;
    virtual int outputName(int id, QString* name) = 0;
    int openOutput(Handle* output, int id);
    // Sends the bytes of one short message (as many as its status needs).
    int sendShortMessage(Handle output, std::uint32_t message);
    // Sends "all notes off" on every channel.
    int resetOutput(Handle output);
    int closeOutput(Handle output);

    // Bytes of a short message by its status byte; 0 for no status or
    // system exclusive.
    static int shortMessageLength(std::uint8_t status);
    // A message word from its first count bytes (at most 3), and back.
    static std::uint32_t packMessage(const std::uint8_t* bytes, int count);
    static void unpackMessage(std::uint32_t message, std::uint8_t* bytes);

protected:
    ZuMidiPorts() = default;

    // The backend's side; the handle names the open port in later calls.
    // connectInput and disconnectInput run under the inputs' lock.
    virtual bool connectInput(int id, Handle input) = 0;
    virtual void disconnectInput(Handle input) = 0;
    virtual bool connectOutput(int id, Handle output) = 0;
    virtual bool writeOutput(Handle output, const std::uint8_t* bytes, int count) = 0;
    virtual void disconnectOutput(Handle output) = 0;

    // Backend thread: one short message came in on the input; stamped and
    // passed to its callback while the input is started.
    void deliver(Handle input, std::uint32_t message);
    // Closes every port still open; a backend calls it first thing in its
    // destructor, while its own side still works.
    void closeAll();

private:
    struct Input
    {
        int id = 0;
        InputCallback callback = nullptr;
        void* instance = nullptr;
        bool started = false;
        std::chrono::steady_clock::time_point startTime;
    };

    std::mutex m_inputsMutex; // held while a callback runs
    QHash<Handle, Input> m_inputs;
    std::mutex m_outputsMutex; // held while a message is written
    QHash<Handle, int> m_outputs; // handle -> id
    std::atomic<Handle> m_lastHandle{kNoHandle};
};
