// The low-latency driver device over the program's own drivers: sample
// conversions in both directions, channel pairing, driver choice and
// fallbacks, time keeping, reset requests, and a real run of the software
// driver under the stand-alone audio system.
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zulumo.h"
#include "audio/driver/zulumocalls.h"
#include "audio/zuaudiodevice.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "platform/zuclassfactory.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zulumosoftwaredriver.h"
#include "audio/zutesttone.h"
#include "support/testprint.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Global because the device factory is a plain function and can carry no state. Devices get a
// shared pointer to it, and listDrivers replaces it as a whole.
std::shared_ptr<const ZuRegistry> g_registry;
int g_cardCreations = 0;

ZuAbstractAudio* makeLumo(IAudioClient* client)
{
    return new ZuLumo(client, nullptr, g_registry);
}

// Counts what the device tells its client.
class CountingClient : public IAudioClient
{
public:
    void driverAboutToChange() override { ++aboutToChange; }
    void driverChanged() override { ++changed; }
    int aboutToChange = 0;
    int changed = 0;
};

// A sound card's own driver: counts its creations and makes a manual driver.
std::int32_t createCardDriver(const ZuClassId& classId, const ZuClassId& iid, void** object)
{
    // Counts before creating, so even an attempt that failed would show up in the test that
    // expects no attempt at all.
    ++g_cardCreations;
    return ZuLumoManualDriver::create(classId, iid, object);
}

// A driver that refuses to start.
std::int32_t createRefusingDriver(const ZuClassId& classId, const ZuClassId& iid, void** object)
{
    // The manual driver takes its setup from a static next setup. It is changed for this one
    // creation and put back at once, so that a manual driver made afterwards does not refuse to
    // start too.
    ZuLumoStandInDriver::Setup setup = ZuLumoManualDriver::defaults();
    setup.initialiseFails = true;
    ZuLumoManualDriver::setNextSetup(setup);
    const std::int32_t result = ZuLumoManualDriver::create(classId, iid, object);
    ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
    return result;
}

// A driver whose object cannot be made.
std::int32_t createNothing(const ZuClassId&, const ZuClassId&, void** object)
{
    *object = nullptr;
    // Reports an error and a null object together, unlike the refusing driver, which exists but
    // fails when it is initialised.
    return ZuClassFactory::kClassNotRegistered;
}

const char kManual[] = "builtin:manual";

enum class Kind { Int16, Int24, Int32, Float };

// Describes how one sample type lies in memory. The shift is the number of unused high bits when
// fewer than 32 bits sit right-aligned in a 32-bit word: 32 - 18 = 14 for the 18-bit types.
struct TypeCase
{
    std::int32_t type;
    int bytes;
    bool bigEndian;
    Kind kind;
    int shift;
};

// Every sample type a driver may report.
const TypeCase kTypes[] = {
    {kLumoInt16BE, 2, true, Kind::Int16, 0},      {kLumoInt24BE, 3, true, Kind::Int24, 0},
    {kLumoInt32BE, 4, true, Kind::Int32, 0},      {kLumoFloat32BE, 4, true, Kind::Float, 0},
    {kLumoInt32In16BE, 4, true, Kind::Int32, 16}, {kLumoInt32In18BE, 4, true, Kind::Int32, 14},
    {kLumoInt32In20BE, 4, true, Kind::Int32, 12}, {kLumoInt32In24BE, 4, true, Kind::Int32, 8},
    {kLumoInt16LE, 2, false, Kind::Int16, 0},     {kLumoInt24LE, 3, false, Kind::Int24, 0},
    {kLumoInt32LE, 4, false, Kind::Int32, 0},     {kLumoFloat32LE, 4, false, Kind::Float, 0},
    {kLumoInt32In16LE, 4, false, Kind::Int32, 16}, {kLumoInt32In18LE, 4, false, Kind::Int32, 14},
    {kLumoInt32In20LE, 4, false, Kind::Int32, 12}, {kLumoInt32In24LE, 4, false, Kind::Int32, 8},
};
// Sixteen types, used as the channel count so that channel n has type n. The count must stay even,
// because the tests walk the channels in stereo pairs.
constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));

// Puts the bytes together one by one, so the result does not depend on the byte order of the
// machine. Big-endian 12 34 gives 0x1234. The value is not sign-extended, so expected negative
// samples have to be masked to the same width.
std::uint32_t readWord(const std::uint8_t* in, int bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int b = 0; b < bytes; ++b)
        value |= std::uint32_t(in[bigEndian ? bytes - 1 - b : b]) << (8 * b);
    return value;
}

// The inverse of readWord; bits above the given number of bytes are dropped.
void writeWord(std::uint8_t* out, std::uint32_t value, int bytes, bool bigEndian)
{
    for (int b = 0; b < bytes; ++b)
        out[bigEndian ? bytes - 1 - b : b] = std::uint8_t(value >> (8 * b));
}

// Copies the bits instead of casting the pointer, which C++ aliasing rules do not allow. Comparing
// bit patterns also distinguishes values such as 0.0 and -0.0.
std::uint32_t floatBits(float f)
{
    std::uint32_t word;
    std::memcpy(&word, &f, sizeof(word));
    return word;
}

class LumoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The next setup is static and outlives a test, so it is set back to the defaults both
        // before and after each one.
        ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
        ZuClassFactory::registerServer(QStringLiteral("builtin:card"), &createCardDriver);
        ZuClassFactory::registerServer(QStringLiteral("builtin:refusing"), &createRefusingDriver);
        ZuClassFactory::registerServer(QStringLiteral("builtin:nothing"), &createNothing);
        g_cardCreations = 0;
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("orvanta.ini")), QSettings::IniFormat);
    }

    void TearDown() override
    {
        // The system closes its driver first, while the factory, the registry and the test servers
        // are still in place.
        close();
        ZuAudioSysApp::setDeviceFactory(nullptr);
        g_registry.reset();
        ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
        for (const char* server : {"builtin:card", "builtin:refusing", "builtin:nothing"})
            ZuClassFactory::unregisterServer(QLatin1String(server));
    }

    // Drivers listed in this order, served by the manual test driver unless
    // a server is named ("name=server").
    void listDrivers(const QStringList& names)
    {
        // Writes two keys per driver: its name with a class id, and that class id with the server
        // to create. The ids are numbered from 1 in twelve hex digits. The order of the names is
        // the order of the driver indexes that tests pass to selectDriver.
        QByteArray text;
        for (int i = 0; i < names.size(); ++i) {
            const QStringList parts = names.at(i).split('=');
            const QByteArray server = parts.size() > 1 ? parts.at(1).toUtf8() : QByteArray(kManual);
            const QByteArray id = QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i + 1, 12, 16, QChar('0')).toLatin1();
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\" + parts.at(0).toUtf8() + "]\nCLSID=" + id + "\n";
            text += "[HKEY_CLASSES_ROOT\\CLSID\\" + id + "\\InprocServer32]\n@=" + server + "\n";
        }
        const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // Read after the file is closed, so the whole text is on disk. Devices made earlier keep
        // the registry they were given; a new list reaches just the devices created from here on.
        g_registry = std::make_shared<const ZuRegistry>(QStringList{path});
        ZuAudioSysApp::setDeviceFactory(&makeLumo);
    }

    // The stand-alone audio system with the saved driver; resumed unless
    // the test wants it suspended.
    ZuAudioSys* start(const QString& driver, bool resume = true)
    {
        m_settings->setValue(QStringLiteral("audio/driver"), driver);
        // Creation also opens the driver. The result can be a working system with no driver
        // loaded, so tests check isDriverLoaded separately.
        m_system = ZuAudioSys::create(0, *m_settings, true, nullptr);
        if (m_system && resume)
            m_system->resume();
        return m_system;
    }

    // May be called in the middle of a test to start over, and again from TearDown: with m_system
    // null the second call does nothing more.
    void close()
    {
        m_tones.clear();
        if (m_system) {
            m_system->saveSettingsAndClose(*m_settings);
            m_system->release();
            m_system = nullptr;
        }
    }

    ZuLumo* lumo() { return dynamic_cast<ZuLumo*>(m_system->device()); }
    // The driver object that exists now. Reopening replaces it, so tests ask again instead of
    // keeping the pointer across a reset.
    static ZuLumoManualDriver* driver() { return ZuLumoManualDriver::current(); }

    // A device of its own over a manual driver of the given size, open.
    std::unique_ptr<ZuLumo> openManual(IAudioClient* client, int inputs, int outputs)
    {
        ZuLumoStandInDriver::Setup setup = ZuLumoManualDriver::defaults();
        setup.inputs = inputs;
        setup.outputs = outputs;
        ZuLumoManualDriver::setNextSetup(setup);
        listDrivers({QStringLiteral("Manual")});
        // Goes without a ZuAudioSys, so the client passed in is the one that gets the notices. The
        // result of selectDriver is dropped; callers check isRunning.
        auto lumo = std::make_unique<ZuLumo>(client, nullptr, g_registry);
        lumo->selectDriver(0);
        return lumo;
    }

    // A used output bus with a tone as its only source.
    ZuTestTone* feed(const QString& bus, int channels, float value)
    {
        ZuAudioDevice* device = m_system->defaultAudioDevice();
        ZuBus* out = device ? device->createOutputBus(bus) : nullptr;
        // Not an assertion, because those cannot return from a function with a result. If the bus
        // is missing the test is marked failed and the tone is still returned, connected to
        // nothing.
        EXPECT_TRUE(out) << qPrintable(bus);
        m_tones.push_back(std::make_unique<ZuTestTone>(channels, value));
        if (out)
            static_cast<ZuAudioProcess*>(out)->addSource(m_tones.back().get());
        return m_tones.back().get();
    }

    // A half of a channel's driver buffer, as the driver handed it out.
    static std::uint8_t* driverHalf(bool input, int channel, int half)
    {
        for (const LumoBufferInfo& r : driver()->requests()) {
            if ((r.isInput != 0) == input && r.channel == channel)
                return static_cast<std::uint8_t*>(r.buffers[half]);
        }
        return nullptr;
    }

    // Keeps the order of the request list, so tests can check the order as well as the set of
    // channels.
    static QVector<int> requestedChannels(bool input)
    {
        QVector<int> channels;
        for (const LumoBufferInfo& r : driver()->requests()) {
            if ((r.isInput != 0) == input)
                channels << r.channel;
        }
        return channels;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // The registry the start-up makes before the audio system.
    ZuMediaDevices m_devices;
    ZuAudioSys* m_system = nullptr;
    std::vector<std::unique_ptr<ZuTestTone>> m_tones;
};

