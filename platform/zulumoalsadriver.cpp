/*
 * Runs an audio driver object on an ALSA device, with one playback stream and, where it fits the
 * playback, one capture stream. Initialising opens the streams and works out which formats, rates
 * and block sizes both can do; creating buffers then fixes the period size, and starting fills the
 * device with silence and launches the audio thread. That thread reads a period, runs the block,
 * interleaves the outputs and writes them. It reports an error only through the failure code and a
 * reset request; the text is made after the thread has been joined.
 */
#include "platform/zulumoalsadriver.h"

#include "platform/zublockpacer.h"
#include "platform/zuperformancecounter.h"
#include "platform/zuregistrykey.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

constexpr std::int32_t kAlsaDriverVersion = 1;
constexpr std::int32_t kNotReady = 0;
// What sampleTypeOf answers for a format missing from the table.
constexpr std::int32_t kUnmapped = -1;
constexpr int kAnyFormat = -1;
constexpr unsigned kWantedChannels = 2;
constexpr unsigned kWantedRate = 48000;
constexpr unsigned kFallbackRate = 44100;
constexpr unsigned kStandardRates[] = {8000,  11025, 16000, 22050,  32000,  44100,
                                       48000, 88200, 96000, 176400, 192000};
// One ALSA period per buffer half.
constexpr unsigned kPeriods = 2;
constexpr long kAlsaPreferredFrames = 512;
// Plug-in devices allow almost any period; offer the sizes a program uses.
constexpr long kSmallestFrames = 16;
constexpr long kLargestFrames = 8192;
// Periods of more than one frame size are offered as powers of two.
constexpr std::int32_t kPowersOfTwo = -1;
constexpr std::int32_t kSingleSize = 0;
// Capture starts with the first read, also after an overrun.
constexpr snd_pcm_uframes_t kCaptureStartFrames = 1;
constexpr int kSilentRecovery = 1;
// Above ordinary threads, as audio servers run their clients.
constexpr int kBlockThreadPriority = 70;
// A device that never waits may run this many blocks ahead of the clock:
// its buffer and one block more.
constexpr int kPacerAllowanceBlocks = int(kPeriods) + 1;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Passes the counter's ticks on unchanged, so it relies on one tick being one nanosecond.
std::int64_t monotonicNs()
{
    qint64 ticks = 0;
    ZuPerformanceCounter::query(&ticks);
    return ticks;
}

// The wait is relative, and when a signal cuts it short the call writes the time left back into
// wait, so the loop sleeps only the rest. 1500000000 ns becomes 1 s and 500000000 ns. The call
// returns its error directly, not in errno.
void sleepNs(std::int64_t ns)
{
    timespec wait{};
    wait.tv_sec = time_t(ns / kNanosecondsPerSecond);
    wait.tv_nsec = long(ns % kNanosecondsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
    }
}

// ALSA formats the program takes, in order of preference: native-endian
// integers first (what hardware takes without conversion), then float, then
// the big-endian counterparts.
struct FormatType
{
    snd_pcm_format_t format;
    LumoSampleType type;
};
// Read in both directions: chooseFormat takes the first entry the device allows, sampleTypeOf
// looks up the type that belongs to a format. A new format needs only a row here, and its place
// decides its preference.
constexpr FormatType kFormats[] = {
    {SND_PCM_FORMAT_S32_LE, kLumoInt32LE},       {SND_PCM_FORMAT_S24_LE, kLumoInt32In24LE},
    {SND_PCM_FORMAT_S24_3LE, kLumoInt24LE},      {SND_PCM_FORMAT_S20_LE, kLumoInt32In20LE},
    {SND_PCM_FORMAT_S16_LE, kLumoInt16LE},       {SND_PCM_FORMAT_FLOAT_LE, kLumoFloat32LE},
    {SND_PCM_FORMAT_S32_BE, kLumoInt32BE},       {SND_PCM_FORMAT_S24_BE, kLumoInt32In24BE},
    {SND_PCM_FORMAT_S24_3BE, kLumoInt24BE},      {SND_PCM_FORMAT_S20_BE, kLumoInt32In20BE},
    {SND_PCM_FORMAT_S16_BE, kLumoInt16BE},       {SND_PCM_FORMAT_FLOAT_BE, kLumoFloat32BE},
};

