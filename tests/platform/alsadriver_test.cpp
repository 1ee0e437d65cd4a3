// The ALSA driver against alsa-lib's own plug-ins, so no sound card is
// needed: "null", and PCMs of the test's own ALSA configuration: a file tap
// that records what is played and plays a prepared recording into capture, a
// float-only device, a rate converter that refuses some period sizes and a
// device whose writes fail.
#include "platform/zuclassfactory.h"
#include "platform/zulumoalsadriver.h"
#include "platform/zuregistrykey.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = orvanta::test::kDefaultWaitMs;
constexpr int kHoldPollMs = 1;

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString homeFile(const char* name)
{
    return QDir::home().filePath(QLatin1String(name));
}

// A failed ASSERT here leaves only this function, and the caller carries on. The file is flushed
// and closed as f goes out of scope, so the bytes are in place on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The PCM the driver opens next, through the user's registry file, until
// the returned object goes.
std::unique_ptr<orvanta::test::UserRegistryText> useDevice(const char* device)
{
    // The device section is appended to the text saved() returns, which keeps the settings already
    // there. With a null device that text is set unchanged.
    auto registry = std::make_unique<orvanta::test::UserRegistryText>(QByteArray());
    QByteArray text = registry->saved();
    if (device)
        text += QByteArray("\n[HKEY_LOCAL_MACHINE\\") + ZuLumoAlsaDriver::kSettingsKey + "]\n"
                + ZuLumoAlsaDriver::kDeviceValue + "=" + device + "\n";
    registry->set(text);
    return registry;
}

ZuClassId alsaClassId()
{
    ZuClassId id;
    ZuClassId::fromString(QLatin1String(ZuLumoAlsaDriver::kClassIdText), &id);
    return id;
}

// A driver made by the class factory from the built-in registry's class id.
ZuLumoAlsaDriver* makeDriver()
{
    void* object = nullptr;
    EXPECT_EQ(ZuClassFactory::createInstance(alsaClassId(), alsaClassId(), &object), ZuClassFactory::kOk);
    // The void pointer holds an ILumoDriver, so it is cast back to that type first. Casting it
    // straight to the class could give a wrong address if the interface base does not sit at
    // offset zero.
    return dynamic_cast<ZuLumoAlsaDriver*>(static_cast<ILumoDriver*>(object));
}

// The program's side: swaps the two inputs into the two outputs byte for
// byte, says the outputs are ready and, from holdAfter blocks on, keeps the
// block thread waiting until released, as a slow program would.
struct Program
{
    // The atomics are shared between the block thread and the test thread. The plain fields below
    // are set while no block thread runs and only read by the callbacks. At 1 << 30, holdAfter in
    // effect never holds the thread.
    std::atomic<int> switches{0};
    std::atomic<int> resets{0};
    std::atomic<double> lastPosition{0.0};
    std::atomic<bool> released{false};
    int holdAfter = 1 << 30;
    ILumoDriver* driver = nullptr;
    std::vector<LumoBufferInfo> requests;
    int frames = 0;
    int sampleBytes = 0;
};
// The callbacks carry no user pointer, so they find their program here. The fixture sets it for
// each test, which allows one program at a time.
Program* g_program = nullptr;

const LumoBufferInfo* find(bool isInput, int channel)
{
    for (const LumoBufferInfo& r : g_program->requests) {
        if ((r.isInput != 0) == isInput && r.channel == channel)
            return &r;
    }
    // Reached for the inputs of a playback-only device, whose requests hold outputs alone. The
    // caller then skips the copy for that output.
    return nullptr;
}