ZuLumoStandInDriver::Setup setupOfAllTypes()
{
    ZuLumoStandInDriver::Setup setup = ZuLumoManualDriver::defaults();
    setup.inputs = kTypeCount;
    setup.outputs = kTypeCount;
    for (const TypeCase& t : kTypes) {
        setup.inputTypes << t.type;
        setup.outputTypes << t.type;
    }
    return setup;
}

TEST_F(LumoTest, OutputsConvertToEverySampleType)
{
    // Has to be set before start, which creates the driver and so uses up the setup.
    ZuLumoManualDriver::setNextSetup(setupOfAllTypes());
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    // One stereo bus for each pair, from Stereo 1+2 up to Stereo 15+16, so that all sixteen
    // channels are requested and fed.
    std::vector<ZuTestTone*> tones;
    for (int ch = 0; ch < kTypeCount; ch += 2)
        tones.push_back(feed(QStringLiteral("Stereo %1+%2").arg(ch + 1).arg(ch + 2), 2, 0.0f));
    ASSERT_EQ(requestedChannels(false).size(), kTypeCount);

    // This is 2^31 - 256, or 0x7FFFFF00. Shifted right by 8 it gives the 24-bit maximum 0x7FFFFF,
    // and by 16 the 16-bit maximum 0x7FFF, so one column serves the packed types too.
    constexpr std::int64_t kFull = 2147483392; // 1.0 never overflows a 32-bit sample
    constexpr std::int64_t kHalf = 1073741696;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        std::int32_t int16;
        std::int32_t int24;
        std::int64_t int32;
        // The expected halves differ in rounding: 0.5 x 32767 = 16383.5 goes up to 16384 as int16,
        // while 0.5 x 8388607 = 4194303.5 is cut to 0x3FFFFF as int24.
        float asFloat;
    } cases[] = {
        {1.0f, 32767, 0x7FFFFF, kFull, 1.0f},
        {0.5f, 16384, 0x3FFFFF, kHalf, 0.5f},
        {-1.0f, -32767, -0x7FFFFF, -kFull, -1.0f},
        {1.5f, 32767, 0x7FFFFF, kFull, 1.5f},      // clipped, except as float
        {-1.5f, -32767, -0x7FFFFF, -kFull, -1.5f},
        {nan, 0, 0, 0, 0.0f},                       // NaN goes out as silence
    };
    const int frames = lumo()->bufferSize();
    for (const auto& c : cases) {
        for (ZuTestTone* tone : tones)
            tone->setValue(c.value);
        // A block fills one half of the double buffer. After two, half 0 holds the new value
        // whichever half came first.
        ASSERT_EQ(driver()->pump(2), 2); // both halves
        for (int ch = 0; ch < kTypeCount; ++ch) {
            const TypeCase& t = kTypes[ch];
            SCOPED_TRACE(testing::Message() << "value " << c.value << " type " << t.type);
            std::uint32_t expected = 0;
            switch (t.kind) {
            case Kind::Int16: expected = std::uint32_t(c.int16) & 0xFFFFu; break;
            case Kind::Int24: expected = std::uint32_t(c.int24) & 0xFFFFFFu; break;
            // The shift keeps the sign and rounds down: for 16 bits, -0x7FFFFF00 >> 16 is -32768
            // and not -32767. The unused high bits of the word are copies of the sign.
            case Kind::Int32: expected = std::uint32_t(std::int32_t(c.int32) >> t.shift); break;
            case Kind::Float: expected = floatBits(c.asFloat); break;
            }
            const std::uint8_t* half = driverHalf(false, ch, 0);
            ASSERT_TRUE(half);
            EXPECT_EQ(readWord(half, t.bytes, t.bigEndian), expected);
            // Checks the last frame as well as the first, so a conversion that stops early or
            // steps by the wrong sample size is noticed.
            EXPECT_EQ(readWord(half + (frames - 1) * t.bytes, t.bytes, t.bigEndian), expected);
        }
    }
    // The float buffers stay floats: the conversion writes into the driver.
    for (ZuTestTone* tone : tones)
        tone->setValue(0.25f);
    driver()->pump(1);
    EXPECT_FLOAT_EQ(lumo()->outputChannelBuffer(0)[0], 0.25f);
}

TEST_F(LumoTest, InputsConvertFromEverySampleType)
{
    ZuLumoManualDriver::setNextSetup(setupOfAllTypes());
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    // Switches on the even channels alone; the odd ones have to come along as their partners,
    // which the count below confirms.
    for (int ch = 0; ch < kTypeCount; ch += 2)
        ASSERT_TRUE(lumo()->setInputChannelActive(ch, true));
    ASSERT_EQ(requestedChannels(true).size(), kTypeCount) << "partners join";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int ch = 0; ch < kTypeCount; ++ch) {
        const TypeCase& t = kTypes[ch];
        SCOPED_TRACE(testing::Message() << "type " << t.type);
        // Half scale, minus half scale, the most negative sample, zero.
        std::vector<std::uint32_t> raw;
        std::vector<float> expected = {0.5f, -0.5f, -1.0f, 0.0f};
        switch (t.kind) {
        case Kind::Int16: raw = {0x4000, 0xC000, 0x8000, 0}; break;
        case Kind::Int24: raw = {0x400000, 0xC00000, 0x800000, 0}; break;
        case Kind::Int32: {
            // With a shift of 16, half scale is 1 << 14 = 16384 and the lowest value is
            // 0xFFFF8000, or -32768. With no shift they are 1 << 30 and 0x80000000.
            const std::int32_t half = std::int32_t(1) << (30 - t.shift);
            const std::int32_t lowest = std::int32_t(std::uint32_t(-1) << (31 - t.shift));
            raw = {std::uint32_t(half), std::uint32_t(-half), std::uint32_t(lowest), 0};
            break;
        }
        case Kind::Float:
            // Floats pass unchanged, beyond full scale and NaN too.
            expected = {0.5f, -0.5f, 1.75f, nan};
            for (float f : expected)
                raw.push_back(floatBits(f));
            break;
        }
        // No block is pumped here, so the test does not rely on which half the device reads: both
        // get the same samples.
        for (int half = 0; half < 2; ++half) {
            std::uint8_t* buffer = driverHalf(true, ch, half);
            ASSERT_TRUE(buffer);
            for (size_t i = 0; i < raw.size(); ++i)
                writeWord(buffer + i * size_t(t.bytes), raw[i], t.bytes, t.bigEndian);
        }
        const float* in = lumo()->inputChannelBuffer(ch);
        ASSERT_TRUE(in);
        for (size_t i = 0; i < expected.size(); ++i) {
            // NaN compares unequal to everything, itself included, so a tolerance check could not
            // pass for it.
            if (std::isnan(expected[i]))
                EXPECT_TRUE(std::isnan(in[i]));
            else
                EXPECT_NEAR(in[i], expected[i], 1e-6) << "frame " << i;
        }
    }
}

