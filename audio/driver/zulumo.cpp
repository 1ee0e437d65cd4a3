/*
 * Runs one low-latency driver and moves audio between its buffers and the graph device. On the
 * control side a driver is loaded, then openDriver initialises it, creates buffers, starts it and
 * makes the graph device; closeDriver undoes this. On the driver's thread the static callbacks
 * find the object through g_lumo, publish the block's position and time, and call processBlock, in
 * which the graph fetches float buffers that are converted from and to the driver's format. Both
 * sides share the process-wide channel tables, so control code mutes and stops the driver before
 * it replaces buffers.
 */
#include "audio/driver/zulumo.h"

#include "audio/driver/iaudioclient.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zublocktime.h"
#include "audio/driver/zulumocalls.h"
#include "audio/driver/zulumodriverlist.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudiorenderscope.h"
#include "platform/zuclassfactory.h"
#include "platform/zuperformancecounter.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

const QString kObjectName = QStringLiteral("ZuLumo");

// Drivers tried, ignoring case, when no saved driver opens.
const char* const kGenericDrivers[] = {
    "Lumo4All", "Lumo4All v2", "Generic Low Latency Lumo Driver", "Lumo DirectX Full Duplex", "Lumo Multimedia",
};

// Pause that drivers get around starting, stopping and buffer creation.
constexpr unsigned long kSettleMs = 50;
// Version fields of the information record handed to a driver.
constexpr std::int32_t kHostVersion = 3;
// Rate taken when a driver does not tell its own.
constexpr double kFallbackRate = 44100.0;
// A driver's time stamps or positions are ignored for good after this many
// fallbacks to the own clock.
constexpr int kMaxFallbacks = 10;
// Driver names are read into buffers of this many bytes.
constexpr int kDriverNameSize = 32;
constexpr int kDriverPathSize = 512;
constexpr int kMaxClockSourceNames = 64;
constexpr int kMaxClockSources = 32;
// Our answer to the driver's engine-version question.
constexpr std::int32_t kEngineVersion = 2;

// Integer samples to float and back.
constexpr double kIntToFloat = 1.0 / 2147483647.0;
// The largest single-precision value below 2^31, so a full-scale sample
// never overflows.
constexpr double kFloatToInt32 = 2147483392.0;
constexpr double kFloatToInt16 = 32767.0;
constexpr double kInt16Limit = 32767.0;

// Sample formats of the system's own numbering that hold floats.
constexpr std::int32_t kFloatFormatBigEndian = 12;
constexpr std::int32_t kFloatFormatLittleEndian = 20;

// Layout of one driver sample type, copied into a channel's record by setSampleType.
struct SampleType
{
    std::int32_t type;
    std::int32_t containerBits;
    std::int32_t valueBits;
    // Distance from a value at the low end of its container to the top of a 32-bit word; 0 when
    // the value fills its container.
    std::int32_t shift;
    bool swapBytes;
    std::int32_t formatCode;
};

// A type that carries fewer bits than its 32-bit container has a shift of 32 less the bits in its
// name: 18 bits give 14, 20 bits give 12. A type that is not listed here makes
// createChannelBuffers fail.
constexpr SampleType kSampleTypes[] = {
    {kLumoInt16BE, 16, 16, 0, true, 7},       {kLumoInt24BE, 24, 24, 0, true, 6},
    {kLumoInt32BE, 32, 32, 0, true, 5},       {kLumoFloat32BE, 32, 32, 0, true, kFloatFormatBigEndian},
    {kLumoInt32In16BE, 32, 16, 16, true, 11}, {kLumoInt32In18BE, 32, 24, 14, true, 10},
    {kLumoInt32In20BE, 32, 24, 12, true, 9},  {kLumoInt32In24BE, 32, 24, 8, true, 8},
    {kLumoInt16LE, 16, 16, 0, false, 4},      {kLumoInt24LE, 24, 24, 0, false, 3},
    {kLumoInt32LE, 32, 32, 0, false, 2},      {kLumoFloat32LE, 32, 32, 0, false, kFloatFormatLittleEndian},
    {kLumoInt32In16LE, 32, 16, 16, false, 19}, {kLumoInt32In18LE, 32, 24, 14, false, 18},
    {kLumoInt32In20LE, 32, 24, 12, false, 17}, {kLumoInt32In24LE, 32, 24, 8, false, 16},
};

// Process-wide state: one device per process, reached from the callbacks.
std::atomic<ZuLumo*> g_lumo{nullptr};
// Given to the driver by address when buffers are created, so it has to outlive that call.
LumoCallbacks g_callbacks = {};
// Indexed by channel number. The control side fills the records, and the audio thread reads them
// and writes into their buffers.
LumoChannel g_inputs[ZuLumo::kMaxChannels];
LumoChannel g_outputs[ZuLumo::kMaxChannels];
// Sample position and time of the latest block, read as one pair.
ZuBlockTime g_blockTime;
std::atomic<int> g_timeFallbacks{0};
std::atomic<int> g_positionFallbacks{0};
// The callback returns a pointer to this record, so it cannot be a local there.
LumoTime g_timeCopy = {};

void plainSettlePause(unsigned long ms)
{
    QThread::msleep(ms);
}

// Never null, because setSettlePause puts the plain pause in place of null; settle therefore calls
// it unchecked.
std::atomic<ZuLumo::SettlePause> g_settlePause{&plainSettlePause};

