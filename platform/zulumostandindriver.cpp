/*
 * Implements the driver interface on plain memory, leaving to subclasses when blocks run. Calls
 * follow an order: initialise, createBuffers, start, stop, disposeBuffers; calls out of order are
 * mostly refused with kWrongState. For each block, runBlock fills the current input halves, calls
 * the program, decodes its outputs into per-channel captures and turns to the other half. Between
 * startBlocks and stopBlocks a subclass may do this on its own thread, so values shared with
 * callers are atomics, and buffers are created or freed only while stopped.
 */
#include "platform/zulumostandindriver.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// initialise answers 1 for success and 0 for failure, unlike the other calls, which return result
// codes.
constexpr std::int32_t kReadyAnswer = 1;
constexpr char kClockName[] = "Internal";
constexpr double kTwoPi = 6.283185307179586;
constexpr std::int32_t kLittleEndianOffset = 16;

struct TypeFormat
{
    int bytes = 0;    // 0: unsupported
    int bits = 0;     // value bits, 0 for float
    bool bigEndian = false;
};

// Types from 16 up repeat the lower formats in little-endian order: 27 becomes 11, a 24-bit value
// in a 4-byte word. In cases 8 to 11 the value sits in the low bits of the word. Negative and
// unlisted types give zero bytes, which means unsupported.
TypeFormat formatOf(std::int32_t type)
{
    const bool big = type < kLittleEndianOffset;
    switch (big ? type : type - kLittleEndianOffset) {
    case 0: return {2, 16, big};
    case 1: return {3, 24, big};
    case 2: return {4, 32, big};
    case 3: return {4, 0, big};
    case 8: return {4, 16, big};
    case 9: return {4, 18, big};
    case 10: return {4, 20, big};
    case 11: return {4, 24, big};
    default: return {};
    }
}

void storeBytes(std::uint8_t* out, std::uint32_t value, int bytes, bool bigEndian)
{
    for (int b = 0; b < bytes; ++b) {
        // Bytes are taken from the least significant up, whatever the host's order: 0x123456 in
        // three bytes is stored as 12 34 56 big-endian and 56 34 12 little-endian.
        const std::uint8_t byte = std::uint8_t(value >> (8 * b));
        out[bigEndian ? bytes - 1 - b : b] = byte;
    }
}

std::uint32_t loadBytes(const std::uint8_t* in, int bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int b = 0; b < bytes; ++b)
        value |= std::uint32_t(in[bigEndian ? bytes - 1 - b : b]) << (8 * b);
    return value;
}

void copyName(char* out, const QByteArray& text, int size)
{
    std::memset(out, 0, size_t(size));
    // Copies at most size - 1 bytes over the zeros, so a name that is too long is cut and the text
    // still ends in a zero. The size must be at least 1.
    std::memcpy(out, text.constData(), size_t(std::min<int>(text.size(), size - 1)));
}

std::uint64_t monotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

} // namespace

ZuLumoStandInDriver::ZuLumoStandInDriver(const ZuClassId& classId, const Setup& setup)
    : m_setup(setup), m_classId(classId), m_rate(setup.rate)
{
}

ZuLumoStandInDriver::~ZuLumoStandInDriver() = default;

std::int32_t ZuLumoStandInDriver::handOut(ZuLumoStandInDriver* driver, const ZuClassId& iid, void** object)
{
    // A matching iid gains the caller's reference before the creator's is given up, so the object
    // survives with one. On a refusal the release drops the last reference and destroys it. This
    // relies on the count starting at one.
    const std::int32_t result = driver->queryInterface(iid, object);
    driver->release();
    return result;
}

std::int32_t ZuLumoStandInDriver::queryInterface(const ZuClassId& iid, void** object)
{
    if (!object)
        return kBadArgument;
    // The class id doubles as the interface id; no other id is accepted.
    if (iid != m_classId) {
        *object = nullptr;
        return kFailed;
    }
    addRef();
    *object = static_cast<ILumoDriver*>(this);
    return kLumoOk;
}

std::uint32_t ZuLumoStandInDriver::addRef()
{
    return ++m_refCount;
}