QByteArray alsaReason(const QByteArray& what, const QByteArray& device, int error)
{
    return what + " \"" + device + "\": " + snd_strerror(error);
}

// The PCM name from the registry, "default" unless set.
QByteArray configuredDevice()
{
    // A missing value and one of only blanks both lead to the default device.
    const ZuRegistryKey key = ZuRegistryKey::localMachine().open(QLatin1String(ZuLumoAlsaDriver::kSettingsKey));
    QString name;
    if (!key.queryValue(QLatin1String(ZuLumoAlsaDriver::kDeviceValue), &name) || name.trimmed().isEmpty())
        return ZuLumoAlsaDriver::kDefaultDevice;
    return name.trimmed().toUtf8();
}

// Narrows a parameter space to interleaved frames of one format, channel
// count and rate; 0 or an ALSA error.
int restrictSpace(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, int format, int channels, unsigned rate)
{
    // Starts from everything the device can do, so restrictions from an earlier call do not
    // linger. Each further step narrows the space and is skipped after the first error, which is
    // then the one returned.
    int error = snd_pcm_hw_params_any(pcm, hw);
    if (error >= 0)
        error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0)
        error = snd_pcm_hw_params_set_format(pcm, hw, snd_pcm_format_t(format));
    if (error >= 0)
        error = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(channels));
    if (error >= 0)
        error = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
    return error < 0 ? error : 0;
}

// The first format of the preference list the space allows, the wanted one
// first when given; kAnyFormat when none.
int chooseFormat(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, int wanted)
{
    // Testing a format leaves the space as it was; the caller has to set the chosen format itself.
    if (wanted != kAnyFormat && snd_pcm_hw_params_test_format(pcm, hw, snd_pcm_format_t(wanted)) == 0)
        return wanted;
    for (const FormatType& f : kFormats) {
        if (snd_pcm_hw_params_test_format(pcm, hw, f.format) == 0)
            return f.format;
    }
    return kAnyFormat;
}

// The standard rates the space allows, or else the one nearest the wanted rate.
QVector<double> supportedRates(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw)
{
    QVector<double> rates;
    for (unsigned rate : kStandardRates) {
        if (snd_pcm_hw_params_test_rate(pcm, hw, rate, 0) == 0)
            rates.append(rate);
    }
    if (rates.isEmpty()) {
        // Setting a near rate narrows the space it works on, so this is done on a copy and the
        // caller's space keeps its full range.
        snd_pcm_hw_params_t* copy = nullptr;
        snd_pcm_hw_params_alloca(&copy);
        snd_pcm_hw_params_copy(copy, hw);
        // Goes in as the wish and comes back as the rate ALSA settled on: a device fixed at 12000
        // Hz yields a list with just 12000.
        unsigned rate = kWantedRate;
        if (snd_pcm_hw_params_set_rate_near(pcm, copy, &rate, nullptr) >= 0)
            rates.append(rate);
    }
    return rates;
}

// The list must not be empty, as the last step dereferences the smallest element; openStream fails
// on a device without rates. For 32000 and 96000 the distances from 48000 are 16000 and 48000, so
// 32000 wins.
double chooseRate(const QVector<double>& rates)
{
    if (rates.contains(kWantedRate))
        return kWantedRate;
    if (rates.contains(kFallbackRate))
        return kFallbackRate;
    return *std::min_element(rates.begin(), rates.end(), [](double a, double b) {
        return std::fabs(a - kWantedRate) < std::fabs(b - kWantedRate);
    });
}

// Audio thread: one channel's samples into its slot of interleaved frames, and back.
void interleave(const std::uint8_t* samples, std::uint8_t* frames, int count, int sampleBytes, int slot,
                int channels)
{
    // For 16-bit stereo the stride is 2 * 2 = 4 bytes, and slot 1 starts at byte 2 of each frame.
    const size_t stride = size_t(sampleBytes) * size_t(channels);
    std::uint8_t* out = frames + size_t(slot) * size_t(sampleBytes);
    for (int i = 0; i < count; ++i, out += stride, samples += sampleBytes)
        std::memcpy(out, samples, size_t(sampleBytes));
}