LumoTime* onTimeSwitch(LumoTime* time, std::int32_t half, std::int32_t)
{
    Program& p = *g_program;
    p.lastPosition = lumoWideValue(time->samplePosition);
    for (int channel = 0; channel < 2; ++channel) {
        // Output 0 takes input 1 and output 1 takes input 0, so a driver that mixed up its
        // channels or played its capture straight through would show in the recording.
        const LumoBufferInfo* in = find(true, 1 - channel);
        const LumoBufferInfo* out = find(false, channel);
        if (in && out)
            std::memcpy(out->buffers[half], in->buffers[half], size_t(p.frames) * size_t(p.sampleBytes));
    }
    p.driver->outputReady();
    // Counted after the copy and outputReady(), so a test that sees n switches knows n blocks are
    // complete. With holdAfter at 3 the third call waits here; once released is true, later calls
    // pass straight through.
    if (++p.switches >= p.holdAfter) {
        while (!p.released)
            QThread::msleep(kHoldPollMs);
    }
    return time;
}

void onSwitch(std::int32_t half, std::int32_t directProcess)
{
    // The zeroed time sets lastPosition back to 0, so a test that expects a later position also
    // shows that the driver calls the switch with time info.
    LumoTime time{};
    onTimeSwitch(&time, half, directProcess);
}

std::int32_t onMessage(std::int32_t selector, std::int32_t, void*, double*)
{
    // The reset is only counted and acknowledged. Making new buffers is left to the test, outside
    // the driver's call.
    if (selector == kLumoResetRequest)
        ++g_program->resets;
    return selector == kLumoSupportsTimeInfo || selector == kLumoResetRequest ? 1 : 0;
}

void onRate(double)
{
}

// The entries go by position and must follow the member order of LumoCallbacks. Static storage
// keeps the table valid for as long as a driver may call through it.
const LumoCallbacks kCallbacks = {&onSwitch, &onRate, &onMessage, &onTimeSwitch};

// A test calls openDevice(), then initialise() on the result, then createAll() and runBlocks().
// The callbacks work on m_program through g_program, so it has to outlive the driver's block
// thread.
class AlsaDriver : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QByteArray played = QFile::encodeName(homeFile("played.raw"));
        const QByteArray recorded = QFile::encodeName(homeFile("recorded.raw"));
        // These PCMs end in ALSA's null device. The tap's capture side writes to /dev/null because
        // the file plug-in wants an output, and takes its samples from infile. /dev/full answers
        // writes with ENOSPC, which makes orvanta_full fail.
        writeFile(configHome() + "/alsa/asoundrc",
                  "pcm.orvanta_tap {\n"
                  "  type asym\n"
                  "  playback.pcm { type file slave.pcm \"null\" file \"" + played + "\" format \"raw\" }\n"
                  "  capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \"" + recorded
                      + "\" format \"raw\" }\n"
                  "}\n"
                  "pcm.orvanta_float { type lfloat slave { pcm \"null\" format S16_LE } }\n"
                  "pcm.orvanta_playback_only { type asym playback.pcm \"null\" }\n"
                  "pcm.orvanta_converted { type rate slave { pcm \"null\" rate 8000 } }\n"
                  "pcm.orvanta_full { type file slave.pcm \"null\" file \"/dev/full\" format \"raw\" }\n");
        // alsa-lib reads its configuration once; make it read ours.
        snd_config_update_free_global();
    }

    void SetUp() override { g_program = &m_program; }

    void TearDown() override
    {
        // A test that failed midway may have left the block thread waiting in onTimeSwitch, so it
        // is let go before the driver is released. g_program is cleared only afterwards, since the
        // callbacks dereference it.
        m_program.released = true;
        if (m_driver)
            m_driver->release();
        g_program = nullptr;
        m_device.reset();
    }

    // Opens the device through the registry and initialises the driver.
    ZuLumoAlsaDriver* openDevice(const char* device)
    {
        // The old registry text has to go first. Assignment alone would build the new object while
        // the old one still stood, and the old one would then put its text back over the new.
        m_device.reset();
        m_device = useDevice(device);
        // Calling initialise() is left to the test, which checks its result. An earlier driver is
        // overwritten here, so a test that opens a second device must release the first itself.
        m_driver = makeDriver();
        m_program.driver = m_driver;
        return m_driver;
    }

    // Buffers for every channel of the driver.
    std::int32_t createAll(int frames)
    {
        // Zeroed, so that if the counts are refused and left unwritten, no requests are made.
        std::int32_t inputs = 0, outputs = 0;
        m_driver->channelCounts(&inputs, &outputs);
        m_program.requests.clear();
        for (int i = 0; i < inputs; ++i)
            m_program.requests.push_back(LumoBufferInfo{1, i, {nullptr, nullptr}});
        for (int o = 0; o < outputs; ++o)
            m_program.requests.push_back(LumoBufferInfo{0, o, {nullptr, nullptr}});
        // Zeroed, this asks about output channel 0, which a playback-only device has too. Its
        // sample size then serves for the copies on both channels.
        LumoChannelInfo info{};
        m_driver->channelInformation(&info);
        m_program.frames = frames;
        m_program.sampleBytes = ZuLumoStandInDriver::bytesPerSample(info.sampleType);
        // The driver fills the addresses of both halves into these requests, and find() reads them
        // on the block thread. The vector must therefore not change while blocks run.
        return m_driver->createBuffers(m_program.requests.data(), std::int32_t(m_program.requests.size()), frames,
                                       &kCallbacks);
    }

    // Starts, waits until the program holds the thread at block n, and stops.
    void runBlocks(int n)
    {
        // Reset before start(), because the block thread reads these fields from its first block
        // on.
        m_program.switches = 0;
        m_program.released = false;
        m_program.holdAfter = n;
        ASSERT_EQ(m_driver->start(), kLumoOk) << m_driver->lastError().constData();
        EXPECT_TRUE(orvanta::test::spinUntil([this, n] { return m_program.switches >= n; }, kWaitMs));
        // Asked while the program still holds the block thread, so the driver must answer in the
        // middle of a block.
        LumoWide position{}, stamp{};
        EXPECT_EQ(m_driver->samplePosition(&position, &stamp), kLumoOk);
        EXPECT_GT(lumoWideValue(stamp), 0.0);
        // Released before stop(), since the block thread cannot leave onTimeSwitch and end its
        // loop until then.
        m_program.released = true;
        EXPECT_EQ(m_driver->stop(), kLumoOk);
    }

    Program m_program;
    ZuLumoAlsaDriver* m_driver = nullptr;
    std::unique_ptr<orvanta::test::UserRegistryText> m_device;
};