TEST_F(LumoTest, UnsupportedSampleTypeClosesTheDriver)
{
    ZuLumoStandInDriver::Setup setup = ZuLumoManualDriver::defaults();
    // The sample types are read while the driver opens, so one that the device cannot convert
    // makes selectDriver fail as a whole and leaves no driver index behind.
    setup.outputTypes = {4, 4};
    ZuLumoManualDriver::setNextSetup(setup);
    listDrivers({QStringLiteral("Manual")});
    CountingClient client;
    ZuLumo lumo(&client, nullptr, g_registry);
    EXPECT_FALSE(lumo.selectDriver(0));
    EXPECT_FALSE(lumo.isRunning());
    EXPECT_EQ(lumo.audioDevice(), nullptr);
    EXPECT_EQ(lumo.currentDriverIndex(), -1);
    EXPECT_GE(client.changed, 1) << "the client learns that no driver is open";
}

TEST_F(LumoTest, ChannelCountsAreClampedToTheRecords)
{
    CountingClient client;
    std::unique_ptr<ZuLumo> device = openManual(&client, 300, 300);
    ASSERT_TRUE(device && device->isRunning());
    ZuLumo& lumo = *device;
    EXPECT_EQ(lumo.outputChannelNames().size(), ZuLumo::kMaxChannels);
    EXPECT_EQ(lumo.inputChannelNames().size(), ZuLumo::kMaxChannels);
    // Index 299 lies past the kept channels even though the driver reports 300. The call answers
    // true without switching anything on, so its result alone does not tell whether a channel is
    // active.
    EXPECT_TRUE(lumo.setOutputChannelActive(299, true)) << "outside the records: nothing happens";
    EXPECT_FALSE(lumo.isOutputChannelActive(299));
    EXPECT_EQ(lumo.outputChannelBuffer(300), nullptr);
}

TEST_F(LumoTest, ChannelsRunInStereoPairs)
{
    CountingClient client;
    std::unique_ptr<ZuLumo> device = openManual(&client, 4, 4);
    ASSERT_TRUE(device && device->isRunning());
    ZuLumo& lumo = *device;
    // Reads a channel record as its number of users and whether the device, rather than a user,
    // switched it on.
    const auto state = [](const LumoChannel* r) { return std::make_pair(int(r->useCount), r->autoActivated); };
    using State = std::pair<int, bool>;

    // The device switches outputs 0 and 1 on by itself.
    EXPECT_EQ(requestedChannels(false), QVector<int>({0, 1}));
    EXPECT_EQ(state(ZuLumo::outputChannel(0)), State(1, true));
    // Baseline for the checks below. Each rebuild of the driver's buffers adds one, so the
    // differences show which changes disturb the running driver.
    const int builds = driver()->createBuffersCalls();

    // A user taking output 0 over keeps its count and rebuilds nothing.
    EXPECT_TRUE(lumo.setOutputChannelActive(0, true));
    // The user takes the place of the automatic activation: the count stays at 1 and just the flag
    // changes, so the buffers can stay as they are.
    EXPECT_EQ(state(ZuLumo::outputChannel(0)), State(1, false));
    EXPECT_EQ(driver()->createBuffersCalls(), builds);

    // Leaving it rebuilds, and output 0 comes back as the partner of 1.
    EXPECT_TRUE(lumo.setOutputChannelActive(0, false));
    EXPECT_EQ(driver()->createBuffersCalls(), builds + 1);
    EXPECT_EQ(state(ZuLumo::outputChannel(0)), State(1, true));

    // Input 3 alone brings input 2 along, in one rebuild; inputs come first.
    EXPECT_TRUE(lumo.setInputChannelActive(3, true));
    EXPECT_EQ(driver()->createBuffersCalls(), builds + 2);
    EXPECT_EQ(state(ZuLumo::inputChannel(2)), State(1, true));
    EXPECT_EQ(state(ZuLumo::inputChannel(3)), State(1, false));
    EXPECT_TRUE(lumo.isInputChannelActive(2));
    ASSERT_EQ(driver()->requests().size(), 4);
    EXPECT_EQ(driver()->requests().at(0).isInput, 1);
    EXPECT_EQ(requestedChannels(true), QVector<int>({2, 3}));

    // A second user of a channel in use only counts.
    EXPECT_TRUE(lumo.setInputChannelActive(3, true));
    // Two users now. The first one leaving brings the count back to 1 without a rebuild; the next
    // one leaving brings it to 0.
    EXPECT_EQ(state(ZuLumo::inputChannel(3)), State(2, false));
    EXPECT_TRUE(lumo.setInputChannelActive(3, false));
    EXPECT_EQ(driver()->createBuffersCalls(), builds + 2);
    // The last user leaving rebuilds, and the partner it brought along
    // keeps the pair on.
    EXPECT_TRUE(lumo.setInputChannelActive(3, false));
    EXPECT_EQ(driver()->createBuffersCalls(), builds + 3);
    EXPECT_EQ(state(ZuLumo::inputChannel(3)), State(1, true));
    EXPECT_EQ(requestedChannels(true), QVector<int>({2, 3}));

    // A switch-on the driver cannot take is undone, partner included.
    ZuLumoStandInDriver::Setup failing = driver()->setup();
    failing.createBuffersFails = true;
    // Changes the setup of the open driver, so the next buffer creation fails while the channels
    // already on are known to work.
    driver()->setSetup(failing);
    EXPECT_FALSE(lumo.setInputChannelActive(0, true));
    EXPECT_FALSE(lumo.isInputChannelActive(0));
    EXPECT_FALSE(lumo.isInputChannelActive(1));
    // The pair that was on before the failed request has to survive it.
    EXPECT_TRUE(lumo.isInputChannelActive(2));
    failing.createBuffersFails = false;
    driver()->setSetup(failing);
    // The same request works once the driver accepts it, which shows that the failed attempt left
    // no stale count on inputs 0 and 1.
    EXPECT_TRUE(lumo.setInputChannelActive(0, true));
    EXPECT_EQ(requestedChannels(true), QVector<int>({0, 1, 2, 3}));
}