// The inverse of interleave: here the frames are stepped through by whole strides and the samples
// are packed tightly.
void deinterleave(const std::uint8_t* frames, std::uint8_t* samples, int count, int sampleBytes, int slot,
                  int channels)
{
    const size_t stride = size_t(sampleBytes) * size_t(channels);
    const std::uint8_t* in = frames + size_t(slot) * size_t(sampleBytes);
    for (int i = 0; i < count; ++i, in += stride, samples += sampleBytes)
        std::memcpy(samples, in, size_t(sampleBytes));
}

// Audio thread: real-time scheduling when the process may have it; without
// the right the thread keeps its normal priority.
void raisePriority()
{
    sched_param param{};
    // The clamp keeps the priority within what the system allows for SCHED_FIFO, as a value
    // outside it would be refused.
    param.sched_priority = std::clamp(kBlockThreadPriority, sched_get_priority_min(SCHED_FIFO),
                                      sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

} // namespace

// Makes the object without touching ALSA; the device is opened only by initialise.
std::int32_t ZuLumoAlsaDriver::create(const ZuClassId& classId, const ZuClassId& iid, void** object)
{
    if (!object)
        return kBadArgument;
    *object = nullptr;
    return handOut(new ZuLumoAlsaDriver(classId), iid, object);
}

std::int32_t ZuLumoAlsaDriver::sampleTypeOf(int alsaFormat)
{
    for (const FormatType& f : kFormats) {
        if (f.format == alsaFormat)
            return f.type;
    }
    return kUnmapped;
}

ZuLumoAlsaDriver::ZuLumoAlsaDriver(const ZuClassId& classId)
    : ZuLumoStandInDriver(classId, [] {
          // Until initialise has seen the device, the driver shows no channels and no rates. These
          // values are replaced there by what the streams can really do.
          Setup s;
          s.name = kDriverName;
          s.version = kAlsaDriverVersion;
          s.inputs = s.outputs = 0;
          s.rates.clear();
          s.preferredFrames = kAlsaPreferredFrames;
          s.initialiseError = "ALSA device not opened";
          return s;
      }())
{
}

// The thread must have ended before the streams close, as it reads and writes through their
// handles.
ZuLumoAlsaDriver::~ZuLumoAlsaDriver()
{
    stopBlocks();
    closeStreams();
}

std::int32_t ZuLumoAlsaDriver::initialise(void* systemHandle)
{
    // A second call must not reopen the device under buffers or a thread that may be using it.
    if (isInitialised())
        return ZuLumoStandInDriver::initialise(systemHandle);
    // Clears away streams that an earlier attempt may have left.
    closeStreams();
    m_device = configuredDevice();
    const auto fail = [this](const QByteArray& reason) {
        m_error = m_setup.initialiseError = reason;
        closeStreams();
        return kNotReady;
    };

    QVector<double> rates;
    // Playback is required, so its failure ends the attempt. Capture is optional: when it cannot
    // open or does not fit, the driver goes on with outputs only.
    QByteArray reason = openStream(m_playback, false, kAnyFormat, &rates);
    if (!reason.isEmpty())
        return fail(reason);
    QVector<double> captureRates;
    // The playback format is tried first for capture, but the two may differ; each stream keeps
    // its own format and sample size.
    bool capture = openStream(m_capture, true, m_playback.format, &captureRates).isEmpty();
    if (capture) {
        // Both streams run at one rate, so only shared rates are kept: playback at 44100, 48000
        // and 96000 with capture at 44100 and 48000 leaves the first two. With none shared,
        // capture is given up and the playback list stands.
        QVector<double> common;
        for (double r : rates) {
            if (captureRates.contains(r))
                common.append(r);
        }
        capture = !common.isEmpty();
        if (capture)
            rates = common;
    }
    const double rate = chooseRate(rates);

    long minimum = 0, maximum = 0;
    reason = periodRange(m_playback, unsigned(rate), &minimum, &maximum);
    if (!reason.isEmpty())
        return fail(reason);
    long captureMinimum = 0, captureMaximum = 0;
    // Both streams also need a common period size. Ranges of 64 to 4096 and 128 to 2048 narrow to
    // 128 to 2048; ranges that do not meet cost the capture stream.
    if (capture && periodRange(m_capture, unsigned(rate), &captureMinimum, &captureMaximum).isEmpty()
        && std::max(minimum, captureMinimum) <= std::min(maximum, captureMaximum)) {
        minimum = std::max(minimum, captureMinimum);
        maximum = std::min(maximum, captureMaximum);
    } else {
        capture = false;
    }
    // A capture stream can still be open here although it was turned down. It is closed and reset,
    // because the other methods take a null handle as the sign that there is no input.
    if (!capture && m_capture.pcm) {
        snd_pcm_close(m_capture.pcm);
        m_capture = Stream();
    }

    m_setup.outputs = m_playback.channels;
    m_setup.sampleType = sampleTypeOf(m_playback.format);
    m_setup.inputs = capture ? m_capture.channels : 0;
    m_setup.inputTypes = QVector<std::int32_t>(m_setup.inputs, sampleTypeOf(m_capture.format));
    m_setup.minimumFrames = std::int32_t(std::clamp(minimum, kSmallestFrames, kLargestFrames));
    // The lower bound is the minimum just clamped, so the maximum cannot fall below it.
    m_setup.maximumFrames = std::int32_t(std::clamp(maximum, long(m_setup.minimumFrames), kLargestFrames));
    // 512 frames unless the device rules them out: with a range of 1000 to 8192 it becomes 1000.
    m_setup.preferredFrames = std::clamp(std::int32_t(kAlsaPreferredFrames), m_setup.minimumFrames, m_setup.maximumFrames);
    m_setup.granularity = m_setup.minimumFrames == m_setup.maximumFrames ? kSingleSize : kPowersOfTwo;
    // Estimates for the preferred size, for instance 512 in and 1024 out. createBuffers replaces
    // them with the values of the real configuration.
    m_setup.inputLatency = m_setup.preferredFrames;
    m_setup.outputLatency = m_setup.preferredFrames * std::int32_t(kPeriods);
    m_setup.rates = rates;
    m_setup.rate = rate;
    // Names the base method to go past this class's own setRate, which can ask the program for a
    // reset.
    ZuLumoStandInDriver::setRate(rate);
    m_error.clear();
    return ZuLumoStandInDriver::initialise(systemHandle);
}

std::int32_t ZuLumoAlsaDriver::createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                                             const LumoCallbacks* callbacks)
{
    // The device is configured only when the base has accepted the request; its refusal goes back
    // unchanged and leaves ALSA alone.
    const std::int32_t result = ZuLumoStandInDriver::createBuffers(requests, count, frames, callbacks);
    if (result != kLumoOk)
        return result;
    long bufferFrames = 0;
    QByteArray reason = configure(m_playback, false, frames, &bufferFrames);
    if (reason.isEmpty() && m_capture.pcm) {
        long captureBuffer = 0;
        reason = configure(m_capture, true, frames, &captureBuffer);
    }
    if (!reason.isEmpty()) {
        m_error = reason;
        // The base's buffers are given up again, and the pointers already written to the requests
        // are cleared, so that the caller holds none to a buffer that was disposed of.
        ZuLumoStandInDriver::disposeBuffers();
        for (int i = 0; i < count; ++i)
            requests[i].buffers[0] = requests[i].buffers[1] = nullptr;
        return kFailed;
    }
    // The audio thread uses this as its block length, and it matches the size of both period
    // buffers. It changes only after both streams were configured.
    m_periodFrames = frames;
    m_setup.inputLatency = frames;
    // The buffer size ALSA reports, which holds the two periods written ahead.
    m_setup.outputLatency = std::int32_t(bufferFrames);
    return kLumoOk;
}