TEST(AlsaFormats, MapToTheProgramsSampleTypes)
{
    const struct
    {
        snd_pcm_format_t format;
        std::int32_t type;
    } cases[] = {
        {SND_PCM_FORMAT_S16_LE, kLumoInt16LE},      {SND_PCM_FORMAT_S24_3LE, kLumoInt24LE},
        {SND_PCM_FORMAT_S32_LE, kLumoInt32LE},      {SND_PCM_FORMAT_FLOAT_LE, kLumoFloat32LE},
        {SND_PCM_FORMAT_S24_LE, kLumoInt32In24LE},  {SND_PCM_FORMAT_S20_LE, kLumoInt32In20LE},
        {SND_PCM_FORMAT_S16_BE, kLumoInt16BE},      {SND_PCM_FORMAT_S24_3BE, kLumoInt24BE},
        {SND_PCM_FORMAT_S32_BE, kLumoInt32BE},      {SND_PCM_FORMAT_FLOAT_BE, kLumoFloat32BE},
        {SND_PCM_FORMAT_S24_BE, kLumoInt32In24BE},  {SND_PCM_FORMAT_S20_BE, kLumoInt32In20BE},
        {SND_PCM_FORMAT_U16_LE, -1},                {SND_PCM_FORMAT_FLOAT64_LE, -1},
        {SND_PCM_FORMAT_S8, -1},                    {SND_PCM_FORMAT_UNKNOWN, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuLumoAlsaDriver::sampleTypeOf(c.format), c.type) << snd_pcm_format_name(c.format);
        // The halves hold what ALSA's frames hold.
        if (c.type >= 0) {
            // The physical width counts padding: S24_LE keeps 24 bits in a 32-bit word and needs 4
            // bytes, while the packed S24_3LE needs 3.
            EXPECT_EQ(ZuLumoStandInDriver::bytesPerSample(c.type) * 8, snd_pcm_format_physical_width(c.format))
                << snd_pcm_format_name(c.format);
        }
    }
}