void settle()
{
    g_settlePause.load()(kSettleMs);
}

// At a counter frequency of 10,000,000 per second, one tick adds 100 ns.
double nowNanoseconds()
{
    qint64 ticks = 0;
    ZuPerformanceCounter::query(&ticks);
    return double(ticks) * (1e9 / double(ZuPerformanceCounter::frequency()));
}

bool isFloatFormat(const LumoChannel& record)
{
    return record.formatCode == kFloatFormatBigEndian || record.formatCode == kFloatFormatLittleEndian;
}

// Audio thread: one sample of the driver's buffer, least significant byte
// first unless the driver is big-endian.
inline std::uint32_t loadSample(const std::uint8_t* in, int bytes, bool bigEndian)
{
    // The bytes 01 02 03 give 0x030201, or 0x010203 when big-endian. The sign is not extended;
    // readInput takes care of it with its shift.
    std::uint32_t value = 0;
    for (int b = 0; b < bytes; ++b)
        value |= std::uint32_t(in[bigEndian ? bytes - 1 - b : b]) << (8 * b);
    return value;
}

// Audio thread.
inline void storeSample(std::uint8_t* out, std::uint32_t value, int bytes, bool bigEndian)
{
    // Only the lowest bytes of the value are stored, so sign bits above a 24-bit sample simply
    // drop off.
    for (int b = 0; b < bytes; ++b)
        out[bigEndian ? bytes - 1 - b : b] = std::uint8_t(value >> (8 * b));
}

// Audio thread: a float sample in the driver's integer or float form.
inline std::uint32_t encodeSample(const LumoChannel& record, bool isFloat, float sample)
{
    // NaN has no integer value and would make the conversions below undefined.
    if (std::isnan(sample))
        sample = 0.0f;
    // Floats go out bit for bit and are not clamped, so values beyond ±1 reach the driver as they
    // are.
    if (isFloat) {
        std::uint32_t word;
        std::memcpy(&word, &sample, sizeof(word));
        return word;
    }
    if (record.containerBits == 16) {
        double s = double(sample) * kFloatToInt16;
        // Rounds half away from zero by adding half a step before the cast truncates: 0.5 becomes
        // 16383.5, then 16384. The limit has to come after this, since 1.0 reaches 32767.5 and
        // must end at 32767.
        s += s > 0.0 ? 0.5 : -0.5;
        s = std::max(-kInt16Limit, std::min(kInt16Limit, s));
        return std::uint32_t(std::int32_t(std::int16_t(s)));
    }
    // Clamping comes before the scaling, so the cast cannot overflow. A sample of 1.0 becomes
    // 0x7FFFFF00, which leaves 0x7FFFFF in a 24-bit container.
    const double clamped = std::max(-1.0, std::min(1.0, double(sample)));
    const std::int32_t value = std::int32_t(clamped * kFloatToInt32);
    if (record.containerBits == 24)
        return std::uint32_t(value) >> 8;
    // The shift is done on the signed value, so a negative sample keeps its sign in the unused
    // upper bits of the container.
    return std::uint32_t(record.shift != 0 ? value >> record.shift : value);
}

// Pairs up the channels of a side, so that channels run in stereo pairs:
// the partner of a channel in use is switched on too.
void pairChannels(LumoChannel* table, int count)
{
    // Pairs are 0 and 1, 2 and 3, and so on; with five channels, channel 4 has no partner and is
    // left alone.
    for (int i = 0; i + 1 < count; i += 2) {
        LumoChannel& left = table[i];
        LumoChannel& right = table[i + 1];
        if ((left.useCount > 0) == (right.useCount > 0))
            continue;
        LumoChannel& partner = right.useCount > 0 ? left : right;
        partner.useCount = 1;
        // Tells setChannelActive that this count is the device's own, so the first user of the
        // channel takes it over instead of adding to it.
        partner.autoActivated = true;
    }
}

// Adds one request per channel in use, with empty buffer pointers for driverCreateBuffers to fill
// in. Since unused channels are skipped, a request's position in the list is not its channel
// number.
void appendRequests(std::vector<LumoBufferInfo>& requests, const LumoChannel* table, int count, bool isInput)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].useCount > 0)
            requests.push_back(LumoBufferInfo{isInput ? 1 : 0, i, {nullptr, nullptr}});
    }
}

// The loaded driver's clock sources, at most maximum of them.
std::vector<LumoClockSource> clockSources(int maximum)
{
    std::vector<LumoClockSource> sources(size_t(maximum), LumoClockSource{});
    // Passes the room in the array to the driver and holds the number of sources afterwards.
    std::int32_t count = maximum;
    if (driverClockSources(sources.data(), &count) != kLumoOk)
        return {};
    // A count outside 0 to maximum is brought into range before it sizes the list.
    sources.resize(size_t(std::max(0, std::min(count, std::int32_t(maximum)))));
    return sources;
}

// Stops at the first zero byte or after size bytes, so a name that fills its whole buffer needs no
// terminator.
QString textOf(const char* bytes, int size)
{
    return QString::fromUtf8(bytes, int(qstrnlen(bytes, uint(size))));
}

} // namespace