std::int32_t ZuLumoAlsaDriver::setRate(double rate)
{
    if (!m_setup.rates.contains(rate))
        return kFailed;
    if (rate == this->rate())
        return kLumoOk;
    ZuLumoStandInDriver::setRate(rate);
    // An open stream keeps its old rate, since configure reads the rate only while buffers are
    // created. With buffers in place the program is therefore asked to go through a reset.
    if (hasBuffers())
        sendMessage(kLumoResetRequest, 0);
    return kLumoOk;
}

QByteArray ZuLumoAlsaDriver::deviceName() const
{
    return m_device;
}

QByteArray ZuLumoAlsaDriver::lastError() const
{
    return m_error;
}

// Needs a successful createBuffers before it, which sets up the stream, its period buffer and the
// period length. Calling it while running changes nothing.
bool ZuLumoAlsaDriver::startBlocks()
{
    if (m_running)
        return true;
    // A code left from the last run would be reported again by stopBlocks.
    m_failure = 0;
    // Stopping drops the streams, and a dropped stream takes no data until it is prepared again.
    int error = snd_pcm_prepare(m_playback.pcm);
    if (error >= 0 && m_capture.pcm)
        error = snd_pcm_prepare(m_capture.pcm);
    if (error < 0) {
        m_error = alsaReason("Cannot prepare", m_device, error);
        return false;
    }
    // Two periods of silence fill the buffer, which starts playback; from
    // then on each block writes the period that has just played.
    snd_pcm_format_set_silence(snd_pcm_format_t(m_playback.format), m_playback.period.data(),
                               unsigned(m_periodFrames * m_playback.channels));
    // Set before the first write, because transfer gives up on a stream without progress once this
    // flag is off.
    m_running = true;
    // With periods of 512 frames, two writes reach the start threshold of 1024, the whole buffer.
    for (unsigned p = 0; p < kPeriods; ++p) {
        if (!transfer(m_playback, false)) {
            m_running = false;
            m_error = alsaReason("Cannot start", m_device, m_failure);
            snd_pcm_drop(m_playback.pcm);
            return false;
        }
    }
    // Started last: from here until the join, the streams and period buffers belong to the audio
    // thread.
    m_thread = std::thread([this] { pump(); });
    return true;
}