TEST_F(LumoTest, ChannelNobodyWroteGoesOutSilent)
{
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    // Outputs 0 and 1 are on, but no bus uses them; stale floats in their
    // buffers must not reach the driver.
    for (int ch = 0; ch < 2; ++ch) {
        float* stale = lumo()->outputChannelBuffer(ch);
        ASSERT_TRUE(stale);
        // Two different marks: 0.9 in the device's own buffers would come out if they were
        // converted without clearing, and the 0x7F bytes in the driver's halves would remain if
        // the device wrote nothing.
        std::fill(stale, stale + lumo()->bufferSize(), 0.9f);
        for (int half = 0; half < 2; ++half)
            std::memset(driverHalf(false, ch, half), 0x7F, size_t(lumo()->bufferSize()) * sizeof(float));
    }
    const int ready = driver()->outputReadyCalls();
    ASSERT_EQ(driver()->pump(2), 2);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(driver()->capturePeak(ch), 0.0f) << ch;
    EXPECT_EQ(driver()->outputReadyCalls(), ready + 2) << "told once a block";
}

TEST_F(LumoTest, ResetRequestHoldsCallbacksUntilTheGuiThreadReopens)
{
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    ZuTestTone* tone = feed(QStringLiteral("Stereo"), 2, 0.5f);
    ASSERT_EQ(driver()->pump(1), 1);
    EXPECT_EQ(tone->renders(), 1);
    // Taken after one good block, so that a cycle count which stays the same later means that
    // blocks were held back, not that none had ever run.
    const auto cycle = m_system->processCycle();
    const int created = ZuLumoManualDriver::createdCount();

    EXPECT_EQ(driver()->requestReset(), 1);
    EXPECT_TRUE(lumo()->isResetPending());
    // Marks both halves, so a write by the device during the pending reset would be visible in
    // whichever half it hit.
    for (int half = 0; half < 2; ++half)
        std::memset(driverHalf(false, 0, half), 0x7F, size_t(lumo()->bufferSize()) * sizeof(float));
    driver()->resetCapture();
    // The driver still delivers its three callbacks; it is the device that returns from them
    // without running the graph.
    ASSERT_EQ(driver()->pump(3), 3);
    EXPECT_EQ(m_system->processCycle(), cycle) << "no block ran";
    EXPECT_EQ(tone->renders(), 1);
    EXPECT_EQ(driverHalf(false, 0, 0)[0], 0x7F) << "the driver's buffers are left alone";
    EXPECT_EQ(ZuLumoManualDriver::createdCount(), created) << "nothing happens on the driver's thread";

    // Delivers the queued request on this thread, and it is here that the driver is closed and
    // opened again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(lumo()->isResetPending());
    EXPECT_EQ(ZuLumoManualDriver::createdCount(), created + 1) << "closed and opened again";
    ASSERT_TRUE(m_system->isDriverLoaded());
    ASSERT_EQ(driver()->pump(1), 1);
    EXPECT_GT(m_system->processCycle(), cycle);
}