ZuLumo::ZuLumo(IAudioClient* client, ZuObject* owner, std::shared_ptr<const ZuRegistry> registry)
    : QThread(nullptr), ZuAbstractAudio(client), ZuObject(kObjectName, owner), m_registry(std::move(registry))
{
    // Registered before a driver can be loaded, so that callbacks find the object from the first
    // one on.
    g_lumo.store(this);
    // Stays muted until openDriver has a graph device to run.
    setMuted(true);
    g_callbacks = {&ZuLumo::lumoBufferSwitch, &ZuLumo::lumoSampleRateChanged, &ZuLumo::lumoMessage,
                   &ZuLumo::lumoBufferSwitchTimeInfo};
    for (int i = 0; i < kMaxChannels; ++i) {
        g_inputs[i].channel = i;
        g_outputs[i].channel = i;
    }

    // A list that is already registered is reused; the destructor deletes whichever list is
    // registered by then.
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    if (!list) {
        list = new ZuLumoDriverList(m_registry);
        list->fillLibraryPaths();
        ZuLumoDriverList::setInstance(list);
    }
    char names[kMaxDrivers][kDriverNameSize] = {};
    char* buffers[kMaxDrivers];
    for (int i = 0; i < kMaxDrivers; ++i)
        buffers[i] = names[i];
    const int count = list->driverNamesInto(buffers, kMaxDrivers);
    // The names keep the list's order, because currentDriverIndex takes its index from the list
    // and currentDriverName looks it up here.
    for (int i = 0; i < count; ++i)
        m_driverNames.append(textOf(names[i], kDriverNameSize));

    // The request is emitted on the driver's thread. Queued delivery runs the reset on this
    // object's thread instead, so the driver is not stopped and shut down from within its own
    // callback.
    connect(this, &ZuLumo::resetRequestSignal, this, &ZuLumo::resetEvent, Qt::QueuedConnection);
}

ZuLumo::~ZuLumo()
{
    // Stops the callbacks before anything they use is deleted. The graph device is released here
    // when a driver was running, and the delete below then gets null.
    closeDriver();
    // The graph device asks its driver device for names while it goes, so
    // it must go before this part of the object.
    delete m_device;
    m_device = nullptr;
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    ZuLumoDriverList::setInstance(nullptr);
    delete list;
    ZuLumo* self = this;
    // Clears the pointer only if it still names this object, so a device registered later stays
    // reachable.
    g_lumo.compare_exchange_strong(self, nullptr);
}

void ZuLumo::setSettlePause(SettlePause pause)
{
    g_settlePause.store(pause ? pause : &plainSettlePause);
}

ZuLumo* ZuLumo::instance()
{
    return g_lumo.load();
}

bool ZuLumo::isRunning()
{
    return m_running;
}

// True as soon as one listed driver has a path that can be read and a server that exists; being in
// the list is not enough.
bool ZuLumo::hasInstalledDrivers()
{
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    if (!list)
        return false;
    const int count = std::min(list->driverCount(), kMaxDrivers);
    char path[kDriverPathSize];
    for (int id = 0; id < count; ++id) {
        if (list->driverPathAt(id, path, kDriverPathSize) == kLumoOk
            && ZuClassFactory::serverExists(textOf(path, kDriverPathSize)))
            return true;
    }
    return false;
}

// The order of the installed drivers decides, not that of kGenericDrivers: the first installed
// name that matches and runs is kept. A match that does not run leads on to the next one.
bool ZuLumo::selectDefaultDriver()
{
    for (const QString& entry : qAsConst(m_driverNames)) {
        for (const char* generic : kGenericDrivers) {
            if (entry.compare(QLatin1String(generic), Qt::CaseInsensitive) != 0)
                continue;
            loadDriver(entry);
            reopenDriver();
            if (m_running)
                return true;
        }
    }
    return m_running;
}

QString ZuLumo::currentDriverName()
{
    const int index = currentDriverIndex();
    return index < 0 ? QString() : m_driverNames.value(index);
}

int ZuLumo::currentDriverIndex()
{
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    return list ? list->currentIndex() : -1;
}

// A driver that loads but does not open gives way to the previous one, and the answer is false. If
// the new driver does not even load and the previous one cannot be brought back, any driver is
// tried; true then means that some driver runs, not that it is the one asked for.
bool ZuLumo::selectDriver(int index)
{
    // An index outside the list yields an empty name and is refused before the current driver is
    // touched.
    const QString name = m_driverNames.value(index);
    if (name.isEmpty())
        return false;
    if (name == currentDriverName())
        return true;
    // Read before closeDriver, which removes the current driver from the list.
    const QString previous = currentDriverName();
    closeDriver();
    if (loadDriver(name)) {
        if (openDriver())
            return true;
        stopDriver();
        driverShutdown();
        if (!previous.isEmpty() && loadDriver(previous))
            reopenDriver();
        return false;
    }
    if (!previous.isEmpty() && loadDriver(previous)) {
        reopenDriver();
        if (m_running)
            return false;
    }
    return openAnyDriver();
}

bool ZuLumo::isInputChannelActive(int channel)
{
    return channel >= 0 && channel < m_inputCount && g_inputs[channel].useCount > 0;
}

bool ZuLumo::setInputChannelActive(int channel, bool on)
{
    return setChannelActive(g_inputs, m_inputCount, channel, on);
}

