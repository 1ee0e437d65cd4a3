// The program's own low-latency drivers, the driver interface's layout, the
// class ids and the class factory that creates drivers by class id.
#include "platform/ilumodriver.h"
#include "platform/zuclassfactory.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zulumosoftwaredriver.h"
#include "platform/zuregistrykey.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

// Slot number of a virtual member under the Itanium C++ ABI, where a pointer
// to a virtual member holds 1 + its byte offset in the table.
template <typename M>
long slotOf(M member)
{
    // The copy below takes only the first of the two words of the member pointer. The assertion
    // stops the build on an ABI where that layout does not hold.
    static_assert(sizeof(M) == 2 * sizeof(long), "Itanium member pointer");
    long raw = 0;
    std::memcpy(&raw, &member, sizeof(raw));
    // For slot 3 with 8-byte pointers the byte offset is 24 and raw is 25, so (25 - 1) / 8 gives 3
    // again.
    return (raw - 1) / long(sizeof(void*));
}

TEST(LumoDriverInterface, SlotsKeepTheirOrder)
{
    // Virtual calls go by position in the table, so a method inserted or moved in ILumoDriver
    // shifts the ones after it. The sampled slots are spread from 0 to 23 so that such a shift
    // shows up in at least the last entry.
    const struct
    {
        long slot;
        long expected;
    } cases[] = {
        {slotOf(&ILumoDriver::queryInterface), 0}, {slotOf(&ILumoDriver::release), 2},
        {slotOf(&ILumoDriver::initialise), 3},     {slotOf(&ILumoDriver::errorText), 6},
        {slotOf(&ILumoDriver::start), 7},          {slotOf(&ILumoDriver::bufferSizes), 11},
        {slotOf(&ILumoDriver::setRate), 14},       {slotOf(&ILumoDriver::samplePosition), 17},
        {slotOf(&ILumoDriver::createBuffers), 19}, {slotOf(&ILumoDriver::controlPanel), 21},
        {slotOf(&ILumoDriver::outputReady), 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected);
}

TEST(ZuClassId, ParsesOnlyTheRegistryForm)
{
    // The accepted form needs both braces, the hyphens in place, full-length groups and hex digits
    // of either case. Each refused text breaks one of these rules, apart from the empty one.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"{6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A20}", true},
        {"{6f2a4c1e-9b3d-4e57-a812-3c5d7e9f1a20}", true},
        {"6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A20", false},
        {"{6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A2}", false},
        {"{6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A2G}", false},
        {"{6F2A4C1E+9B3D-4E57-A812-3C5D7E9F1A20}", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ZuClassId id;
        EXPECT_EQ(ZuClassId::fromString(QLatin1String(c.text), &id), c.valid) << c.text;
        // A parsed id prints back in upper case with its braces, whatever case it came in. A
        // refused text must leave the id null.
        if (c.valid)
            EXPECT_EQ(id.toString(), QString::fromLatin1(c.text).toUpper());
        else
            EXPECT_TRUE(id.isNull());
    }
    ZuClassId id;
    ZuClassId::fromString(QStringLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}"), &id);
    // The first three groups are stored with their lowest byte first, so 01020304 becomes 4, 3, 2,
    // 1 and 0506 becomes 6, 5. The last eight bytes keep the order of the text.
    const std::uint8_t expected[16] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(std::memcmp(id.bytes, expected, 16), 0);
}

TEST(LumoSampleTypes, EncodeAndDecodeEveryType)
{
    // Full scale is the largest positive code: 0.5 * 32767 rounds to 0x4000, and -1.0 gives
    // -32767, which is 0x8001 and not 0x8000. The types that hold fewer bits in 32 keep the value
    // in the low bits, so 0.5 in 18 bits is 0x00010000.
    const struct
    {
        std::int32_t type;
        float value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {kLumoInt16LE, 0.5f, {0x00, 0x40}},
        {kLumoInt16BE, 0.5f, {0x40, 0x00}},
        {kLumoInt16LE, -1.0f, {0x01, 0x80}},
        {kLumoInt24LE, 0.5f, {0x00, 0x00, 0x40}},
        {kLumoInt24BE, -0.5f, {0xC0, 0x00, 0x00}},
        {kLumoInt32LE, 0.5f, {0x00, 0x00, 0x00, 0x40}},
        {kLumoFloat32LE, 0.5f, {0x00, 0x00, 0x00, 0x3F}},
        {kLumoFloat32BE, 0.5f, {0x3F, 0x00, 0x00, 0x00}},
        {kLumoInt32In16LE, 0.5f, {0x00, 0x40, 0x00, 0x00}},
        {kLumoInt32In18BE, 0.5f, {0x00, 0x01, 0x00, 0x00}},
        {kLumoInt32In20LE, 0.5f, {0x00, 0x00, 0x04, 0x00}},
        {kLumoInt32In24LE, 2.0f, {0xFF, 0xFF, 0x7F, 0x00}}, // clamped
        {4, 0.5f, {0, 0, 0, 0}},                            // unsupported: silence
    };
    for (const auto& c : cases) {
        // The filler makes a byte that the encoder leaves unwritten show up in the comparison,
        // which matters most for the unsupported type, where zeros are expected.
        std::uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        ZuLumoStandInDriver::encodeSamples(c.type, &c.value, out, 1);
        ASSERT_EQ(ZuLumoStandInDriver::bytesPerSample(c.type), int(c.bytes.size())) << c.type;
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + c.bytes.size()), c.bytes) << "type " << c.type;
        // 9.0 lies outside the sample range, so it cannot pass for a decoded value if the decoder
        // writes nothing.
        float back = 9.0f;
        ZuLumoStandInDriver::decodeSamples(c.type, out, &back, 1);
        // Decoding returns the clamped value, so 2.0 comes back as 1.0, and an unsupported type
        // decodes to silence. The tolerance below covers a 16-bit step, which is about 3e-5.
        const float expected = ZuLumoStandInDriver::isSupportedType(c.type) ? std::max(-1.0f, std::min(1.0f, c.value)) : 0.0f;
        EXPECT_NEAR(back, expected, 1e-4) << "type " << c.type;
    }
}