void ZuLumoAlsaDriver::stopBlocks()
{
    // The order matters: the flag ends the loop, the join waits for it, and only then are the
    // streams dropped, so no read or write is under way. It must not be called from the audio
    // thread, which cannot join itself. Without a thread or streams it passes through harmlessly,
    // as the destructor needs.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    if (m_playback.pcm)
        snd_pcm_drop(m_playback.pcm);
    if (m_capture.pcm)
        snd_pcm_drop(m_capture.pcm);
    // Read after the join, so the thread's last write to it is visible. The text is built here and
    // not on the audio thread.
    if (m_failure != 0)
        m_error = alsaReason("Stopped on an error of", m_device, m_failure);
}

// Audio thread.
void ZuLumoAlsaDriver::fillInputBytes(int channel, std::int32_t type, void* bytes, int frames)
{
    // Channels the device does not have get silence; all-zero bytes are silence in the signed and
    // float formats of the table.
    if (!m_capture.pcm || channel >= m_capture.channels) {
        std::memset(bytes, 0, size_t(frames) * size_t(bytesPerSample(type)));
        return;
    }
    // The period buffer holds one period, so frames must not exceed the length set in
    // createBuffers.
    deinterleave(m_capture.period.data(), static_cast<std::uint8_t*>(bytes), frames, m_capture.sampleBytes, channel,
                 m_capture.channels);
}

QByteArray ZuLumoAlsaDriver::openStream(Stream& stream, bool isCapture, int wantedFormat, QVector<double>* rates)
{
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open, so that a busy device fails instead of waiting.
    int error = snd_pcm_open(&pcm, m_device.constData(), isCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                             SND_PCM_NONBLOCK);
    if (error < 0)
        return alsaReason("Cannot open ALSA device", m_device, error);
    // Stored at once, so that closeStreams can close the handle whichever later step fails.
    stream.pcm = pcm;
    // Back to blocking mode: the waits in reads and writes are what pace the audio thread.
    error = snd_pcm_nonblock(pcm, 0);
    if (error < 0)
        return alsaReason("Cannot use", m_device, error);

    // This space only probes the device and is not installed; configure builds a new one when the
    // block size is known.
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    error = snd_pcm_hw_params_any(pcm, hw);
    if (error >= 0)
        error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error < 0)
        return alsaReason("No interleaved access to", m_device, error);
    stream.format = chooseFormat(pcm, hw, wantedFormat);
    if (stream.format == kAnyFormat)
        return "No sample format the program takes on \"" + m_device + '"';
    // Fixed before channels and rates are asked for, so that the answers hold for this format.
    snd_pcm_hw_params_set_format(pcm, hw, snd_pcm_format_t(stream.format));
    // The physical width counts padding: S24_LE takes 4 bytes a sample, S24_3LE takes 3.
    stream.sampleBytes = snd_pcm_format_physical_width(snd_pcm_format_t(stream.format)) / 8;

    unsigned least = 0, most = 0;
    snd_pcm_hw_params_get_channels_min(hw, &least);
    snd_pcm_hw_params_get_channels_max(hw, &most);
    // Two channels where possible: a mono device gives 1, one with 8 to 32 channels gives 8. The
    // inner max keeps the bounds in order for the clamp.
    stream.channels = int(std::clamp(kWantedChannels, least, std::max(least, most)));
    error = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(stream.channels));
    if (error < 0)
        return alsaReason("No channel count for", m_device, error);
    *rates = supportedRates(pcm, hw);
    if (rates->isEmpty())
        return "No sample rate on \"" + m_device + '"';
    return QByteArray();
}