// Audio thread.
float* ZuLumo::inputChannelBuffer(int channel)
{
    if (channel < 0 || channel >= kMaxChannels)
        return nullptr;
    // Conversion happens on demand: the first request in a block converts the channel, and later
    // ones get the same floats. Channels that the graph does not ask for cost nothing.
    LumoChannel& record = g_inputs[channel];
    const int half = m_bufferIndex;
    if (record.useCount.load(std::memory_order_relaxed) <= 0 || !record.floatBuffer[half]
        || !record.driverBuffer[half])
        return nullptr;
    if (!m_inputConverted[channel])
        readInput(record);
    return record.floatBuffer[half];
}

bool ZuLumo::isOutputChannelActive(int channel)
{
    return channel >= 0 && channel < m_outputCount && g_outputs[channel].useCount > 0;
}

bool ZuLumo::setOutputChannelActive(int channel, bool on)
{
    return setChannelActive(g_outputs, m_outputCount, channel, on);
}

// Audio thread.
float* ZuLumo::outputChannelBuffer(int channel)
{
    if (channel < 0 || channel >= kMaxChannels)
        return nullptr;
    LumoChannel& record = g_outputs[channel];
    const int half = m_bufferIndex;
    if (record.useCount.load(std::memory_order_relaxed) <= 0 || !record.floatBuffer[half])
        return nullptr;
    // Asking for the buffer counts as writing it. Nothing here clears it, so a caller has to fill
    // the whole block or the half's earlier samples are sent again.
    m_outputTouched[channel] = true;
    return record.floatBuffer[half];
}

QStringList ZuLumo::clockSourceNames()
{
    QStringList names;
    if (currentDriverIndex() < 0)
        return names;
    for (const LumoClockSource& source : clockSources(kMaxClockSourceNames))
        names.append(textOf(source.name, kLumoNameSize));
    return names;
}

int ZuLumo::clockSourceCount()
{
    return m_running ? int(clockSources(kMaxClockSources).size()) : 0;
}

bool ZuLumo::selectClockSource(int index)
{
    // The checks run from left to right, so the driver is asked to switch only while it runs and
    // only for an index within its list.
    return m_running && index >= 0 && index < clockSourceCount() && driverSetClockSource(index) == kLumoOk;
}

// Answers 0 also when no driver is loaded or no source is marked as current.
int ZuLumo::currentClockSourceIndex()
{
    if (currentDriverIndex() < 0)
        return 0;
    const std::vector<LumoClockSource> sources = clockSources(kMaxClockSources);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].isCurrent)
            return int(i);
    }
    return 0;
}

// Asks the running driver about each standard rate in turn; the list ends up empty when none runs.
int ZuLumo::updateSampleRates()
{
    m_sampleRates.clear();
    if (m_running) {
        for (int rate : standardSampleRates()) {
            if (driverSupportsRate(double(rate)) == kLumoOk)
                m_sampleRates.append(rate);
        }
    }
    return m_sampleRates.size();
}

bool ZuLumo::setSampleRate(double rate)
{
    if (!m_running || driverSetRate(rate) != kLumoOk)
        return false;
    // A driver that cannot change its rate on the fly asks to be reset; do
    // it here rather than run the caller's event queue.
    resetEvent();
    // The rate is read back from the driver, which may have been reopened by the reset, rather
    // than taken from the request.
    double now = 0.0;
    m_sampleRate = driverRate(&now) == kLumoOk && now > 0.0 ? now : kFallbackRate;
    return true;
}

int ZuLumo::inputLatency()
{
    std::int32_t input = 0;
    std::int32_t output = 0;
    driverLatencies(&input, &output);
    return input;
}

int ZuLumo::outputLatency()
{
    std::int32_t input = 0;
    std::int32_t output = 0;
    driverLatencies(&input, &output);
    return output;
}

bool ZuLumo::showControlPanel()
{
    return driverControlPanel() == kLumoOk;
}

bool ZuLumo::hasControlPanel()
{
    return true;
}

double ZuLumo::samplePosition()
{
    return g_blockTime.samplePosition();
}

void ZuLumo::blockTime(double* samplePosition, double* systemTimeNs)
{
    // Callers that need both values should use this: between separate calls of samplePosition and
    // systemTime a new block may be published.
    g_blockTime.read(samplePosition, systemTimeNs);
}

double ZuLumo::systemTime()
{
    return g_blockTime.systemTimeNs();
}