TEST(AlsaRegistry, ListedBeforeTheSoftwareDriverAndCreatedByClassId)
{
    const ZuRegistryKey drivers = ZuRegistryKey::localMachine().open(QStringLiteral("SOFTWARE\\Lumo"));
    QStringList names;
    QString name;
    for (int i = 0; drivers.subKeyAt(i, &name); ++i)
        names << name;
    const int alsa = names.indexOf(QLatin1String(ZuLumoAlsaDriver::kDriverName));
    ASSERT_GE(alsa, 0) << names.join(", ").toStdString();
    // If the software driver were missing, indexOf would give -1 and this check would fail too, as
    // alsa is at least 0.
    EXPECT_LT(alsa, names.indexOf(QStringLiteral("Orvanta Software Driver")));
    QString classId;
    ASSERT_TRUE(drivers.open(names.at(alsa)).queryValue(QStringLiteral("CLSID"), &classId));
    EXPECT_EQ(classId, QLatin1String(ZuLumoAlsaDriver::kClassIdText));
    EXPECT_EQ(ZuClassFactory::serverOf(alsaClassId()), QLatin1String(ZuLumoAlsaDriver::kServerName));

    ZuLumoAlsaDriver* driver = makeDriver();
    ASSERT_TRUE(driver);
    char text[kLumoNameSize];
    driver->driverName(text);
    EXPECT_STREQ(text, ZuLumoAlsaDriver::kDriverName);
    driver->release();
}

TEST_F(AlsaDriver, RunsBlocksOnTheNullDeviceAndStartsAgain)
{
    ZuLumoAlsaDriver* d = openDevice("null");
    ASSERT_NE(d->initialise(nullptr), 0) << d->lastError().constData();
    EXPECT_EQ(d->deviceName(), "null");
    std::int32_t inputs = 0, outputs = 0;
    ASSERT_EQ(d->channelCounts(&inputs, &outputs), kLumoOk);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 2);
    LumoChannelInfo info{};
    info.channel = 1;
    info.isInput = 1;
    ASSERT_EQ(d->channelInformation(&info), kLumoOk);
    EXPECT_EQ(info.sampleType, kLumoInt32LE) << "integer formats come first";
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    ASSERT_EQ(d->bufferSizes(&minimum, &maximum, &preferred, &granularity), kLumoOk);
    EXPECT_LE(minimum, 64);
    EXPECT_GE(maximum, 2048);
    EXPECT_EQ(preferred, 512);
    EXPECT_EQ(granularity, -1);
    double rate = 0.0;
    d->currentRate(&rate);
    EXPECT_EQ(rate, 48000.0);
    for (double r : {44100.0, 48000.0, 96000.0, 192000.0})
        EXPECT_EQ(d->rateSupported(r), kLumoOk) << r;
    EXPECT_NE(d->rateSupported(12345.0), kLumoOk);
    std::int32_t inputLatency = 0, outputLatency = 0;
    d->latencies(&inputLatency, &outputLatency);
    EXPECT_EQ(inputLatency, 512);
    EXPECT_EQ(outputLatency, 1024);

    constexpr int kFrames = 256;
    ASSERT_EQ(createAll(kFrames), kLumoOk) << d->lastError().constData();
    // The latencies follow the block size: one block in and two out, so 512 and 1024 at the
    // preferred size become 256 and 512 here.
    d->latencies(&inputLatency, &outputLatency);
    EXPECT_EQ(inputLatency, kFrames);
    EXPECT_EQ(outputLatency, 2 * kFrames);
    constexpr int kBlocks = 10;
    // The second run uses the same buffers, which shows that stop() leaves them fit for another
    // start().
    for (int run = 0; run < 2; ++run) {
        const int readyBefore = d->outputReadyCalls();
        runBlocks(kBlocks);
        EXPECT_GE(m_program.switches, kBlocks) << "run " << run;
        EXPECT_GE(d->outputReadyCalls() - readyBefore, kBlocks);
        // Counted from frame 0, the tenth block starts at 9 * 256 = 2304, hence the one block
        // less.
        EXPECT_GE(m_program.lastPosition, double((kBlocks - 1) * kFrames));
        EXPECT_EQ(m_program.resets, 0);
    }
    EXPECT_EQ(d->disposeBuffers(), kLumoOk);
    EXPECT_NE(d->start(), kLumoOk) << "no buffers";
}

