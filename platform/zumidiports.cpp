/*
 * Keeps track of which MIDI ports are open and leaves the transfer itself to the backend's
 * connect, write and disconnect overrides. Inputs and outputs each have a table from handle to
 * port under a mutex of their own, and both draw handles from one counter. Incoming messages go
 * from the backend's thread through deliver() to the callback; outgoing words are unpacked to
 * bytes and passed to writeOutput(). The inputs' mutex is not recursive and is held during
 * callbacks, so a callback must not open, start, reset or close an input.
 */
#include "platform/zumidiports.h"

#include "platform/zumidialsaports.h"
#include "platform/zumidiloopbackports.h"
#include "platform/zuregistrykey.h"

#include <QVector>

namespace {

constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kSystemExclusive = 0xF0;
constexpr std::uint8_t kEndOfExclusive = 0xF7;
constexpr std::uint8_t kTimeCode = 0xF1;
constexpr std::uint8_t kSongPosition = 0xF2;
constexpr std::uint8_t kSongSelect = 0xF3;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kMessageTypeMask = 0xF0;
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr int kChannels = 16;
constexpr int kMessageBytes = 3;
constexpr int kBitsPerByte = 8;
constexpr std::uint32_t kLowByte = 0xFF;

} // namespace

std::unique_ptr<ZuMidiPorts> ZuMidiPorts::create()
{
    // A plain comparison is enough because the name arrives trimmed and in lower case. Names other
    // than "loopback", misspelled ones included, end up with ALSA.
    if (configuredBackend() == QLatin1String(kLoopbackBackend))
        return std::make_unique<ZuMidiLoopbackPorts>();
    return std::make_unique<ZuMidiAlsaPorts>();
}

QString ZuMidiPorts::configuredBackend()
{
    const ZuRegistryKey key = ZuRegistryKey::localMachine().open(QLatin1String(kSettingsKey));
    QString name;
    // A value of nothing but blanks counts as unset.
    if (!key.queryValue(QLatin1String(kBackendValue), &name) || name.trimmed().isEmpty())
        return QLatin1String(kAlsaBackend);
    return name.trimmed().toLower();
}

ZuMidiPorts::~ZuMidiPorts() = default;

int ZuMidiPorts::openInput(Handle* input, int id, InputCallback callback, void* instance)
{
    if (!input)
        return kFailed;
    *input = kNoHandle;
    if (id < 0 || id >= inputCount())
        return kBadId;
    std::lock_guard<std::mutex> lock(m_inputsMutex);
    // The table is keyed by handle, so finding an id that is already open takes a scan.
    for (const Input& open : qAsConst(m_inputs)) {
        if (open.id == id)
            return kAlreadyOpen;
    }
    // The handle is drawn before connecting because the backend needs it to label the port. A
    // failed connect uses up its number; the first handle is 1, as the counter starts at
    // kNoHandle.
    const Handle handle = ++m_lastHandle;
    if (!connectInput(id, handle))
        return kFailed;
    Input entry;
    entry.id = id;
    entry.callback = callback;
    entry.instance = instance;
    // Inserted only once the backend has connected. A message arriving before this waits for the
    // mutex in deliver() and is then dropped, since the entry is not started yet.
    m_inputs.insert(handle, entry);
    *input = handle;
    if (callback)
        callback(handle, kInputOpened, instance, 0, 0);
    return kOk;
}

int ZuMidiPorts::startInput(Handle input)
{
    std::lock_guard<std::mutex> lock(m_inputsMutex);
    auto it = m_inputs.find(input);
    if (it == m_inputs.end())
        return kBadHandle;
    // Starting a running input again keeps its first start time, so its time stamps do not jump
    // back. After resetInput() a new start counts from zero.
    if (!it->started) {
        it->started = true;
        it->startTime = std::chrono::steady_clock::now();
    }
    return kOk;
}

int ZuMidiPorts::resetInput(Handle input)
{
    std::lock_guard<std::mutex> lock(m_inputsMutex);
    auto it = m_inputs.find(input);
    if (it == m_inputs.end())
        return kBadHandle;
    it->started = false;
    return kOk;
}

int ZuMidiPorts::closeInput(Handle input)
{
    std::lock_guard<std::mutex> lock(m_inputsMutex);
    auto it = m_inputs.find(input);
    if (it == m_inputs.end())
        return kBadHandle;
    // Copied because the closing callback still needs the entry after it is erased.
    const Input entry = *it;
    m_inputs.erase(it);
    // Runs with the mutex held, so a backend must not wait here for a thread that may be inside
    // deliver(): that thread could be waiting for the same mutex.
    disconnectInput(input);
    if (entry.callback)
        entry.callback(input, kInputClosed, entry.instance, 0, 0);
    return kOk;
}