// Needs a driver that loadDriver has made current. Each way out, failed or not, calls the client's
// driverChanged, so the client can bring its copy of the driver's state up to date.
bool ZuLumo::openDriver()
{
    if (currentDriverName().isEmpty()) {
        if (client())
            client()->driverChanged();
        return false;
    }
    setMuted(true);
    LumoDriverInfo info = {};
    info.hostVersion = kHostVersion;
    info.driverVersion = kHostVersion;
    info.systemHandle = nullptr;
    if (driverInitialise(&info) != kLumoOk) {
        // The call layer no longer calls a driver that refused to start;
        // the list lets go of it too.
        if (ZuLumoDriverList* list = ZuLumoDriverList::instance())
            list->removeCurrentDriver();
        if (client())
            client()->driverChanged();
        return false;
    }

    std::int32_t inputs = 0;
    std::int32_t outputs = 0;
    driverChannelCounts(&inputs, &outputs);
    // The channel tables have a fixed size, so further channels of a larger driver are left out.
    m_inputCount = std::max(0, std::min(inputs, std::int32_t(kMaxChannels)));
    m_outputCount = std::max(0, std::min(outputs, std::int32_t(kMaxChannels)));

    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t preferred = 0;
    std::int32_t granularity = 0;
    // The driver's preferred size becomes the block size. It sizes the float buffers, so a value
    // below 1 counts as a failure.
    if (driverBufferSizes(&minimum, &maximum, &preferred, &granularity) != kLumoOk || preferred < 1) {
        driverShutdown();
        if (client())
            client()->driverChanged();
        return false;
    }
    m_blockSize = preferred;

    clearChannelRecords();
    // The first two outputs are on from the start, marked as switched on by the device; a driver
    // with one output gets just channel 0.
    for (int i = 0; i < 2 && i < m_outputCount; ++i) {
        g_outputs[i].useCount = 1;
        g_outputs[i].autoActivated = true;
    }
    double rate = 0.0;
    m_sampleRate = driverRate(&rate) == kLumoOk && rate > 0.0 ? rate : kFallbackRate;
    // The call doubles as a test: only a driver that accepts it here is called again after each
    // block.
    m_outputReadySupported = driverOutputReady() == kLumoOk;
    if (createChannelBuffers())
        m_running = startDriver();

    m_inputChannelNames.clear();
    m_outputChannelNames.clear();
    for (int side = 0; side < 2; ++side) {
        const bool isInput = side == 0;
        const int count = isInput ? m_inputCount : m_outputCount;
        for (int i = 0; i < count; ++i) {
            LumoChannelInfo channelInfo = {};
            channelInfo.channel = i;
            channelInfo.isInput = isInput ? 1 : 0;
            if (driverChannelInfo(&channelInfo) != kLumoOk)
                continue;
            (isInput ? m_inputChannelNames : m_outputChannelNames)
                .append(textOf(channelInfo.name, kLumoNameSize));
        }
    }

    // No graph device has been made at this point, so only the default channels and the driver
    // have to be undone.
    if (!m_running) {
        for (LumoChannel* table : {g_inputs, g_outputs}) {
            for (int i = 0; i < 2; ++i) {
                table[i].useCount = 0;
                table[i].autoActivated = false;
            }
        }
        stopDriver();
        driverShutdown();
        if (client())
            client()->driverChanged();
        return false;
    }
    // The driver may already be calling back. Those blocks only write silence, because
    // processBlock checks the mute before it looks at m_device.
    m_device = new ZuAudioDevice(this, static_cast<ZuObject*>(this));
    // The client hears of the new driver before the first block is rendered through it.
    if (client())
        client()->driverChanged();
    unmuteUnlessSuspended();
    return true;
}

void ZuLumo::closeDriver()
{
    // Muting comes first, so that no block is using the graph device or the float buffers when
    // they go.
    setMuted(true);
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    if (m_running && list && currentDriverIndex() >= 0) {
        m_running = false;
        // The driver is stopped before it is shut down, and gets a pause before the list lets go
        // of it.
        stopDriver();
        driverShutdown();
        settle();
        list->removeCurrentDriver();
        m_inputCount = 0;
        m_outputCount = 0;
        if (m_device) {
            // The client is told while the old graph device still exists. m_device is then cleared
            // ahead of the release, so nothing reaches the device through it meanwhile.
            if (client())
                client()->driverAboutToChange();
            ZuAudioDevice* device = m_device;
            m_device = nullptr;
            device->release();
        }
    }
    // Done even when no driver was running, because a failed createChannelBuffers also cleans up
    // through here.
    freeFloatBuffers();
    m_inputChannelNames.clear();
    m_outputChannelNames.clear();
}

bool ZuLumo::reopenDriver()
{
    // Noted before closing, since the close takes the current driver out of the list and it has to
    // be loaded again by name.
    const int index = currentDriverIndex();
    closeDriver();
    if (index >= 0)
        loadDriver(m_driverNames.value(index));
    return openDriver();
}

bool ZuLumo::openAnyDriver()
{
    closeDriver();
    for (const QString& name : qAsConst(m_driverNames)) {
        if (loadDriver(name) && reopenDriver())
            break;
    }
    // Even with no driver loaded this ends in openDriver, so the client still gets its
    // driverChanged call.
    if (!m_running)
        reopenDriver();
    return m_running;
}

bool ZuLumo::startDriver()
{
    // Shared with stopDriver, so that m_started and the driver's real state change together.
    QMutexLocker lock(&m_startStopMutex);
    if (m_started)
        return true;
    // Reset before the driver starts, because its first callback compares its stamps with these
    // values and may arrive during the start.
    g_timeFallbacks = 0;
    g_positionFallbacks = 0;
    g_blockTime.publish(0.0, 0.0);
    settle();
    m_started = driverStart() == kLumoOk;
    settle();
    return m_started;
}

void ZuLumo::stopDriver()
{
    QMutexLocker lock(&m_startStopMutex);
    // Without this, a second stop would stop the driver and dispose of its buffers twice.
    if (!m_started)
        return;
    m_started = false;
    // The mute is left on; a caller that restarts the driver has to lift it.
    setMuted(true);
    driverStop();
    driverDisposeBuffers();
    // The driver's buffers are gone; a late callback finds none.
    for (LumoChannel* table : {g_inputs, g_outputs}) {
        for (int i = 0; i < kMaxChannels; ++i)
            table[i].driverBuffer[0] = table[i].driverBuffer[1] = nullptr;
    }
    settle();
}