TEST_F(LumoTest, RateChangeCarriesOutTheResetItCauses)
{
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    driver()->setResetOnRateChange(true);
    const int created = ZuLumoManualDriver::createdCount();
    bool eventRan = false;
    // A marker in the event queue: had the rate change run the event loop to get its reset done,
    // this timer would have fired before the call returned.
    QTimer::singleShot(0, [&eventRan] { eventRan = true; });

    EXPECT_TRUE(m_system->setDriverSampleRate(44100.0));
    EXPECT_FALSE(eventRan) << "the caller's event queue is left alone";
    EXPECT_FALSE(lumo()->isResetPending()) << "the reset is done before the call returns";
    EXPECT_EQ(ZuLumoManualDriver::createdCount(), created + 1);
    EXPECT_TRUE(m_system->isDriverLoaded());
    EXPECT_EQ(m_system->sampleRate(), 44100.0);

    QCoreApplication::processEvents();
    EXPECT_TRUE(eventRan);
    // The driver's request also queued a reset. By now it has been carried out, and a second
    // reopening would raise the count again.
    EXPECT_EQ(ZuLumoManualDriver::createdCount(), created + 1) << "the queued reset finds nothing to do";
    EXPECT_FALSE(m_system->setDriverSampleRate(12345.0)) << "a rate the driver refuses";
    // A refused rate leaves the running one untouched.
    EXPECT_EQ(m_system->sampleRate(), 44100.0);
}

TEST_F(LumoTest, DefaultDriverIsAGenericOneWhateverItsLetterCase)
{
    // The card's driver stands first on purpose: choosing simply by order would create it and
    // raise g_cardCreations.
    listDrivers({QStringLiteral("Card Driver=builtin:card"), QStringLiteral("LUMO4ALL"), QStringLiteral("Other")});
    ASSERT_TRUE(start(QString()));
    EXPECT_TRUE(m_system->isDriverLoaded());
    EXPECT_EQ(m_system->device()->currentDriverName(), QStringLiteral("LUMO4ALL"));
    EXPECT_EQ(m_system->driverName(), QStringLiteral("LUMO4ALL"));
    EXPECT_EQ(g_cardCreations, 0) << "the card's own driver is never tried";
}

TEST_F(LumoTest, DriverChoiceFallsBack)
{
    // Indexes 0 to 3 in this order; 4 is the first one past the end.
    listDrivers({QStringLiteral("First"), QStringLiteral("Refusing=builtin:refusing"),
                 QStringLiteral("Unmakeable=builtin:nothing"), QStringLiteral("Second")});
    // Saved name unknown and no generic driver: the first that opens.
    ASSERT_TRUE(start(QStringLiteral("Gone")));
    EXPECT_EQ(lumo()->currentDriverName(), QStringLiteral("First"));

    // A driver that cannot be used leaves the previous one running.
    for (int refused : {1, 2}) {
        // Covers both ways to fail, a driver that is created but will not start and one that
        // cannot be created. After either, the earlier driver must be running and still be the
        // name the system reports.
        SCOPED_TRACE(refused);
        EXPECT_FALSE(lumo()->selectDriver(refused));
        EXPECT_TRUE(lumo()->isRunning());
        EXPECT_EQ(lumo()->currentDriverName(), QStringLiteral("First"));
        EXPECT_EQ(m_system->driverName(), QStringLiteral("First"));
    }
    EXPECT_TRUE(lumo()->selectDriver(3));
    EXPECT_EQ(lumo()->currentDriverName(), QStringLiteral("Second"));
    EXPECT_EQ(m_system->driverName(), QStringLiteral("Second"));
    EXPECT_TRUE(lumo()->selectDriver(3)) << "the current driver again";
    EXPECT_FALSE(lumo()->selectDriver(4)) << "no such entry";

    // Nothing else opens either: openAnyDriver ends with no driver.
    close();
    listDrivers({QStringLiteral("Refusing=builtin:refusing"), QStringLiteral("Unmakeable=builtin:nothing")});
    ASSERT_TRUE(start(QStringLiteral("Refusing")));
    EXPECT_FALSE(m_system->isDriverLoaded());
    EXPECT_EQ(m_system->driverName(), QString());
}

TEST_F(LumoTest, OpeningWhileSuspendedStaysMuted)
{
    listDrivers({QStringLiteral("Manual")});
    // Loads the driver but leaves out the resume, so that opening and unmuting can be observed
    // separately.
    ASSERT_TRUE(start(QStringLiteral("Manual"), false));
    EXPECT_TRUE(m_system->isDriverLoaded());
    EXPECT_TRUE(lumo()->isMuted()) << "the audio system is still suspended";
    const auto cycle = m_system->processCycle();
    driver()->pump(1);
    // The driver runs and calls back, yet the muted device does not advance the graph. After
    // resume the same pump gives exactly one cycle.
    EXPECT_EQ(m_system->processCycle(), cycle);
    m_system->resume();
    EXPECT_FALSE(lumo()->isMuted());
    driver()->pump(1);
    EXPECT_EQ(m_system->processCycle(), cycle + 1);
}

// Each settle pause with the manual driver's calls made before it.
QStringList g_pauses;

// A plain function, as the hook takes no captures, so the entries go to a global list. Each one
// notes how far the driver had got at that moment, which makes the order of the calls visible, not
// just the length of the pauses.
void recordPause(unsigned long ms)
{
    const ZuLumoManualDriver* manual = ZuLumoManualDriver::current();
    g_pauses << (manual ? QStringLiteral("%1 ms after %2 buffer creations, %3 starts%4")
                              .arg(ms)
                              .arg(manual->createBuffersCalls())
                              .arg(manual->startCalls())
                              .arg(manual->stopCalls() > 0 ? QStringLiteral(", stopped") : QString())
                        : QStringLiteral("%1 ms without a driver").arg(ms));
}