TEST_F(AlsaDriver, DeviceThatNeverWaitsIsPacedToTheBlockPeriod)
{
    // "null" takes every write at once. Paced, n blocks cannot be done in
    // less than n periods, less the few the buffer allows ahead; unpaced
    // they take well under a millisecond. The bound only goes one way: a
    // paced thread never runs early, however loaded the machine.
    ZuLumoAlsaDriver* d = openDevice("null");
    ASSERT_NE(d->initialise(nullptr), 0) << d->lastError().constData();
    constexpr int kFrames = 256;
    ASSERT_EQ(createAll(kFrames), kLumoOk) << d->lastError().constData();
    double rate = 0.0;
    d->currentRate(&rate);
    constexpr int kBlocks = 60;
    constexpr int kAheadBlocks = 5; // the buffer, one more, and the block being counted
    // At 48000 Hz this is 55 * 256 / 48000 s, about 293 ms.
    const qint64 leastNs = qint64(double(kBlocks - kAheadBlocks) * kFrames / rate * 1e9);

    QElapsedTimer clock;
    // The clock starts before the driver does, so a slow start can only lengthen the time and
    // cannot fail the lower bound. The steps of runBlocks() are written out here to read the clock
    // before stop().
    clock.start();
    m_program.switches = 0;
    m_program.released = false;
    m_program.holdAfter = kBlocks;
    ASSERT_EQ(d->start(), kLumoOk) << d->lastError().constData();
    ASSERT_TRUE(orvanta::test::spinUntil([this] { return m_program.switches >= kBlocks; }, kWaitMs));
    const qint64 elapsedNs = clock.nsecsElapsed();
    m_program.released = true;
    EXPECT_EQ(d->stop(), kLumoOk);
    EXPECT_GE(elapsedNs, leastNs);
}