// Writes the text to registry.ini in the given directory and returns its path. The file is flushed
// and closed when f goes out of scope, so a caller can read it at once. A second call with the
// same directory replaces the earlier text.
QString writeRegistry(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// The parse result is dropped here, so a malformed text yields a null id rather than a failed
// check at this point.
ZuClassId classId(const char* text)
{
    ZuClassId id;
    ZuClassId::fromString(QLatin1String(text), &id);
    return id;
}

// Stands for a server that is found but cannot make its object. The unusual code lets the test see
// that the factory hands the creator's own result to the caller unchanged.
std::int32_t failingCreator(const ZuClassId&, const ZuClassId&, void** object)
{
    *object = nullptr;
    return -42;
}

TEST(ZuClassFactory, CreatesBuiltInAndRefusesUnknownServers)
{
    // Four classes are registered, each with another kind of server: a built-in that works, a path
    // that does not exist, a file that exists but is no library, and a built-in whose creator
    // fails. A fifth id has no entry at all.
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("plain.txt"));
    QFile f(notALibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    ZuClassFactory::registerServer(QStringLiteral("builtin:failing"), &failingCreator);
    const QByteArray text = QByteArray("[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32]\n"
                                       "@=builtin:manual\n"
                                       "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000002}\\InprocServer32]\n"
                                       "@=/nonexistent/driver.so\n"
                                       "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000003}\\InprocServer32]\n"
                                       "@=")
                              + notALibrary.toUtf8()
                              + "\n[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000004}\\InprocServer32]\n"
                                "@=builtin:failing\n";
    const auto registry = std::make_shared<const ZuRegistry>(QStringList{writeRegistry(dir, text)});
    // A missing server file counts as an unregistered class, just like an id without an entry.
    // Only a file that exists and cannot be loaded gives kServerNotLoadable.
    const struct
    {
        const char* id;
        std::int32_t result;
    } cases[] = {
        {"{00000000-0000-0000-0000-000000000001}", ZuClassFactory::kOk},
        {"{00000000-0000-0000-0000-000000000002}", ZuClassFactory::kClassNotRegistered},
        {"{00000000-0000-0000-0000-000000000003}", ZuClassFactory::kServerNotLoadable},
        {"{00000000-0000-0000-0000-000000000004}", -42},
        {"{00000000-0000-0000-0000-000000000009}", ZuClassFactory::kClassNotRegistered},
    };
    for (const auto& c : cases) {
        // Starts as a non-null dummy, so the check below proves that a failed creation clears the
        // caller's pointer. Without that clearing, the release would go through an invalid
        // address.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(ZuClassFactory::createInstance(classId(c.id), classId(c.id), &object, registry), c.result) << c.id;
        EXPECT_EQ(object != nullptr, c.result == ZuClassFactory::kOk) << c.id;
        // The created object belongs to the caller, who gives it up with release and not with
        // delete.
        if (object)
            static_cast<ILumoDriver*>(object)->release();
    }
    // The interface id must name the class.
    void* object = nullptr;
    EXPECT_NE(ZuClassFactory::createInstance(classId("{00000000-0000-0000-0000-000000000001}"),
                                             classId("{00000000-0000-0000-0000-000000000002}"), &object, registry),
              ZuClassFactory::kOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(ZuClassFactory::serverExists(QStringLiteral("builtin:software")));
    // serverExists asks only whether the server is there: the text file passes, although creating
    // from it fails above.
    EXPECT_TRUE(ZuClassFactory::serverExists(notALibrary));
    EXPECT_FALSE(ZuClassFactory::serverExists(QStringLiteral("builtin:none")));
    EXPECT_FALSE(ZuClassFactory::serverExists(QString()));
    // Servers are registered for the whole process, so the entry is taken out again to keep it
    // from later tests.
    ZuClassFactory::unregisterServer(QStringLiteral("builtin:failing"));
}

// What the program's callbacks saw.
struct CallbackLog
{
    // Blocks announced by the plain callback are counted here and those announced with a time
    // record in timeSwitches, so a test can tell which of the two the driver chose.
    int switches = 0;
    int timeSwitches = 0;
    int halves[2] = {};
    std::uint64_t lastPosition = 0;
    double lastTime = 0.0;
    double announcedRate = 0.0;
    // The answer onMessage gives when the driver asks for time record support. It must be set
    // before the buffers are created, as the driver may ask from then on.
    bool timeInfo = true;
    // Output buffers by half, and input buffers, for a copy-through.
    LumoBufferInfo* requests = nullptr;
    // Number of entries behind requests. The array belongs to the test, and the callbacks read it
    // on every block, so it has to outlive the running driver.
    int count = 0;
    // Frames in a half buffer. It must equal the size given to createBuffers, because copyThrough
    // reads and writes that many samples.
    int frames = 0;
    // The sample type used for both decoding and encoding in copyThrough, so it has to match the
    // driver's type on all its channels.
    std::int32_t type = kLumoFloat32LE;
    float gain = 1.0f;
};
// The switch callbacks get no pointer to user data, so the test and the callbacks share this one
// log. Each test resets it before it creates a driver.
CallbackLog g_log;

void copyThrough(int half)
{
    // Input i to output i, through floats.
    std::vector<float> samples(size_t(g_log.frames));
    // Walks the inputs and looks up the outputs by channel number, not by place in the array, so
    // the requests may come in any order. An input without a matching output is decoded and
    // dropped.
    for (int i = 0; i < g_log.count; ++i) {
        if (!g_log.requests[i].isInput)
            continue;
        // The half index picks the same side of the double buffer for reading and writing, so a
        // block's input reaches the output of that same block.
        ZuLumoStandInDriver::decodeSamples(g_log.type, g_log.requests[i].buffers[half], samples.data(), g_log.frames);
        for (float& s : samples)
            s *= g_log.gain;
        for (int o = 0; o < g_log.count; ++o) {
            if (!g_log.requests[o].isInput && g_log.requests[o].channel == g_log.requests[i].channel)
                ZuLumoStandInDriver::encodeSamples(g_log.type, samples.data(), g_log.requests[o].buffers[half],
                                                   g_log.frames);
        }
    }
}

void onSwitch(std::int32_t half, std::int32_t)
{
    ++g_log.switches;
    // The mask keeps the index inside the two counters whatever value arrives. copyThrough gets
    // the value as it came.
    ++g_log.halves[half & 1];
    copyThrough(half);
}

void onRate(double rate)
{
    g_log.announcedRate = rate;
}

// Answers 1 for yes and 0 for anything it does not know. The reset request is only acknowledged,
// and that 1 is what requestReset hands back in the test further down.
std::int32_t onMessage(std::int32_t selector, std::int32_t, void*, double*)
{
    if (selector == kLumoSupportsTimeInfo)
        return g_log.timeInfo ? 1 : 0;
    return selector == kLumoResetRequest ? 1 : 0;
}

LumoTime* onTimeSwitch(LumoTime* time, std::int32_t half, std::int32_t)
{
    ++g_log.timeSwitches;
    ++g_log.halves[half & 1];
    // The position is that of the block's first frame, so after four blocks of 256 frames the last
    // one seen is 768.
    g_log.lastPosition = std::uint64_t(lumoWideValue(time->samplePosition));
    g_log.lastTime = lumoWideValue(time->systemTime);
    copyThrough(half);
    return time;
}

// The entries are matched by place, so their order must follow the members of LumoCallbacks. The
// driver gets the address of this object, which therefore lasts as long as the program.
const LumoCallbacks kCallbacks = {&onSwitch, &onRate, &onMessage, &onTimeSwitch};

// A driver made through the class factory from a registry naming the server.
ILumoDriver* makeDriver(const QTemporaryDir& dir, const char* server)
{
    // The registry holds a single class whose server is the given name, so the factory has only
    // that one to choose. The caller owns the result and must release it.
    const QByteArray text = QByteArray("[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-0000000000AA}\\InprocServer32]\n@=")
                            + server + "\n";
    const auto registry = std::make_shared<const ZuRegistry>(QStringList{writeRegistry(dir, text)});
    void* object = nullptr;
    // The same id is passed as class and as interface, since the factory refuses a pair that
    // differs.
    const ZuClassId id = classId("{00000000-0000-0000-0000-0000000000AA}");
    EXPECT_EQ(ZuClassFactory::createInstance(id, id, &object, registry), ZuClassFactory::kOk);
    return static_cast<ILumoDriver*>(object);
}

class ManualDriver : public ::testing::Test
{
protected:
    // The next setup is static and outlives a test, so it is put back to the defaults both before
    // and after each one. Otherwise an injected failure would carry over to the next driver made.
    void SetUp() override
    {
        g_log = CallbackLog();
        ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
    }
    void TearDown() override { ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults()); }

    // Initialises the driver and creates buffers for all its channels.
    std::int32_t createAll(ILumoDriver* d, std::vector<LumoBufferInfo>* requests)
    {
        // The counts come from the driver, so initialise must have succeeded before this helper
        // runs. Inputs are requested first, then outputs, each numbered from 0.
        std::int32_t ins = 0, outs = 0;
        d->channelCounts(&ins, &outs);
        for (int i = 0; i < ins; ++i)
            requests->push_back(LumoBufferInfo{1, i, {nullptr, nullptr}});
        for (int o = 0; o < outs; ++o)
            requests->push_back(LumoBufferInfo{0, o, {nullptr, nullptr}});
        std::int32_t mn, mx, pref, gran;
        d->bufferSizes(&mn, &mx, &pref, &gran);
        // The address is taken only after the last push_back, because a growing vector moves its
        // elements and would leave the log pointing at freed memory.
        g_log.requests = requests->data();
        g_log.count = int(requests->size());
        // The preferred size goes both into the log and into createBuffers, which keeps
        // copyThrough inside the buffers.
        g_log.frames = pref;
        return d->createBuffers(requests->data(), std::int32_t(requests->size()), pref, &kCallbacks);
    }

    QTemporaryDir m_dir;
};

TEST_F(ManualDriver, PumpedBlocksAlternateHalvesAndCarryTheTimeRecord)
{
    // Runs the whole sequence once for each answer to the time record question, with a new driver
    // and a cleared log, so both switch callbacks are covered.
    for (bool timeInfo : {true, false}) {
        g_log = CallbackLog();
        g_log.timeInfo = timeInfo;
        ILumoDriver* d = makeDriver(m_dir, "builtin:manual");
        ASSERT_TRUE(d);
        // The class factory returns only the interface. current() gives the concrete driver that
        // was just made, through which the test pumps blocks and reads the captures.
        auto* manual = ZuLumoManualDriver::current();
        ASSERT_EQ(static_cast<ILumoDriver*>(manual), d);
        ASSERT_NE(d->initialise(nullptr), 0);
        std::vector<LumoBufferInfo> requests;
        ASSERT_EQ(createAll(d, &requests), kLumoOk);
        // pump returns the number of blocks it ran, and it runs them only between start and stop.
        EXPECT_EQ(manual->pump(3), 0) << "no blocks before start";
        ASSERT_EQ(d->start(), kLumoOk);
        // The tone enters at the inputs, and copyThrough carries it to the outputs. The capture
        // checks below therefore cover the way through the program and not the generator alone.
        manual->setInputTone(1000.0, 0.5f);
        EXPECT_EQ(manual->pump(4), 4);
        EXPECT_EQ(g_log.halves[0], 2);
        EXPECT_EQ(g_log.halves[1], 2);
        EXPECT_EQ(timeInfo ? g_log.timeSwitches : g_log.switches, 4);
        if (timeInfo) {
            // The fourth block starts after three full ones, at frame 768. The driver's own
            // position, asked afterwards, already stands at 1024.
            EXPECT_EQ(g_log.lastPosition, 3u * 256u);
            EXPECT_GT(g_log.lastTime, 0.0);
        }
        LumoWide pos, stamp;
        EXPECT_EQ(d->samplePosition(&pos, &stamp), kLumoOk);
        EXPECT_EQ(lumoWideValue(pos), 4.0 * 256.0);
        EXPECT_NEAR(manual->capturePeak(0), 0.5f, 1e-3);
        // The RMS of a sine is its peak over the square root of two, here about 0.354. The wider
        // tolerance allows for a capture that does not end on a whole period.
        EXPECT_NEAR(manual->captureRms(1), 0.5f / std::sqrt(2.0f), 2e-2);
        EXPECT_EQ(manual->capturedFrames(0), 4 * 256);
        // None of the callbacks in this file calls outputReady, so the count must stay at 0.
        EXPECT_EQ(manual->outputReadyCalls(), 0);
        EXPECT_EQ(d->stop(), kLumoOk);
        d->release();
        // Release ends the driver's life and also clears the static pointer, so manual must not be
        // used from here on.
        EXPECT_EQ(ZuLumoManualDriver::current(), nullptr);
    }
}

TEST_F(ManualDriver, InputSamplesReachTheProgramInTheDriversSampleType)
{
    const std::int32_t types[] = {kLumoInt16LE, kLumoInt24BE, kLumoInt32In20LE, kLumoFloat32BE};
    for (std::int32_t type : types) {
        auto setup = ZuLumoManualDriver::defaults();
        setup.sampleType = type;
        // The setup is taken up by the next driver made, so it has to be set before makeDriver.
        ZuLumoManualDriver::setNextSetup(setup);
        g_log = CallbackLog();
        g_log.type = type;
        // With half the gain the output differs from the input: 0.5 comes out as 0.25 and -0.25 as
        // -0.125. A driver that looped its input straight to the output would fail here.
        g_log.gain = 0.5f;
        ILumoDriver* d = makeDriver(m_dir, "builtin:manual");
        ASSERT_NE(d->initialise(nullptr), 0);
        std::vector<LumoBufferInfo> requests;
        ASSERT_EQ(createAll(d, &requests), kLumoOk);
        LumoChannelInfo info{};
        // Channels count from 0 while their names count from 1, so channel 1 is called "Input 2".
        info.channel = 1;
        info.isInput = 1;
        ASSERT_EQ(d->channelInformation(&info), kLumoOk);
        EXPECT_EQ(info.sampleType, type);
        EXPECT_STREQ(info.name, "Input 2");
        d->start();
        ZuLumoManualDriver::current()->setInputSamples(0, {0.5f, -0.25f});
        ZuLumoManualDriver::current()->pump(1);
        const QVector<float> out = ZuLumoManualDriver::current()->capturedSamples(0, 256);
        ASSERT_EQ(out.size(), 256);
        EXPECT_NEAR(out.at(0), 0.25f, 1e-4) << type;
        EXPECT_NEAR(out.at(1), -0.125f, 1e-4) << type;
        // Only two samples were given and the rest of the block is silence. Zero survives each of
        // these types exactly, so no tolerance is needed.
        EXPECT_EQ(out.at(2), 0.0f);
        d->release();
    }
}

TEST_F(ManualDriver, InjectedFailures)
{
    // Initialise refused with a reason.
    auto setup = ZuLumoManualDriver::defaults();
    setup.initialiseFails = true;
    setup.initialiseError = "Device unplugged";
    ZuLumoManualDriver::setNextSetup(setup);
    ILumoDriver* d = makeDriver(m_dir, "builtin:manual");
    EXPECT_EQ(d->initialise(nullptr), 0);
    char text[kLumoErrorTextSize];
    d->errorText(text);
    EXPECT_STREQ(text, "Device unplugged");
    std::int32_t a = -1, b = -1;
    // After a refused initialise the driver can still give its reason, but it reports no channels.
    EXPECT_NE(d->channelCounts(&a, &b), kLumoOk);
    d->release();

    // Buffer creation refused: no pointers handed out, nothing starts.
    setup = ZuLumoManualDriver::defaults();
    setup.createBuffersFails = true;
    ZuLumoManualDriver::setNextSetup(setup);
    d = makeDriver(m_dir, "builtin:manual");
    ASSERT_NE(d->initialise(nullptr), 0);
    std::vector<LumoBufferInfo> requests;
    EXPECT_NE(createAll(d, &requests), kLumoOk);
    for (const auto& r : requests)
        EXPECT_EQ(r.buffers[0], nullptr);
    // start depends on created buffers and has to fail without them, although initialise itself
    // went well.
    EXPECT_NE(d->start(), kLumoOk);
    d->release();

    // An unsupported sample type on one channel, and no output-ready support.
    setup = ZuLumoManualDriver::defaults();
    // One type per output channel. The second is the code that the sample type test treats as
    // unsupported, and the driver must report it as it is, leaving the program to deal with it.
    setup.outputTypes = {kLumoFloat32LE, 4};
    setup.outputReadySupported = false;
    ZuLumoManualDriver::setNextSetup(setup);
    d = makeDriver(m_dir, "builtin:manual");
    ASSERT_NE(d->initialise(nullptr), 0);
    // Zeroed, so isInput is 0 and the question is about output 1.
    LumoChannelInfo info{};
    info.channel = 1;
    ASSERT_EQ(d->channelInformation(&info), kLumoOk);
    EXPECT_EQ(info.sampleType, 4);
    EXPECT_NE(d->outputReady(), kLumoOk);
    // Two output types were set up, so the valid output channels are 0 and 1, and 2 is the first
    // one past the end.
    info.channel = 2;
    EXPECT_NE(d->channelInformation(&info), kLumoOk) << "no such channel";
    EXPECT_NE(d->channelInformation(nullptr), kLumoOk);
    d->release();
}

TEST_F(ManualDriver, ResetAndRateRequestsReachTheProgram)
{
    ILumoDriver* d = makeDriver(m_dir, "builtin:manual");
    auto* manual = ZuLumoManualDriver::current();
    // The callbacks reach the driver with createBuffers. Until then a request has no one to go to
    // and returns 0.
    EXPECT_EQ(manual->requestReset(), 0) << "no callbacks before buffers";
    ASSERT_NE(d->initialise(nullptr), 0);
    std::vector<LumoBufferInfo> requests;
    ASSERT_EQ(createAll(d, &requests), kLumoOk);
    EXPECT_EQ(manual->requestReset(), 1);
    // A rate change from the driver's side does two things: it calls onRate with the new rate and
    // makes that the rate currentRate reports.
    manual->requestRateChange(96000.0);
    EXPECT_EQ(g_log.announcedRate, 96000.0);
    double rate = 0.0;
    d->currentRate(&rate);
    EXPECT_EQ(rate, 96000.0);
    EXPECT_NE(d->setRate(12345.0), kLumoOk);
    EXPECT_EQ(d->rateSupported(44100.0), kLumoOk);
    d->release();
}

TEST(SoftwareDriver, ListedInTheBuiltInRegistry)
{
    // No registry file is given here, so the entry has to come from what the program provides
    // itself.
    const ZuRegistryKey key = ZuRegistryKey::localMachine().open(QStringLiteral("software\\lumo\\Orvanta Software Driver"));
    ASSERT_TRUE(key.isOpen());
    QString text;
    ASSERT_TRUE(key.queryValue(QStringLiteral("clsid"), &text));
    EXPECT_EQ(text, QLatin1String(ZuLumoSoftwareDriver::kClassIdText));
    // Follows the other half of the link: the listed class id must lead to the server name under
    // which the factory finds the driver.
    EXPECT_EQ(ZuClassFactory::serverOf(classId(ZuLumoSoftwareDriver::kClassIdText)),
              QLatin1String(ZuLumoSoftwareDriver::kServerName));
}

TEST(SoftwareDriver, PacesBlocksByItsClockAndCapturesTheOutputs)
{
    g_log = CallbackLog();
    const ZuClassId id = classId(ZuLumoSoftwareDriver::kClassIdText);
    void* object = nullptr;
    // Without a registry argument the factory falls back on its default one, where the previous
    // test found this class.
    ASSERT_EQ(ZuClassFactory::createInstance(id, id, &object), ZuClassFactory::kOk);
    auto* d = static_cast<ILumoDriver*>(object);
    auto* soft = dynamic_cast<ZuLumoStandInDriver*>(d);
    ASSERT_TRUE(soft);
    ASSERT_NE(d->initialise(nullptr), 0);
    char name[kLumoNameSize];
    d->driverName(name);
    EXPECT_STREQ(name, ZuLumoSoftwareDriver::kDriverName);
    std::int32_t mn, mx, pref, gran;
    ASSERT_EQ(d->bufferSizes(&mn, &mx, &pref, &gran), kLumoOk);
    double rate = 0.0;
    d->currentRate(&rate);
    // Two inputs and two outputs, written as isInput, channel and empty buffer pointers that
    // createBuffers fills in.
    std::vector<LumoBufferInfo> requests = {{1, 0, {}}, {1, 1, {}}, {0, 0, {}}, {0, 1, {}}};
    g_log.requests = requests.data();
    g_log.count = 4;
    g_log.frames = pref;
    ASSERT_EQ(d->createBuffers(requests.data(), 4, pref, &kCallbacks), kLumoOk);
    soft->setInputTone(440.0, 0.25f);
    // Paced by its clock: block n comes no sooner than n block times after
    // the start, however busy the machine (a late thread only runs later).
    constexpr int kBlocks = 20;
    // The length of a block in nanoseconds, rounded down so that the bound is never too strict. A
    // block of 480 frames at 48000 Hz, for example, would last 10,000,000 ns.
    const qint64 blockNs = qint64(double(pref) / rate * 1e9);
    QElapsedTimer clock;
    // The clock starts before the driver does, so the measured time can only be too long, which
    // cannot break a lower bound.
    clock.start();
    ASSERT_EQ(d->start(), kLumoOk);
    ASSERT_TRUE(orvanta::test::spinUntil([soft] { return soft->blockCount() >= kBlocks; }));
    const qint64 elapsedNs = clock.nsecsElapsed();
    d->stop();
    // The first block may come right at the start, so twenty blocks span at least nineteen block
    // times. There is no upper bound, since a loaded machine may be late.
    EXPECT_GE(elapsedNs, (kBlocks - 1) * blockNs);
    // Compared only after stop, when no further block should move either count.
    EXPECT_EQ(g_log.timeSwitches, soft->blockCount());
    EXPECT_NEAR(soft->capturePeak(1), 0.25f, 1e-2);
    EXPECT_NEAR(soft->captureRms(0), 0.25f / std::sqrt(2.0f), 2e-2);
    soft->resetCapture();
    EXPECT_EQ(soft->capturePeak(1), 0.0f);
    d->release();
}

} // namespace