// The driver gets its pause before and after the buffer creation and its
// start, after its stop and after its shut-down.
TEST_F(LumoTest, DriverChangesTakeTheirSettlePauses)
{
    struct PauseWatch
    {
        // Installed before the driver opens and removed by the destructor, so the hook does not
        // stay behind when an assertion leaves the test early.
        PauseWatch()
        {
            g_pauses.clear();
            ZuLumo::setSettlePause(&recordPause);
        }
        ~PauseWatch() { ZuLumo::setSettlePause(nullptr); }
    } watch;
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    // The second and third entries look alike because nothing is counted between them: one follows
    // the buffer creation, the other comes just before the start.
    EXPECT_EQ(g_pauses, QStringList({
                            QStringLiteral("50 ms after 0 buffer creations, 0 starts"),
                            QStringLiteral("50 ms after 1 buffer creations, 0 starts"),
                            QStringLiteral("50 ms after 1 buffer creations, 0 starts"),
                            QStringLiteral("50 ms after 1 buffer creations, 1 starts"),
                        }));
    g_pauses.clear();
    close();
    EXPECT_EQ(g_pauses, QStringList({
                            QStringLiteral("50 ms after 1 buffer creations, 1 starts, stopped"),
                            QStringLiteral("50 ms without a driver"),
                        }));
}

TEST_F(LumoTest, DriverTimeStampsFallBackToTheOwnClock)
{
    listDrivers({QStringLiteral("Manual")});
    ASSERT_TRUE(start(QStringLiteral("Manual")) && m_system->isDriverLoaded());
    const int block = lumo()->bufferSize();
    LumoTime time = {};
    // Plays the driver's part by calling the callback directly, with exactly the time and position
    // the test wants.
    const auto tick = [&](std::uint64_t ns, std::uint64_t frames) {
        time.systemTime = lumoWide(ns);
        time.samplePosition = lumoWide(frames);
        ZuLumo::lumoBufferSwitchTimeInfo(&time, 0, 1);
    };
    tick(1000, 512);
    EXPECT_EQ(lumo()->systemTime(), 1000.0);
    EXPECT_EQ(lumo()->samplePosition(), 512.0);
    // Stamps that do not move on give way to the own clock and to one block
    // more than the last position.
    tick(1000, 512);
    EXPECT_GT(lumo()->systemTime(), 1000.0);
    EXPECT_EQ(lumo()->samplePosition(), 512.0 + block);
    for (int i = 0; i < 10; ++i)
        tick(0, 0);
    // Past ten fallbacks the driver's values are ignored, even good ones.
    const double own = lumo()->systemTime();
    // Plausible values, far ahead of the own clock, that would be accepted had the limit not been
    // passed.
    tick(std::uint64_t(own) + 1000000000000ull, 1u << 30);
    EXPECT_NE(lumo()->systemTime(), own + 1e12);
    // Twelve ticks since the good one each added a block: the repeated stamp, ten zeros and this
    // one. With 256 frames that is 512 + 3072 = 3584.
    EXPECT_EQ(lumo()->samplePosition(), 512.0 + 12.0 * block);
    // Until the driver starts again.
    lumo()->stopDriver();
    lumo()->startDriver();
    // This time lies well before the last own-clock value, so the restart must forget the previous
    // stamps as well as the number of fallbacks.
    tick(5000, 4096);
    EXPECT_EQ(lumo()->systemTime(), 5000.0);
    EXPECT_EQ(lumo()->samplePosition(), 4096.0);

    // A driver that cannot tell its position: one block further each time.
    ZuLumoStandInDriver::Setup setup = driver()->setup();
    setup.positionFails = true;
    driver()->setSetup(setup);
    // This callback brings no time stamp, so the device has to ask the driver for its position.
    // With that failing, two blocks of 256 take it from 4096 to 4608.
    ZuLumo::lumoBufferSwitch(0, 1);
    ZuLumo::lumoBufferSwitch(1, 1);
    EXPECT_EQ(lumo()->samplePosition(), 4096.0 + 2 * block);
}

TEST_F(LumoTest, MessagesOfTheDriver)
{
    listDrivers({QStringLiteral("Manual")});
    CountingClient client;
    // No driver is opened: the static callbacks have to reach this device as soon as it exists.
    ZuLumo lumo(&client, nullptr, g_registry);
    const struct
    {
        std::int32_t selector;
        std::int32_t value;
        std::int32_t answer;
    } cases[] = {
        {kLumoSelectorSupported, kLumoEngineVersion, 1}, {kLumoSelectorSupported, kLumoResetRequest, 1},
        {kLumoSelectorSupported, kLumoSupportsTimeCode, 1}, {kLumoSelectorSupported, kLumoSupportsTimeInfo, 0},
        {kLumoSelectorSupported, 99, 0}, {kLumoEngineVersion, 0, 2},
        {kLumoSupportsTimeInfo, 0, 1}, {kLumoSupportsTimeCode, 0, 1},
        {4, 0, 0}, {99, 0, 0},
    };
    // Unknown selectors get 0, the answer that tells the driver a message was not handled.
    for (const auto& c : cases)
        EXPECT_EQ(ZuLumo::lumoMessage(c.selector, c.value, nullptr, nullptr), c.answer) << c.selector << "/" << c.value;
    ZuLumo::lumoSampleRateChanged(96000.0);
    // The callback takes over the driver's new rate without an open driver to ask.
    EXPECT_EQ(lumo.sampleRate(), 96000.0);
}