QByteArray ZuLumoAlsaDriver::periodRange(const Stream& stream, unsigned rate, long* minimum, long* maximum)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int error = restrictSpace(stream.pcm, hw, stream.format, stream.channels, rate);
    // With the count fixed at two periods, the sizes found below already respect the limits of the
    // device's buffer.
    if (error >= 0)
        error = snd_pcm_hw_params_set_periods(stream.pcm, hw, kPeriods, 0);
    if (error < 0)
        return alsaReason("Cannot configure", m_device, error);
    snd_pcm_uframes_t least = 0, most = 0;
    // ALSA reports a fractional limit as a whole number and a direction. Both ends are rounded
    // inward: a minimum given as 341 with direction 1 lies above 341 and becomes 342, a maximum
    // given as 683 with direction -1 becomes 682.
    int dir = 0;
    snd_pcm_hw_params_get_period_size_min(hw, &least, &dir);
    if (dir > 0)
        ++least;
    snd_pcm_hw_params_get_period_size_max(hw, &most, &dir);
    if (dir < 0 && most > 0)
        --most;
    // Bounded before narrowing: a plug-in device's largest period is huge.
    *minimum = long(std::min<snd_pcm_uframes_t>(least, snd_pcm_uframes_t(kLargestFrames)));
    *maximum = long(std::min<snd_pcm_uframes_t>(most, snd_pcm_uframes_t(kLargestFrames)));
    return QByteArray();
}

QByteArray ZuLumoAlsaDriver::configure(Stream& stream, bool isCapture, int frames, long* bufferFrames)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // ALSA takes whole hertz, so the rate is rounded to the nearest integer.
    int error = restrictSpace(stream.pcm, hw, stream.format, stream.channels, unsigned(std::lround(rate())));
    // Direction 0 asks for exactly this size. A nearby one would not do, as the program's buffers
    // already have this many frames.
    if (error >= 0)
        error = snd_pcm_hw_params_set_period_size(stream.pcm, hw, snd_pcm_uframes_t(frames), 0);
    if (error >= 0)
        error = snd_pcm_hw_params_set_periods(stream.pcm, hw, kPeriods, 0);
    // Installs the space on the device; up to here the calls only changed the local description.
    if (error >= 0)
        error = snd_pcm_hw_params(stream.pcm, hw);
    if (error < 0)
        return alsaReason("No periods of " + QByteArray::number(frames) + " frames on", m_device, error);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    error = snd_pcm_sw_params_current(stream.pcm, sw);
    // Playback starts once the whole buffer is written.
    if (error >= 0)
        error = snd_pcm_sw_params_set_start_threshold(stream.pcm, sw, isCapture ? kCaptureStartFrames : buffer);
    // A waiting read or write is woken only when a whole period can be moved, not for each few
    // frames.
    if (error >= 0)
        error = snd_pcm_sw_params_set_avail_min(stream.pcm, sw, snd_pcm_uframes_t(frames));
    if (error >= 0)
        error = snd_pcm_sw_params(stream.pcm, sw);
    if (error < 0)
        return alsaReason("Cannot set the software parameters of", m_device, error);

    // One interleaved period: 512 frames of 2 channels at 4 bytes make 4096 bytes.
    stream.period.assign(size_t(frames) * size_t(stream.channels) * size_t(stream.sampleBytes), 0);
    snd_pcm_format_set_silence(snd_pcm_format_t(stream.format), stream.period.data(),
                               unsigned(frames * stream.channels));
    *bufferFrames = long(buffer);
    return QByteArray();
}