// Expects a stopped driver. It collects the channels in use, has the driver create two halves for
// each, notes their sample format and adds a float buffer per half. A channel that fails in any of
// this fails the whole set.
bool ZuLumo::createChannelBuffers()
{
    freeFloatBuffers();
    std::vector<LumoBufferInfo> requests;
    requests.reserve(size_t(m_inputCount + m_outputCount));
    // Pairing has to come before the requests are collected, or a partner that was just switched
    // on would get no buffers.
    pairChannels(g_inputs, m_inputCount);
    appendRequests(requests, g_inputs, m_inputCount, true);
    pairChannels(g_outputs, m_outputCount);
    bool anyOutput = false;
    for (int i = 0; i < m_outputCount; ++i)
        anyOutput |= g_outputs[i].useCount > 0;
    // When no output is in use, the first two are switched on, so a driver that has outputs is not
    // opened with inputs alone.
    for (int i = 0; !anyOutput && i < 2 && i < m_outputCount; ++i) {
        g_outputs[i].useCount = 1;
        g_outputs[i].autoActivated = true;
    }
    appendRequests(requests, g_outputs, m_outputCount, false);

    settle();
    if (requests.empty()
        || driverCreateBuffers(requests.data(), std::int32_t(requests.size()), m_blockSize, &g_callbacks)
               != kLumoOk) {
        closeDriver();
        return false;
    }
    settle();
    for (const LumoBufferInfo& request : requests) {
        LumoChannel& record = (request.isInput ? g_inputs : g_outputs)[request.channel];
        record.driverBuffer[0] = request.buffers[0];
        record.driverBuffer[1] = request.buffers[1];
        LumoChannelInfo info = {};
        info.channel = request.channel;
        info.isInput = request.isInput;
        // The format is settled here, before the driver starts, because even a muted block needs
        // the container size to write its silence.
        if (!record.driverBuffer[0] || !record.driverBuffer[1] || driverChannelInfo(&info) != kLumoOk
            || !setSampleType(record, info.sampleType)) {
            driverDisposeBuffers();
            closeDriver();
            return false;
        }
    }
    for (const LumoBufferInfo& request : requests) {
        LumoChannel& record = (request.isInput ? g_inputs : g_outputs)[request.channel];
        for (float*& buffer : record.floatBuffer) {
            // Zero-filled, and without an exception on failure, so that the buffers already
            // created can be given back below.
            buffer = new (std::nothrow) float[size_t(m_blockSize)]();
            if (!buffer) {
                driverDisposeBuffers();
                closeDriver();
                return false;
            }
        }
    }
    return true;
}

bool ZuLumo::setSampleType(LumoChannel& record, std::int32_t type)
{
    record.shift = 0;
    record.swapBytes = false;
    record.formatCode = 0;
    for (const SampleType& t : kSampleTypes) {
        if (t.type != type)
            continue;
        record.containerBits = t.containerBits;
        record.valueBits = t.valueBits;
        record.shift = t.shift;
        record.swapBytes = t.swapBytes;
        record.formatCode = t.formatCode;
        // True for samples that are already in the machine's little-endian order and need no
        // shift; readInput uses it to copy a float block in one go.
        record.plainCopy = t.shift == 0 && !t.swapBytes;
        return true;
    }
    return false;
}

// Audio thread.
void ZuLumo::processBlock(int half, bool directProcess)
{
    Q_UNUSED(directProcess)
    if (m_resetPending.load())
        return;
    // A block that is not admitted leaves the driver's buffers untouched.
    if (enterFirstBlock()) {
        // Keeps the index at 0 or 1, the two halves that each channel has.
        m_bufferIndex = half & 1;
        // The device may only be looked at while not muted: a muting
        // thread replaces it once no block runs.
        if (!isMuted() && m_device) {
            // Both marks last for one block: inputs are converted afresh, and outputs count as
            // silent until the graph asks for their buffer.
            std::memset(m_inputConverted, 0, sizeof(m_inputConverted));
            std::memset(m_outputTouched, 0, sizeof(m_outputTouched));
            {
                ZuAudioRenderScope render;
                m_device->processBlock();
            }
            writeOutputs();
        } else {
            // Overwrites what an earlier block left in this half, which the driver would otherwise
            // play again.
            silenceOutputs();
        }
        // Comes after the outputs are written, as it tells the driver that this half is ready to
        // be played.
        if (m_outputReadySupported)
            driverOutputReady();
    }
    // Called whether or not the block was admitted, so each enterFirstBlock has its leaveBlock.
    leaveBlock();
}

bool ZuLumo::isResetPending() const
{
    return m_resetPending.load();
}

const LumoChannel* ZuLumo::inputChannel(int channel)
{
    // Bounded by the table size, not by the driver's channel count, so it also answers for
    // channels that the driver does not have.
    return channel >= 0 && channel < kMaxChannels ? &g_inputs[channel] : nullptr;
}

const LumoChannel* ZuLumo::outputChannel(int channel)
{
    return channel >= 0 && channel < kMaxChannels ? &g_outputs[channel] : nullptr;
}

// Driver thread.
void ZuLumo::lumoBufferSwitch(std::int32_t half, std::int32_t directProcess)
{
    ZuLumo* lumo = g_lumo.load();
    if (!lumo || lumo->m_resetPending.load())
        return;
    LumoWide position = {};
    LumoWide timeStamp = {};
    // A position from the driver goes through the same checks as one from a time record. Without
    // one, the position moves on by a block, for example from 512 to 768 with 256 frames, and the
    // time comes from the own clock.
    if (driverPosition(&position, &timeStamp) == kLumoOk) {
        lumo->updateLumoTimeInfo(half, directProcess != 0, position, timeStamp);
        return;
    }
    g_blockTime.publish(g_blockTime.samplePosition() + double(lumo->m_blockSize), nowNanoseconds());
    lumo->processBlock(half, directProcess != 0);
}