TEST_F(AlsaDriver, PlaysAndCapturesRawInterleavedFrames)
{
    // Capture gives distinct, byte-order revealing samples on both channels.
    constexpr int kFrames = 64;
    constexpr int kBlocks = 3;
    std::vector<std::int32_t> recorded;
    // With 192 frames, i stays below 256 and changes only the lowest byte. The second channel
    // carries the negative of the first, so swapped channels, swapped bytes and shifted frames all
    // give a mismatch.
    for (int i = 0; i < kFrames * kBlocks; ++i) {
        recorded.push_back(0x01020300 + i);
        recorded.push_back(-0x01020300 - i);
    }
    // Written before the device is opened, because the tap opens its infile then.
    writeFile(homeFile("recorded.raw"),
              QByteArray(reinterpret_cast<const char*>(recorded.data()), int(recorded.size() * sizeof(std::int32_t))));
    ZuLumoAlsaDriver* d = openDevice("orvanta_tap");
    ASSERT_NE(d->initialise(nullptr), 0) << d->lastError().constData();
    ASSERT_EQ(createAll(kFrames), kLumoOk) << d->lastError().constData();
    // The recording is made of 32-bit samples, so the comparison below means nothing at another
    // sample size.
    ASSERT_EQ(m_program.sampleBytes, 4);
    runBlocks(kBlocks);
    d->release(); // closing the tap writes out its file
    // Nulled so that TearDown does not release the driver a second time.
    m_driver = nullptr;

    QFile f(homeFile("played.raw"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray played = f.readAll();
    // Two periods of silence before the first block, then the swapped inputs.
    constexpr int kPrefill = 2 * kFrames;
    // That is (128 + 192) frames * 2 channels * 4 bytes = 2560 bytes. More is allowed, since
    // blocks may still run between the release of the program and the stop.
    ASSERT_GE(played.size(), int((kPrefill + kFrames * kBlocks) * 2 * sizeof(std::int32_t)));
    const auto* samples = reinterpret_cast<const std::int32_t*>(played.constData());
    for (int i = 0; i < 2 * kPrefill; ++i)
        ASSERT_EQ(samples[i], 0) << "sample " << i;
    for (int frame = 0; frame < kFrames * kBlocks; ++frame) {
        // Frame 0 after the silence sits at samples 256 and 257 and must hold recorded[1] and
        // recorded[0], the swap made in onTimeSwitch.
        ASSERT_EQ(samples[2 * (kPrefill + frame)], recorded[size_t(2 * frame + 1)]) << "frame " << frame;
        ASSERT_EQ(samples[2 * (kPrefill + frame) + 1], recorded[size_t(2 * frame)]) << "frame " << frame;
    }
}

TEST_F(AlsaDriver, TheDeviceDecidesSampleTypeAndInputs)
{
    const struct
    {
        const char* device;
        std::int32_t type;
        std::int32_t inputs;
    } cases[] = {
        {"null", kLumoInt32LE, 2},
        {"orvanta_float", kLumoFloat32LE, 2},         // no integer format on offer
        {"orvanta_playback_only", kLumoInt32LE, 0}, // no capture: no inputs, still ready
    };
    for (const auto& c : cases) {
        ZuLumoAlsaDriver* d = openDevice(c.device);
        ASSERT_NE(d->initialise(nullptr), 0) << c.device << ": " << d->lastError().constData();
        // Starting at -1 tells a reported count of 0, as for the playback-only device, from one
        // that was not written.
        std::int32_t inputs = -1, outputs = -1;
        d->channelCounts(&inputs, &outputs);
        EXPECT_EQ(inputs, c.inputs) << c.device;
        EXPECT_EQ(outputs, 2) << c.device;
        // Without inputs the loop stops after the output, as there is no input channel to ask
        // about.
        for (int isInput = 0; isInput <= (c.inputs > 0 ? 1 : 0); ++isInput) {
            LumoChannelInfo info{};
            info.isInput = isInput;
            ASSERT_EQ(d->channelInformation(&info), kLumoOk) << c.device;
            EXPECT_EQ(info.sampleType, c.type) << c.device;
        }
        ASSERT_EQ(createAll(128), kLumoOk) << c.device;
        runBlocks(2);
        d->release();
        m_driver = nullptr;
    }
}

TEST_F(AlsaDriver, DeviceThatDoesNotExistIsNotReady)
{
    ZuLumoAlsaDriver* d = openDevice("orvanta_no_such_device");
    EXPECT_EQ(d->initialise(nullptr), 0);
    char text[kLumoErrorTextSize];
    ASSERT_EQ(d->errorText(text), kLumoOk);
    EXPECT_NE(std::strstr(text, "orvanta_no_such_device"), nullptr) << text;
    EXPECT_NE(std::strstr(text, snd_strerror(-ENOENT)), nullptr) << text;
    std::int32_t inputs = -1, outputs = -1;
    EXPECT_NE(d->channelCounts(&inputs, &outputs), kLumoOk);
    EXPECT_NE(d->rateSupported(48000.0), kLumoOk);
    LumoBufferInfo request{0, 0, {nullptr, nullptr}};
    EXPECT_NE(d->createBuffers(&request, 1, 512, &kCallbacks), kLumoOk);
    // The refused call must leave the request as it was, so that no caller takes a stray address
    // for a buffer.
    EXPECT_EQ(request.buffers[0], nullptr);
    EXPECT_NE(d->start(), kLumoOk);

    // Without a Device value the driver asks for ALSA's default PCM.
    d->release();
    m_driver = nullptr;
    d = openDevice(nullptr);
    // The result is not checked, because whether the default PCM opens depends on the machine. The
    // name must be right either way.
    d->initialise(nullptr);
    EXPECT_EQ(d->deviceName(), ZuLumoAlsaDriver::kDefaultDevice);
}

TEST_F(AlsaDriver, PeriodSizeAlsaRefusesIsRefused)
{
    // 48000 Hz over an 8000 Hz device: periods must be whole multiples of the ratio.
    ZuLumoAlsaDriver* d = openDevice("orvanta_converted");
    ASSERT_NE(d->initialise(nullptr), 0) << d->lastError().constData();
    // The ratio is 48000 / 8000 = 6. 512 is not a multiple of 6 and is refused; 384 = 6 * 64 is
    // accepted below.
    EXPECT_NE(createAll(512), kLumoOk);
    EXPECT_FALSE(d->hasBuffers());
    for (const LumoBufferInfo& r : m_program.requests)
        EXPECT_EQ(r.buffers[0], nullptr);
    EXPECT_TRUE(d->lastError().contains("512")) << d->lastError().constData();
    // The refused buffers must not leave the driver startable, yet the next createAll() has to
    // work without a new initialise().
    EXPECT_NE(d->start(), kLumoOk);
    ASSERT_EQ(createAll(384), kLumoOk) << d->lastError().constData();
    runBlocks(2);
}

TEST_F(AlsaDriver, NewRateWithBuffersAsksForAReset)
{
    ZuLumoAlsaDriver* d = openDevice("null");
    ASSERT_NE(d->initialise(nullptr), 0);
    EXPECT_EQ(d->setRate(96000.0), kLumoOk) << "without buffers: stored";
    ASSERT_EQ(createAll(256), kLumoOk);
    EXPECT_EQ(m_program.resets, 0);
    EXPECT_EQ(d->setRate(44100.0), kLumoOk);
    // Checked without waiting, so the request has to arrive before setRate() returns.
    EXPECT_EQ(m_program.resets, 1);
    EXPECT_EQ(d->setRate(44100.0), kLumoOk);
    EXPECT_EQ(m_program.resets, 1) << "the same rate needs nothing";
    // A refused rate must leave the stored one alone, as the 44100 read back below shows.
    EXPECT_NE(d->setRate(12345.0), kLumoOk);
    double rate = 0.0;
    d->currentRate(&rate);
    EXPECT_EQ(rate, 44100.0);
    // What the program does on the reset: new buffers at the new rate.
    ASSERT_EQ(createAll(256), kLumoOk) << d->lastError().constData();
    // No disposeBuffers() came before the second createAll(), so createBuffers() has to replace
    // the buffers already there.
    runBlocks(2);
}

TEST_F(AlsaDriver, FatalErrorAsksForOneResetAndEndsTheLoop)
{
    ZuLumoAlsaDriver* d = openDevice("orvanta_full");
    ASSERT_NE(d->initialise(nullptr), 0) << d->lastError().constData();
    ASSERT_EQ(createAll(64), kLumoOk);
    // start() itself succeeds; the failure shows up only later, as a reset request.
    ASSERT_EQ(d->start(), kLumoOk) << d->lastError().constData();
    ASSERT_TRUE(orvanta::test::spinUntil([this] { return m_program.resets > 0; }, kWaitMs));
    // holdAfter is still 1 << 30 here, so a block count that stands still for 50 ms comes from the
    // ended loop and not from a program holding the thread.
    const qint64 blocks = d->blockCount();
    orvanta::test::spinFor(50);
    EXPECT_EQ(d->blockCount(), blocks) << "the loop ended";
    EXPECT_EQ(m_program.resets, 1);
    // stop() must still succeed after the loop has ended by itself, and the error has to remain
    // readable afterwards.
    EXPECT_EQ(d->stop(), kLumoOk);
    EXPECT_TRUE(d->lastError().contains("orvanta_full")) << d->lastError().constData();
}

} // namespace