// Audio thread: the device's clock paces the loop, as the reads and writes
// wait; a device that never makes them wait is paced by the block period.
void ZuLumoAlsaDriver::pump()
{
    raisePriority();
    ZuBlockPacer pacer;
    // 512 frames at 48000 Hz last about 10.67 ms; the cast below drops the fraction of a
    // nanosecond.
    const double blockNs = double(m_periodFrames) / rate() * double(kNanosecondsPerSecond);
    pacer.start(monotonicNs(), std::int64_t(blockNs), kPacerAllowanceBlocks);
    while (m_running.load()) {
        // The input is read before the block runs, so that the block works on the period just
        // captured and its output goes out in the same round.
        if (m_capture.pcm && !transfer(m_capture, true))
            break;
        runBlock();
        interleaveOutputs();
        if (!transfer(m_playback, false))
            break;
        const std::int64_t delay = pacer.delayAfterBlock(devicePaces(), monotonicNs());
        if (delay > 0)
            sleepNs(delay);
    }
    // The program reopens the driver; the loop does not try again by itself.
    if (m_failure != 0)
        sendMessage(kLumoResetRequest, 0);
}

// Audio thread: whether the next read or write has to wait for the device,
// i.e. less than a period can be moved now. An error counts as waiting: the
// next transfer recovers from it.
bool ZuLumoAlsaDriver::devicePaces()
{
    for (const Stream* stream : {&m_playback, &m_capture}) {
        if (!stream->pcm)
            continue;
        const snd_pcm_sframes_t available = snd_pcm_avail_update(stream->pcm);
        // With a period of 512, 300 free frames mean a wait. The comparison is signed, so a
        // negative error code also falls below the period and answers true.
        if (available < snd_pcm_sframes_t(m_periodFrames))
            return true;
    }
    return false;
}

// Audio thread.
bool ZuLumoAlsaDriver::transfer(Stream& stream, bool isCapture)
{
    std::uint8_t* bytes = stream.period.data();
    const size_t frameBytes = size_t(stream.channels) * size_t(stream.sampleBytes);
    const snd_pcm_uframes_t total = snd_pcm_uframes_t(m_periodFrames);
    snd_pcm_uframes_t done = 0;
    // A call may move less than asked for: after 200 of 512 frames the next one starts at frame
    // 200 and asks for 312. After a recovery the rest of the period is likewise taken up where it
    // stopped.
    while (done < total) {
        const snd_pcm_sframes_t moved = isCapture ? snd_pcm_readi(stream.pcm, bytes + done * frameBytes, total - done)
                                                  : snd_pcm_writei(stream.pcm, bytes + done * frameBytes, total - done);
        if (moved > 0) {
            done += snd_pcm_uframes_t(moved);
            continue;
        }
        // Xruns and suspends are recovered; the stream starts again by itself.
        const int error = moved < 0 ? snd_pcm_recover(stream.pcm, int(moved), kSilentRecovery) : 0;
        if (error < 0) {
            // Only an error that snd_pcm_recover cannot clear gets here; the code is kept for the
            // message that startBlocks or stopBlocks makes of it.
            m_failure = error;
            return false;
        }
        // A stream that makes no progress must not keep stop waiting.
        if (!m_running.load())
            break;
    }
    // Also reached when a stop cut the period short, which is no failure.
    return true;
}

// Audio thread.
void ZuLumoAlsaDriver::interleaveOutputs()
{
    for (int channel = 0; channel < m_playback.channels; ++channel) {
        const void* half = lastOutput(channel);
        // A channel without an output half is skipped and keeps the silence that was put into the
        // period buffer at the start.
        if (half)
            interleave(static_cast<const std::uint8_t*>(half), m_playback.period.data(), m_periodFrames,
                       m_playback.sampleBytes, channel, m_playback.channels);
    }
}

// Resetting the whole stream also nulls its handle, so a second call finds nothing to close. The
// audio thread must not be running.
void ZuLumoAlsaDriver::closeStreams()
{
    for (Stream* stream : {&m_playback, &m_capture}) {
        if (stream->pcm)
            snd_pcm_close(stream->pcm);
        *stream = Stream();
    }
}