namespace {

// No one hears the software driver: after a second of silent outputs with
// nothing playing it wakes only every 100 ms and runs the blocks that fell
// due, never one ahead of its time; a sound or playback brings back the
// block pace.
TEST(SoftwareDriver, RestsWhileSilentAndNothingPlays)
{
    g_log = CallbackLog();
    const ZuClassId id = classId(ZuLumoSoftwareDriver::kClassIdText);
    void* object = nullptr;
    ASSERT_EQ(ZuClassFactory::createInstance(id, id, &object), ZuClassFactory::kOk);
    auto* d = static_cast<ILumoDriver*>(object);
    auto* soft = dynamic_cast<ZuLumoSoftwareDriver*>(d);
    ASSERT_TRUE(soft);
    ASSERT_NE(d->initialise(nullptr), 0);
    std::int32_t mn, mx, pref, gran;
    ASSERT_EQ(d->bufferSizes(&mn, &mx, &pref, &gran), kLumoOk);
    double rate = 0.0;
    d->currentRate(&rate);
    std::vector<LumoBufferInfo> requests = {{1, 0, {}}, {1, 1, {}}, {0, 0, {}}, {0, 1, {}}};
    g_log.requests = requests.data();
    g_log.count = 4;
    g_log.frames = pref;
    ASSERT_EQ(d->createBuffers(requests.data(), 4, pref, &kCallbacks), kLumoOk);
    // The block length in milliseconds, to match the unit of the resting constants and of the
    // elapsed time used below.
    const double blockMs = double(pref) / rate * 1e3;

    ASSERT_EQ(d->start(), kLumoOk);
    // No tone is set, so copyThrough writes silence to the outputs and the driver can come to rest
    // by itself.
    EXPECT_TRUE(orvanta::test::spinUntil([soft] { return soft->isResting(); })) << "silent inputs, silent outputs";
    QElapsedTimer clock;
    clock.start();
    const qint64 before = soft->blockCount();
    // Five waking periods, long enough for blocks to be run in several batches while the driver
    // rests.
    orvanta::test::spinFor(ZuLumoSoftwareDriver::kRestingWakeMs * 5);
    const qint64 blocks = soft->blockCount() - before;
    // Blocks already due when the window opened may run in it, no more.
    const double dueBlocks = double(clock.elapsed()) / blockMs + ZuLumoSoftwareDriver::kRestingWakeMs / blockMs + 2;
    // The bound is the blocks for the elapsed time, plus one waking period that may have been
    // pending, plus two for rounding. With 5 ms blocks and a window of 500 ms that makes 100 + 20
    // + 2 = 122.
    EXPECT_LE(double(blocks), dueBlocks) << "no block runs ahead of its time";

    soft->setInputTone(440.0, 0.25f);
    EXPECT_TRUE(orvanta::test::spinUntil([soft] { return !soft->isResting(); })) << "a sound wakes it";
    // Silence returns before the playback query is set. From here only the query can keep the
    // driver from resting again.
    soft->setInputTone(440.0, 0.0f);
    ZuLumoSoftwareDriver::setPlaybackQuery([] { return true; });
    // Half as long again as the silence that would normally bring on the rest, so a driver that
    // ignored the query would be resting by now.
    orvanta::test::spinFor(ZuLumoSoftwareDriver::kSilentMsBeforeRest * 3 / 2);
    EXPECT_FALSE(soft->isResting()) << "playback keeps the pace, silent or not";
    // The query is static and would otherwise keep later software drivers awake.
    ZuLumoSoftwareDriver::setPlaybackQuery(nullptr);
    d->stop();
    d->release();
}

} // namespace