int ZuMidiPorts::openOutput(Handle* output, int id)
{
    if (!output)
        return kFailed;
    *output = kNoHandle;
    if (id < 0 || id >= outputCount())
        return kBadId;
    std::lock_guard<std::mutex> lock(m_outputsMutex);
    for (int open : qAsConst(m_outputs)) {
        if (open == id)
            return kAlreadyOpen;
    }
    const Handle handle = ++m_lastHandle;
    if (!connectOutput(id, handle))
        return kFailed;
    m_outputs.insert(handle, id);
    *output = handle;
    return kOk;
}

int ZuMidiPorts::sendShortMessage(Handle output, std::uint32_t message)
{
    std::uint8_t bytes[kMessageBytes];
    unpackMessage(message, bytes);
    // For example 0x00403C90 unpacks to 90 3C 40 and sends three bytes, while 0x000005C0 sends
    // only C0 05.
    const int count = shortMessageLength(bytes[0]);
    std::lock_guard<std::mutex> lock(m_outputsMutex);
    if (!m_outputs.contains(output))
        return kBadHandle;
    // Tested after the handle, so a bad handle is reported even when the message is malformed too.
    if (count == 0)
        return kFailed;
    return writeOutput(output, bytes, count) ? kOk : kFailed;
}

int ZuMidiPorts::resetOutput(Handle output)
{
    std::lock_guard<std::mutex> lock(m_outputsMutex);
    if (!m_outputs.contains(output))
        return kBadHandle;
    bool written = true;
    for (int channel = 0; channel < kChannels; ++channel) {
        const std::uint8_t bytes[kMessageBytes] = {std::uint8_t(kController | channel), kAllNotesOff, 0};
        // The write stands before "&& written" so that the remaining channels are still silenced
        // after one write fails.
        written = writeOutput(output, bytes, kMessageBytes) && written;
    }
    return written ? kOk : kFailed;
}

int ZuMidiPorts::closeOutput(Handle output)
{
    std::lock_guard<std::mutex> lock(m_outputsMutex);
    // The entry goes first and the backend second, both under the mutex, so no write can reach a
    // port that is being disconnected.
    if (m_outputs.remove(output) == 0)
        return kBadHandle;
    disconnectOutput(output);
    return kOk;
}

int ZuMidiPorts::shortMessageLength(std::uint8_t status)
{
    if (!(status & kStatusBit) || status == kSystemExclusive || status == kEndOfExclusive)
        return 0;
    if (status == kTimeCode || status == kSongSelect)
        return 2;
    if (status == kSongPosition)
        return 3;
    // The system messages with data bytes are handled above, so what remains, such as F8, is a
    // status byte alone.
    if (status > kSystemExclusive)
        return 1;
    // Channel messages carry the channel in the low four bits: C5 masks to C0 and has two bytes,
    // 93 masks to 90 and has three.
    const std::uint8_t type = status & kMessageTypeMask;
    return (type == kProgramChange || type == kChannelPressure) ? 2 : 3;
}

std::uint32_t ZuMidiPorts::packMessage(const std::uint8_t* bytes, int count)
{
    std::uint32_t message = 0;
    // The first byte lands lowest: 90 3C 40 becomes 0x403C90. A count of zero or less gives 0.
    for (int i = 0; i < qMin(count, kMessageBytes); ++i)
        message |= std::uint32_t(bytes[i]) << (i * kBitsPerByte);
    return message;
}

void ZuMidiPorts::unpackMessage(std::uint32_t message, std::uint8_t* bytes)
{
    for (int i = 0; i < kMessageBytes; ++i)
        bytes[i] = std::uint8_t((message >> (i * kBitsPerByte)) & kLowByte);
}

void ZuMidiPorts::deliver(Handle input, std::uint32_t message)
{
    // Held through the callback, which makes closeInput() wait for a callback in progress.
    std::lock_guard<std::mutex> lock(m_inputsMutex);
    auto it = m_inputs.find(input);
    if (it == m_inputs.end() || !it->started || !it->callback)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - it->startTime;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // The milliseconds are cut to 32 bits and wrap to 0 after about 49.7 days of running.
    it->callback(input, kInputData, it->instance, message, std::uint32_t(ms));
}

void ZuMidiPorts::closeAll()
{
    QVector<Handle> inputs;
    {
        // Only the handles are copied under the lock. closeInput() takes the same mutex and
        // changes the table, so it can be called neither with the lock held nor while iterating
        // over the table.
        std::lock_guard<std::mutex> lock(m_inputsMutex);
        inputs = m_inputs.keys().toVector();
    }
    for (Handle input : qAsConst(inputs))
        closeInput(input);
    QVector<Handle> outputs;
    {
        std::lock_guard<std::mutex> lock(m_outputsMutex);
        outputs = m_outputs.keys().toVector();
    }
    for (Handle output : qAsConst(outputs))
        closeOutput(output);
}