// Driver thread.
LumoTime* ZuLumo::lumoBufferSwitchTimeInfo(LumoTime* time, std::int32_t half, std::int32_t directProcess)
{
    ZuLumo* lumo = g_lumo.load();
    if (!time) {
        // A driver that sends no record is served like a plain switch.
        lumoBufferSwitch(half, directProcess);
        return &g_timeCopy;
    }
    if (lumo)
        lumo->updateLumoTimeInfo(half, directProcess != 0, time->samplePosition, time->systemTime);
    std::memcpy(&g_timeCopy, time, sizeof(LumoTime));
    return &g_timeCopy;
}

// Driver thread.
void ZuLumo::lumoSampleRateChanged(double rate)
{
    if (ZuLumo* lumo = g_lumo.load())
        lumo->m_sampleRate = rate;
}

// Driver thread.
std::int32_t ZuLumo::lumoMessage(std::int32_t selector, std::int32_t value, void*, double*)
{
    switch (selector) {
    case kLumoSelectorSupported:
        // Here value is the selector that the driver asks about, not an argument of its own.
        return value == kLumoEngineVersion || value == kLumoResetRequest || value == kLumoSupportsTimeCode ? 1 : 0;
    case kLumoEngineVersion:
        return kEngineVersion;
    case kLumoResetRequest:
        if (ZuLumo* lumo = g_lumo.load()) {
            // Set before the signal goes out: from here on blocks are skipped until resetEvent has
            // taken the request.
            lumo->m_resetPending = true;
            emit lumo->resetRequestSignal();
            return 1;
        }
        return 0;
    case kLumoSupportsTimeInfo:
    case kLumoSupportsTimeCode:
        return 1;
    default:
        return 0;
    }
}

void ZuLumo::resetEvent()
{
    // Taking and clearing the flag in one step makes several requests count as one: after
    // setSampleRate has reset the driver directly, the queued signal finds nothing to do. Clearing
    // it before the reopen also lets the new driver's blocks through.
    if (!m_resetPending.exchange(false))
        return;
    reopenDriver();
}

// Driver thread.
void ZuLumo::updateLumoTimeInfo(int half, bool directProcess, const LumoWide& position, const LumoWide& timeStamp)
{
    if (m_resetPending.load())
        return;
    double time = lumoWideValue(timeStamp);
    // The driver's time counts only if it is positive and later than the last block's. The
    // eleventh fallback takes the counter to 11, above the limit of 10, and from then on the own
    // clock is used until startDriver sets the counter back.
    if (time <= g_blockTime.systemTimeNs() || time <= 0.0 || g_timeFallbacks.load() > kMaxFallbacks) {
        time = nowNanoseconds();
        ++g_timeFallbacks;
    }
    const std::int64_t last = std::int64_t(g_blockTime.samplePosition());
    // Joins the two 32-bit halves: high 1 and low 0 make 4294967296.
    std::int64_t frames = std::int64_t((std::uint64_t(position.high) << 32) | position.low);
    // The position has to grow from block to block. If the last one was 1024 and the driver
    // reports 1024 again, a block of 256 frames gives 1280. A driver that counts from 0 uses up
    // one fallback on its first block.
    if (frames <= last || frames < 1 || g_positionFallbacks.load() > kMaxFallbacks) {
        ++g_positionFallbacks;
        frames = last + m_blockSize;
    }
    // Published before the block is processed, so the graph sees this block's own position while
    // it renders.
    g_blockTime.publish(double(frames), time);
    processBlock(half, directProcess);
}

// Audio thread: the current half of an input channel as floats.
void ZuLumo::readInput(LumoChannel& record)
{
    const int half = m_bufferIndex;
    const auto* in = static_cast<const std::uint8_t*>(record.driverBuffer[half]);
    float* out = record.floatBuffer[half];
    const int frames = m_blockSize;
    const int bytes = record.containerBits / 8;
    if (isFloatFormat(record)) {
        if (record.plainCopy) {
            std::memcpy(out, in, size_t(frames) * sizeof(float));
        } else {
            for (int i = 0; i < frames; ++i) {
                const std::uint32_t word = loadSample(in + i * bytes, bytes, record.swapBytes);
                std::memcpy(&out[i], &word, sizeof(word));
            }
        }
    } else {
        // Every integer form goes to the top of a 32-bit word first.
        const int shift = record.shift != 0 ? record.shift : 32 - record.containerBits;
        // The shift puts the sample's sign bit at bit 31, so negative values come out right
        // without a separate sign extension. Half scale in 24 bits, 0x400000, shifted by 8 becomes
        // 0x40000000 and then about 0.5; in an 18-bit type, 0x10000 shifted by 14 gives the same.
        for (int i = 0; i < frames; ++i) {
            const std::uint32_t word = loadSample(in + i * bytes, bytes, record.swapBytes) << shift;
            out[i] = float(double(std::int32_t(word)) * kIntToFloat);
        }
    }
    m_inputConverted[record.channel] = true;
}