std::uint32_t ZuLumoStandInDriver::release()
{
    const std::uint32_t left = --m_refCount;
    if (left == 0) {
        // Done before delete, while virtual calls still reach the subclass: its stopBlocks has to
        // end the blocks before its members go. The count is returned from a local because the
        // object no longer exists by then.
        disposeBuffers();
        delete this;
    }
    return left;
}

std::int32_t ZuLumoStandInDriver::initialise(void*)
{
    if (m_setup.initialiseFails)
        return 0;
    m_initialised = true;
    return kReadyAnswer;
}

std::int32_t ZuLumoStandInDriver::driverName(char* name)
{
    if (!name)
        return kBadArgument;
    copyName(name, m_setup.name, kLumoNameSize);
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::driverVersion()
{
    return m_setup.version;
}

std::int32_t ZuLumoStandInDriver::errorText(char* text)
{
    if (!text)
        return kBadArgument;
    copyName(text, m_initialised ? QByteArray() : m_setup.initialiseError, kLumoErrorTextSize);
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::start()
{
    if (!m_initialised || !m_buffers)
        return kWrongState;
    if (m_started)
        return kLumoOk;
    // Set before the blocks begin, because the first callback may come from another thread at once
    // and samplePosition refuses while this is false. A failed start takes it back.
    m_started = true;
    if (!startBlocks()) {
        m_started = false;
        return kFailed;
    }
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::stop()
{
    if (!m_started)
        return kLumoOk;
    // The flag falls only after the blocks have ended, so a callback still running during the stop
    // can ask for its position.
    stopBlocks();
    m_started = false;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::channelCounts(std::int32_t* inputs, std::int32_t* outputs)
{
    if (!inputs || !outputs)
        return kBadArgument;
    if (!m_initialised)
        return kWrongState;
    *inputs = m_setup.inputs;
    *outputs = m_setup.outputs;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::latencies(std::int32_t* input, std::int32_t* output)
{
    if (!input || !output)
        return kBadArgument;
    if (!m_initialised)
        return kWrongState;
    *input = m_setup.inputLatency > 0 ? m_setup.inputLatency : m_setup.preferredFrames;
    *output = m_setup.outputLatency > 0 ? m_setup.outputLatency : m_setup.preferredFrames;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::bufferSizes(std::int32_t* minimum, std::int32_t* maximum,
                                               std::int32_t* preferred, std::int32_t* granularity)
{
    if (!minimum || !maximum || !preferred || !granularity)
        return kBadArgument;
    if (!m_initialised || m_setup.bufferSizesFail)
        return kFailed;
    *minimum = m_setup.minimumFrames;
    *maximum = m_setup.maximumFrames;
    *preferred = m_setup.preferredFrames;
    *granularity = m_setup.granularity;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::rateSupported(double rate)
{
    // The comparison is exact: a rate must equal a listed value, not merely be close to it.
    return m_setup.rates.contains(rate) ? kLumoOk : kFailed;
}

std::int32_t ZuLumoStandInDriver::currentRate(double* rate)
{
    if (!rate)
        return kBadArgument;
    *rate = m_rate.load();
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::setRate(double rate)
{
    if (!m_setup.rates.contains(rate))
        return kFailed;
    // Only the stored rate changes; buffers stay as they are and the program gets no callback,
    // unlike in announceRate.
    m_rate = rate;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::clockSources(LumoClockSource* sources, std::int32_t* count)
{
    if (!sources || !count)
        return kBadArgument;
    // On entry count is the room in the array, on return the number written, here one entry.
    if (*count < 1) {
        *count = 0;
        return kBadArgument;
    }
    std::memset(sources, 0, sizeof(LumoClockSource));
    sources[0].index = 0;
    sources[0].channel = -1;
    sources[0].group = -1;
    sources[0].isCurrent = 1;
    copyName(sources[0].name, kClockName, kLumoNameSize);
    *count = 1;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::setClockSource(std::int32_t index)
{
    return index == 0 ? kLumoOk : kBadArgument;
}

// Audio thread as well.
std::int32_t ZuLumoStandInDriver::samplePosition(LumoWide* position, LumoWide* timeStamp)
{
    if (!position || !timeStamp)
        return kBadArgument;
    if (!m_started || m_setup.positionFails)
        return kWrongState;
    *position = lumoWide(m_position.load());
    *timeStamp = lumoWide(m_timeStamp.load());
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::channelInformation(LumoChannelInfo* info)
{
    if (!info)
        return kBadArgument;
    const bool isInput = info->isInput != 0;
    const int count = isInput ? m_setup.inputs : m_setup.outputs;
    if (!m_initialised || info->channel < 0 || info->channel >= count)
        return kBadArgument;
    info->isActive = 0;
    // A channel is active while it has a buffer; disposeBuffers empties this list.
    for (const Channel& c : m_channels) {
        if (c.isInput == isInput && c.channel == info->channel)
            info->isActive = 1;
    }
    info->group = 0;
    info->sampleType = typeOf(info->channel, isInput);
    const QByteArray name = (isInput ? QStringLiteral("Input %1") : QStringLiteral("Output %1"))
                                .arg(info->channel + 1)
                                .toUtf8();
    copyName(info->name, name, kLumoNameSize);
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                                                const LumoCallbacks* callbacks)
{
    if (!requests || count < 1 || !callbacks || frames < m_setup.minimumFrames || frames > m_setup.maximumFrames)
        return kBadArgument;
    if (!m_initialised || m_started)
        return kWrongState;
    // From here on the earlier buffers are gone, even if a request below is refused.
    if (m_buffers)
        disposeBuffers();
    for (int i = 0; i < count; ++i) {
        requests[i].buffers[0] = requests[i].buffers[1] = nullptr;
        const int limit = requests[i].isInput ? m_setup.inputs : m_setup.outputs;
        if (requests[i].channel < 0 || requests[i].channel >= limit)
            return kBadArgument;
    }
    if (m_setup.createBuffersFails)
        return kFailed;

    m_frames = frames;
    m_channels.resize(size_t(count));
    m_captures.clear();
    for (int o = 0; o < m_setup.outputs; ++o) {
        // Captures are replaced here and not in disposeBuffers, so recorded output can still be
        // read after the buffers are gone.
        m_captures.push_back(std::make_unique<Capture>());
        m_captures.back()->ring.assign(kCaptureFrames, 0.0f);
    }
    m_tonePhase.assign(size_t(std::max(0, m_setup.inputs)), 0.0);
    // One block of floats shared by input encoding and output decoding, allocated here so that
    // running a block needs no allocation. The two uses follow one another within runBlock.
    m_scratch.assign(size_t(frames), 0.0f);
    m_outputSlots.assign(size_t(std::max(0, m_setup.outputs)), -1);
    for (int i = 0; i < count; ++i) {
        Channel& c = m_channels[size_t(i)];
        c.isInput = requests[i].isInput != 0;
        c.channel = requests[i].channel;
        c.type = typeOf(c.channel, c.isInput);
        // The program keeps raw pointers to both halves, so they must not be resized until
        // disposeBuffers. For 256 frames of a 3-byte type each half holds 768 bytes.
        for (auto& half : c.halves)
            half.assign(size_t(frames) * size_t(bytesPerSample(c.type)), 0);
        requests[i].buffers[0] = c.halves[0].data();
        requests[i].buffers[1] = c.halves[1].data();
        // Maps an output channel to its place in m_channels for lastOutput; -1 stays for channels
        // without a buffer, and a repeated channel keeps the later request.
        if (!c.isInput)
            m_outputSlots[size_t(c.channel)] = i;
    }
    m_requests = QVector<LumoBufferInfo>(requests, requests + count);
    m_callbacks = *callbacks;
    // The program is asked directly, since sendMessage answers 0 until m_buffers is set. An answer
    // other than 1, or a missing callback, selects the plain bufferSwitch.
    m_timeInfo = m_callbacks.bufferSwitchTimeInfo && m_callbacks.message
                 && m_callbacks.message(kLumoSupportsTimeInfo, 0, nullptr, nullptr) == 1;
    m_half = 0;
    m_blocks = 0;
    m_position = 0;
    // Set last, when everything a block or a message uses is in place.
    m_buffers = true;
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::disposeBuffers()
{
    // The blocks must end before the channels are cleared, or a running block would use freed
    // halves. This happens even when there are no buffers to free.
    stop();
    if (!m_buffers)
        return kWrongState;
    m_buffers = false;
    m_channels.clear();
    m_outputSlots.clear();
    m_callbacks = {};
    return kLumoOk;
}

std::int32_t ZuLumoStandInDriver::controlPanel()
{
    return kFailed;
}

std::int32_t ZuLumoStandInDriver::reserved(std::int32_t, void*)
{
    return kFailed;
}

// Audio thread.
std::int32_t ZuLumoStandInDriver::outputReady()
{
    if (!m_setup.outputReadySupported)
        return kFailed;
    ++m_outputReadyCalls;
    return kLumoOk;
}

void ZuLumoStandInDriver::setInputTone(double frequency, float amplitude)
{
    m_toneFrequency = frequency;
    m_toneAmplitude = amplitude;
}

qint64 ZuLumoStandInDriver::capturedFrames(int channel) const
{
    if (channel < 0 || channel >= int(m_captures.size()))
        return 0;
    return m_captures[size_t(channel)]->frames.load();
}

float ZuLumoStandInDriver::capturePeak(int channel) const
{
    if (channel < 0 || channel >= int(m_captures.size()))
        return 0.0f;
    return m_captures[size_t(channel)]->peak.load();
}

float ZuLumoStandInDriver::captureRms(int channel) const
{
    if (channel < 0 || channel >= int(m_captures.size()))
        return 0.0f;
    const Capture& c = *m_captures[size_t(channel)];
    // Divides by statFrames, which resetCapture clears along with the sum; the total in frames
    // goes on counting and would make the result too small.
    const qint64 n = c.statFrames.load();
    return n > 0 ? float(std::sqrt(c.sumSquares.load() / double(n))) : 0.0f;
}

QVector<float> ZuLumoStandInDriver::capturedSamples(int channel, int frames) const
{
    QVector<float> out;
    if (channel < 0 || channel >= int(m_captures.size()) || frames < 1)
        return out;
    const Capture& c = *m_captures[size_t(channel)];
    const qint64 total = c.frames.load();
    const qint64 n = std::min<qint64>({qint64(frames), total, qint64(kCaptureFrames)});
    out.resize(int(n));
    // Returns the newest n samples, oldest first: with 10 frames recorded and 4 wanted, it reads
    // positions 6 to 9, each wrapped to the ring. Asking for more than was recorded or the ring
    // holds gives a shorter list.
    for (qint64 i = 0; i < n; ++i)
        out[int(i)] = c.ring[size_t((total - n + i) % kCaptureFrames)];
    return out;
}

void ZuLumoStandInDriver::resetCapture()
{
    // While started, the clearing is left to the next runBlock. captureOutput loads the figures,
    // adds a block and stores them back, so clearing from here in between would be lost.
    if (m_started)
        m_resetCapture = true;
    else
        clearCaptureStats();
}

bool ZuLumoStandInDriver::isInitialised() const
{
    return m_initialised;
}

bool ZuLumoStandInDriver::isStarted() const
{
    return m_started;
}

bool ZuLumoStandInDriver::hasBuffers() const
{
    return m_buffers;
}

qint64 ZuLumoStandInDriver::blockCount() const
{
    return m_blocks.load();
}

int ZuLumoStandInDriver::outputReadyCalls() const
{
    return m_outputReadyCalls.load();
}

int ZuLumoStandInDriver::frames() const
{
    return m_frames;
}

QVector<LumoBufferInfo> ZuLumoStandInDriver::requests() const
{
    return m_requests;
}

ZuLumoStandInDriver::Setup ZuLumoStandInDriver::setup() const
{
    return m_setup;
}

void ZuLumoStandInDriver::encodeSamples(std::int32_t type, const float* in, void* out, int count)
{
    const TypeFormat f = formatOf(type);
    auto* bytes = static_cast<std::uint8_t*>(out);
    if (f.bytes == 0) {
        // An unsupported type becomes silence of four bytes a sample, the size bytesPerSample
        // reports for it, so the buffer fits.
        std::memset(out, 0, size_t(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::uint32_t word;
        if (f.bits == 0) {
            std::memcpy(&word, &in[i], 4);
        } else {
            // The scale is symmetric: at 16 bits top is 32767, so 0.5 gives 16383.5, rounded to
            // 16384, and -1.0 gives -32767. Values outside -1 to 1 are clipped first, or they
            // would wrap to the other sign. Floats are copied unclipped.
            const double top = std::ldexp(1.0, f.bits - 1) - 1.0;
            const double v = std::max(-1.0, std::min(1.0, double(in[i])));
            word = std::uint32_t(std::int32_t(std::lround(v * top)));
        }
        storeBytes(bytes + i * f.bytes, word, f.bytes, f.bigEndian);
    }
}

void ZuLumoStandInDriver::decodeSamples(std::int32_t type, const void* in, float* out, int count)
{
    const TypeFormat f = formatOf(type);
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    for (int i = 0; i < count; ++i) {
        if (f.bytes == 0) {
            out[i] = 0.0f;
            continue;
        }
        std::uint32_t word = loadBytes(bytes + i * f.bytes, f.bytes, f.bigEndian);
        if (f.bits == 0) {
            std::memcpy(&out[i], &word, 4);
            continue;
        }
        // loadBytes leaves the upper bytes zero, so a negative value in two or three bytes needs
        // its sign extended: 0x800001 becomes 0xFF800001, which is -8388607. Four-byte words are
        // left out because a shift by 32 is undefined.
        if (f.bytes < 4 && (word & (1u << (8 * f.bytes - 1))))
            word |= ~0u << (8 * f.bytes); // sign of a short container
        // Divides by 32768 at 16 bits, where encoding multiplied by 32767: the lowest value -32768
        // gives exactly -1.0, while an encoded 1.0 reads back as about 0.99997.
        out[i] = float(double(std::int32_t(word)) / std::ldexp(1.0, f.bits - 1));
    }
}

int ZuLumoStandInDriver::bytesPerSample(std::int32_t type)
{
    const TypeFormat f = formatOf(type);
    return f.bytes == 0 ? 4 : f.bytes;
}

bool ZuLumoStandInDriver::isSupportedType(std::int32_t type)
{
    return formatOf(type).bytes != 0;
}

// Audio thread.
void ZuLumoStandInDriver::runBlock(std::uint64_t stampNs)
{
    if (!m_buffers)
        return;
    // Taken at the start of a block, so the block's own samples already count towards the new
    // figures.
    if (m_resetCapture.exchange(false))
        clearCaptureStats();
    const int half = m_half;
    for (Channel& c : m_channels) {
        if (c.isInput)
            fillInputBytes(c.channel, c.type, c.halves[half].data(), m_frames);
    }
    // A caller that runs blocks late passes the time they were due; 0 means now. Both come from
    // the monotonic clock, so stamps stay comparable.
    m_timeStamp = stampNs != 0 ? stampNs : monotonicNanoseconds();
    if (m_timeInfo) {
        m_time.systemTime = lumoWide(m_timeStamp.load());
        m_time.samplePosition = lumoWide(m_position.load());
        m_callbacks.bufferSwitchTimeInfo(&m_time, half, 1);
    } else if (m_callbacks.bufferSwitch) {
        m_callbacks.bufferSwitch(half, 1);
    }
    bool silent = true;
    for (const Channel& c : m_channels) {
        // There is no early exit on the first sound, because the call also records the channel.
        // Silent means every sample is exactly zero; a block without outputs counts as silent too.
        if (!c.isInput && captureOutput(c, half) > 0.0f)
            silent = false;
    }
    m_lastBlockSilent = silent;
    m_half = 1 - half;
    m_position += std::uint64_t(m_frames);
    ++m_blocks;
}

// Audio thread.
void ZuLumoStandInDriver::fillInputBytes(int channel, std::int32_t type, void* bytes, int frames)
{
    // Cleared for each channel, so fillInput may write fewer samples or none and the rest is
    // silence instead of the previous channel's data.
    std::fill(m_scratch.begin(), m_scratch.end(), 0.0f);
    fillInput(channel, m_scratch.data(), frames);
    encodeSamples(type, m_scratch.data(), bytes, frames);
}

// Audio thread.
void ZuLumoStandInDriver::fillInput(int channel, float* samples, int frames)
{
    const float amplitude = m_toneAmplitude.load();
    const double frequency = m_toneFrequency.load();
    if (amplitude == 0.0f || frequency <= 0.0 || channel >= int(m_tonePhase.size()))
        return;
    // The phase is kept per channel across blocks, so the tone runs on without a jump at block
    // edges or when its frequency changes. At 480 Hz and 48000 Hz a cycle takes 100 samples.
    // Wrapping at a full turn keeps the number small and precise.
    double& phase = m_tonePhase[size_t(channel)];
    const double step = kTwoPi * frequency / rate();
    for (int i = 0; i < frames; ++i) {
        samples[i] = amplitude * float(std::sin(phase));
        phase = std::fmod(phase + step, kTwoPi);
    }
}

// Audio thread.
const void* ZuLumoStandInDriver::lastOutput(int channel) const
{
    // Gives null for a channel without a buffer. The bytes are in the channel's own sample type
    // and hold until the program writes that half again.
    if (!m_buffers || channel < 0 || channel >= int(m_outputSlots.size()) || m_outputSlots[size_t(channel)] < 0)
        return nullptr;
    // runBlock has already turned to the next half.
    return m_channels[size_t(m_outputSlots[size_t(channel)])].halves[1 - m_half].data();
}

// Audio thread as well.
double ZuLumoStandInDriver::rate() const
{
    return m_rate.load();
}

std::int32_t ZuLumoStandInDriver::sendMessage(std::int32_t selector, std::int32_t value)
{
    if (!m_buffers || !m_callbacks.message)
        return 0;
    return m_callbacks.message(selector, value, nullptr, nullptr);
}

void ZuLumoStandInDriver::announceRate(double rate)
{
    // Stored before the callback, so a program that asks for the current rate from inside it gets
    // the new one. The list of supported rates is not consulted.
    m_rate = rate;
    if (m_buffers && m_callbacks.sampleRateChanged)
        m_callbacks.sampleRateChanged(rate);
}

std::int32_t ZuLumoStandInDriver::typeOf(int channel, bool isInput) const
{
    const QVector<std::int32_t>& types = isInput ? m_setup.inputTypes : m_setup.outputTypes;
    // A per-channel list may be shorter than the channel count: with one entry, channel 0 uses it
    // and channel 1 falls back to sampleType.
    return channel >= 0 && channel < types.size() ? types.at(channel) : m_setup.sampleType;
}

// Audio thread.
float ZuLumoStandInDriver::captureOutput(const Channel& channel, int half)
{
    if (channel.channel >= int(m_captures.size()))
        return 0.0f;
    Capture& cap = *m_captures[size_t(channel.channel)];
    decodeSamples(channel.type, channel.halves[half].data(), m_scratch.data(), m_frames);
    qint64 at = cap.frames.load();
    float peak = cap.peak.load();
    double sum = cap.sumSquares.load();
    float blockPeak = 0.0f;
    for (int i = 0; i < m_frames; ++i) {
        const float s = m_scratch[size_t(i)];
        cap.ring[size_t(at % kCaptureFrames)] = s;
        ++at;
        blockPeak = std::max(blockPeak, std::fabs(s));
        sum += double(s) * double(s);
    }
    cap.peak = std::max(peak, blockPeak);
    cap.sumSquares = sum;
    cap.statFrames += m_frames;
    // The total is stored after the ring is written, so a reader that loads it finds those samples
    // in place until the ring wraps over them.
    cap.frames = at;
    return blockPeak;
}

void ZuLumoStandInDriver::clearCaptureStats()
{
    // The ring and its total stay, so capturedSamples and capturedFrames are unaffected by a
    // reset.
    for (auto& c : m_captures) {
        c->peak = 0.0f;
        c->sumSquares = 0.0;
        c->statFrames = 0;
    }
}