TEST_F(LumoTest, DriverQueriesWithAndWithoutADriver)
{
    listDrivers({QStringLiteral("Manual")});
    CountingClient client;
    ZuLumo lumo(&client, nullptr, g_registry);
    EXPECT_TRUE(lumo.hasInstalledDrivers());
    EXPECT_TRUE(lumo.isMuted()) << "nothing runs before a driver opens";
    EXPECT_EQ(lumo.driverNames(), QStringList{QStringLiteral("Manual")});
    EXPECT_EQ(lumo.currentDriverName(), QString());
    // Without a driver the queries answer with zero, an empty list or null instead of failing, so
    // callers need no check of their own first.
    EXPECT_EQ(lumo.updateSampleRates(), 0);
    EXPECT_EQ(lumo.clockSourceCount(), 0);
    EXPECT_TRUE(lumo.clockSourceNames().isEmpty());
    EXPECT_EQ(lumo.outputLatency(), 0);
    EXPECT_FALSE(lumo.setSampleRate(44100.0));
    EXPECT_EQ(lumo.inputChannelBuffer(0), nullptr);

    // From here on the answers come from the manual driver's defaults, which other tests also
    // build on, such as the block of 256 frames at 48 kHz.
    ASSERT_TRUE(lumo.selectDriver(0));
    EXPECT_FALSE(lumo.isMuted());
    EXPECT_EQ(client.changed, 1);
    EXPECT_EQ(lumo.bufferSize(), 256);
    EXPECT_EQ(lumo.sampleRate(), 48000.0);
    EXPECT_EQ(lumo.sampleRateNames(),
              QStringList({"44100", "48000", "88200", "96000", "176400", "192000"}));
    EXPECT_EQ(lumo.currentSampleRateIndex(), 1);
    EXPECT_EQ(lumo.clockSourceNames(), QStringList{QStringLiteral("Internal")});
    EXPECT_EQ(lumo.clockSourceCount(), 1);
    EXPECT_TRUE(lumo.selectClockSource(0));
    // There is a single clock source, so index 1 is out of range, and the refused choice must
    // leave source 0 current.
    EXPECT_FALSE(lumo.selectClockSource(1));
    EXPECT_EQ(lumo.currentClockSourceIndex(), 0);
    EXPECT_EQ(lumo.inputLatency(), 256);
    EXPECT_EQ(lumo.outputLatency(), 256);
    EXPECT_TRUE(lumo.hasControlPanel());
    EXPECT_FALSE(lumo.showControlPanel());
    EXPECT_EQ(lumo.outputChannelNames(), QStringList({"Output 1", "Output 2"}));
    ASSERT_TRUE(lumo.audioDevice());
    EXPECT_EQ(lumo.audioDevice()->outputBusNames(), QStringList({"Stereo", "Output 1", "Output 2"}));

    lumo.closeDriver();
    EXPECT_FALSE(lumo.isRunning());
    EXPECT_EQ(lumo.audioDevice(), nullptr);
    // Opening the first driver gives no notice of a coming change, as there is nothing to close;
    // the one counted here belongs to closeDriver.
    EXPECT_EQ(client.aboutToChange, 1);
    EXPECT_EQ(lumo.currentDriverIndex(), -1);
}

TEST_F(LumoTest, SoftwareDriverRunsTheGraphInRealTime)
{
    // The program's own registry and a saved choice, as on a machine
    // without a sound card.
    ASSERT_TRUE(start(QString::fromLatin1(ZuLumoSoftwareDriver::kDriverName), false));
    ASSERT_TRUE(m_system->isDriverLoaded());
    EXPECT_EQ(m_system->driverName(), QString::fromLatin1(ZuLumoSoftwareDriver::kDriverName));
    feed(QStringLiteral("Stereo"), 2, 0.5f);
    auto* software = static_cast<ZuLumoStandInDriver*>(currentLumoDriver());
    ASSERT_TRUE(software);
    // Paced by the driver's clock: n cycles take at least n block times,
    // less the few blocks a late thread runs back to back. Only this bound
    // holds however busy the machine is.
    constexpr int kCycles = 30;
    constexpr int kBurstBlocks = 6;
    // Length of one block in nanoseconds. Blocks of 512 frames at 48 kHz, for example, last about
    // 10.67 ms, and the lower bound of 30 - 6 = 24 blocks would then be 256 ms.
    const qint64 blockNs = qint64(double(m_system->blockSize()) / m_system->sampleRate() * 1e9);
    const auto cycle = m_system->processCycle();
    QElapsedTimer clock;
    // Started before resume, so the measured time cannot be shorter than the time the counted
    // cycles took.
    clock.start();
    m_system->resume();
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return m_system->processCycle() - cycle >= kCycles; }));
    const qint64 elapsedNs = clock.nsecsElapsed();
    // Read while the graph still plays: once suspended, the driver goes on
    // capturing silent blocks.
    const QVector<float> tail = software->capturedSamples(0, 16);
    m_system->suspend();
    EXPECT_GE(elapsedNs, (kCycles - kBurstBlocks) * blockNs);
    EXPECT_NEAR(software->capturePeak(0), 0.5f, 1e-6);
    EXPECT_NEAR(software->capturePeak(1), 0.5f, 1e-6);
    ASSERT_EQ(tail.size(), 16);
    // The end of the captured samples must be the tone itself, which shows that the graph was
    // still playing; the peaks alone would be satisfied by one earlier block.
    EXPECT_FLOAT_EQ(tail.last(), 0.5f);
    m_system->resume();
}

} // namespace