// Audio thread: the float outputs into the driver's half, without touching
// the float buffers; a channel nobody wrote this block gets silence.
void ZuLumo::writeOutputs()
{
    const int half = m_bufferIndex;
    const int frames = m_blockSize;
    for (int ch = 0; ch < m_outputCount; ++ch) {
        const LumoChannel& record = g_outputs[ch];
        auto* out = static_cast<std::uint8_t*>(record.driverBuffer[half]);
        // The pointer is null once stopDriver has disposed of the driver's buffers.
        if (record.useCount.load(std::memory_order_relaxed) <= 0 || !out)
            continue;
        const int bytes = record.containerBits / 8;
        const float* in = record.floatBuffer[half];
        if (!m_outputTouched[ch] || !in) {
            // Zero bytes mean silence in the integer and the float formats alike, so no conversion
            // is needed.
            std::memset(out, 0, size_t(frames) * size_t(bytes));
            continue;
        }
        const bool isFloat = isFloatFormat(record);
        for (int i = 0; i < frames; ++i)
            storeSample(out + i * bytes, encodeSample(record, isFloat, in[i]), bytes, record.swapBytes);
    }
}

// Audio thread: zeros into the current half of every output in use.
void ZuLumo::silenceOutputs()
{
    const int half = m_bufferIndex;
    for (int ch = 0; ch < m_outputCount; ++ch) {
        const LumoChannel& record = g_outputs[ch];
        if (record.useCount.load(std::memory_order_relaxed) > 0 && record.driverBuffer[half])
            std::memset(record.driverBuffer[half], 0, size_t(m_blockSize) * size_t(record.containerBits / 8));
    }
}

bool ZuLumo::setChannelActive(LumoChannel* table, int count, int channel, bool on)
{
    // A channel out of range, or a driver that is not running, is answered with true and changes
    // nothing.
    if (!m_running || channel < 0 || channel >= count)
        return true;
    LumoChannel& record = table[channel];
    // Users are counted. An output that the device switched on stands at 1; the first user takes
    // that over and it stays 1, a second makes it 2, and two releases bring it back to 0.
    const int old = record.useCount;
    int now = old;
    if (on) {
        // A user taking over a channel the device switched on keeps its count.
        if (record.autoActivated)
            record.autoActivated = false;
        else
            now = old + 1;
    } else {
        now = std::max(old - 1, 0);
        if (now == 1 && record.autoActivated) {
            record.autoActivated = false;
            now = 0;
        }
    }
    // Buffers depend only on whether a channel is in use at all, so a change from 1 to 2 or back
    // needs no interruption of the sound.
    if (now != 0 && old != 0) {
        record.useCount = now;
        return true;
    }
    if (now == 0 && old == 0)
        return true;

    // What the side looked like, so a failed switch is undone whole, the
    // partner it brought along included.
    struct Use
    {
        std::int32_t count;
        bool autoActivated;
    } before[kMaxChannels];
    for (int i = 0; i < count; ++i)
        before[i] = {table[i].useCount, table[i].autoActivated};

    // Remembered because stopDriver leaves the device muted; a device that was muted before, for
    // instance by a suspended system, stays so at the end.
    const bool wasMuted = isMuted();
    setMuted(true);
    stopDriver();
    // While this is false, the closeDriver inside a failing createChannelBuffers does not shut the
    // driver down, so the second attempt below still has one to work with.
    m_running = false;
    // If this is a switch to 0 while the pair's other channel is in use, pairChannels switches the
    // channel on again as a partner.
    record.useCount = now;
    const bool result = createChannelBuffers();
    if (!result) {
        for (int i = 0; i < count; ++i) {
            table[i].useCount = before[i].count;
            table[i].autoActivated = before[i].autoActivated;
        }
        // Rebuilds the buffers for the restored channels; the caller is still told that the switch
        // failed.
        createChannelBuffers();
    }
    m_running = true;
    startDriver();
    if (!wasMuted)
        setMuted(false);
    return result;
}

void ZuLumo::unmuteUnlessSuspended()
{
    auto* system = dynamic_cast<ZuAudioSys*>(client());
    // Under suspension the mute stays, as the outermost resume lifts it. A client that is not a
    // ZuAudioSys has no such depth and is unmuted at once.
    if (!system || system->suspendDepth() < 1)
        setMuted(false);
}

void ZuLumo::freeFloatBuffers()
{
    for (LumoChannel* table : {g_inputs, g_outputs}) {
        for (int i = 0; i < kMaxChannels; ++i) {
            for (float*& buffer : table[i].floatBuffer) {
                delete[] buffer;
                // Makes a repeated call harmless and lets the channel getters answer null instead
                // of freed memory.
                buffer = nullptr;
            }
        }
    }
}

void ZuLumo::clearChannelRecords()
{
    // Channel numbers and buffer pointers are kept; the sample format is set anew when buffers are
    // created.
    for (LumoChannel* table : {g_inputs, g_outputs}) {
        for (int i = 0; i < kMaxChannels; ++i) {
            table[i].useCount = 0;
            table[i].swapBytes = false;
            table[i].plainCopy = false;
            table[i].autoActivated = false;
        }
    }
}

bool ZuLumo::loadDriver(const QString& name)
{
    ZuLumoDriverList* list = ZuLumoDriverList::instance();
    // Only makes the driver current in the list; openDriver has to follow before it can run.
    return list && !name.isEmpty() && list->loadDriver(name.toUtf8().constData());
}
