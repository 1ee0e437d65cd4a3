// The low-latency driver list read from the registry, and the call layer
// that forwards to the loaded driver.
#include "audio/driver/zulumocalls.h"
#include "audio/driver/zulumodriverlist.h"
#include "platform/zuclassfactory.h"
#include "platform/zulumomanualdriver.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// The name has 40 characters plus the terminator, hence 41 bytes. It is meant to be too long for a
// 32-byte name buffer, and the assertion guards that length if the text is edited.
const char kLongName[] = "Forty Character Driver Name For Listings";
static_assert(sizeof(kLongName) == 41, "forty characters");
// The listed form keeps the first 28 characters, including the space after "Name", and adds three
// dots. That makes 31, so it fills a 32-byte buffer exactly with the terminator.
const char kLongListed[] = "Forty Character Driver Name ...";

// Gives each test a fresh temporary directory holding a fake library file and, on request, a
// registry file. The registry text fixes the ids used throughout: Manual A is 0, Manual B 1, the
// long name 2, Broken 3 and Described 4. Ghost and Missing get no id.
class DriverList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setup is static and outlives a test, so defaults are put back here before each test
        // loads a driver.
        ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
        // The file has to exist for Broken to be listed, yet hold no loadable code so that opening
        // it fails.
        m_notALibrary = m_dir.filePath(QStringLiteral("broken.so"));
        QFile f(m_notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no code");
    }

    // Drivers: Manual A and B (built-in), a long name, Broken (a file that
    // is no library), Ghost (class not registered), Missing (file absent),
    // Described (description differs from its key name).
    std::shared_ptr<const ZuRegistry> registry()
    {
        // Key order matters, because ids follow it. Ghost sits between the two manual drivers to
        // show that a skipped entry leaves no gap: Manual B still gets id 1. Manual B also writes
        // its class id with a lower-case b while the class key uses B, so the lookup has to ignore
        // case.
        QByteArray text =
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Manual A]\nCLSID={00000000-0000-0000-0000-00000000000A}\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Ghost]\nCLSID={00000000-0000-0000-0000-0000000000FF}\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Manual B]\nCLSID={00000000-0000-0000-0000-00000000000b}\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Long]\nCLSID={00000000-0000-0000-0000-00000000000C}\n"
            "description=";
        text += kLongName;
        text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Broken]\nCLSID={00000000-0000-0000-0000-00000000000D}\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Missing]\nCLSID={00000000-0000-0000-0000-00000000000E}\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Described]\nCLSID=not a class id\ndescription=Nice Name\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000000A}\\InprocServer32]\n@=builtin:manual\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000000B}\\InprocServer32]\n@=builtin:manual\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000000C}\\InprocServer32]\n@=builtin:manual\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000000D}\\InprocServer32]\n@=";
        // The path can only be added at run time because the temporary directory differs on each
        // run.
        text += m_notALibrary.toUtf8();
        text += "\n[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000000E}\\InprocServer32]\n"
                "@=/nonexistent/missing.so\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\not a class id\\InprocServer32]\n@=builtin:manual\n";
        return registryOf(text);
    }

    // Writes the text to a single file in the test's directory and builds a registry from it. A
    // second call in the same test overwrites the first text.
    std::shared_ptr<const ZuRegistry> registryOf(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile f(path);
        // EXPECT is used because the fatal ASSERT form needs a function returning void. Truncate
        // keeps the tail of a longer earlier text from surviving.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // QFile buffers its writes, so the file is closed before the registry is built from its
        // path.
        f.close();
        return std::make_shared<const ZuRegistry>(QStringList{path});
    }

    static QString nameAt(const ZuLumoDriverList& list, int id, int size = 32)
    {
        // Filling with 'x' makes a missing terminator visible, as the leftover letters would show
        // up in the compared name. QByteArray keeps its own terminator after the data, so reading
        // the result stays within bounds.
        QByteArray buffer(size, 'x');
        if (list.driverNameAt(id, buffer.data(), size) != kLumoOk)
            return QStringLiteral("<error>");
        return QString::fromUtf8(buffer.constData());
    }

    QTemporaryDir m_dir;
    QString m_notALibrary;
};

TEST_F(DriverList, ListsRegisteredDriversWhoseServerExistsInRegistryOrder)
{
    ZuLumoDriverList list(registry());
    ASSERT_EQ(list.driverCount(), 5);
    const char* expected[] = {"Manual A", "Manual B", kLongListed, "Broken", "Nice Name"};
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(nameAt(list, id), QLatin1String(expected[id])) << id;
    // Building the list loads nothing; -1 stands for no current driver.
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(ZuClassFactory::isInitialised());

    char* names[8];
    char storage[8][32];
    for (int i = 0; i < 8; ++i)
        names[i] = storage[i];
    // No row size is passed, so each row must have room for the 32 bytes that the cut name takes:
    // 31 characters and the terminator.
    EXPECT_EQ(list.driverNamesInto(names, 8), 5);
    EXPECT_STREQ(storage[2], kLongListed);
    EXPECT_EQ(std::strlen(storage[2]), 31u);
    // With room for two names the result is the number written, 2, and not the 5 that exist.
    EXPECT_EQ(list.driverNamesInto(names, 2), 2);
}

// Names and paths treat a short buffer differently. A name is cut and still succeeds: 8 bytes
// leave 7 characters, four of "Manual B" and three dots, while 9 bytes hold it whole and 2 bytes
// hold a single dot. A path is refused: "builtin:manual" needs 15 bytes, so 10 give an error and
// an empty string.
TEST_F(DriverList, NamesAndPathsByIdWithTheirErrorCodes)
{
    ZuLumoDriverList list(registry());
    // Paths are filled by this separate call, which comes before the path rows are run.
    list.fillLibraryPaths();
    // Kept in a named variable because the table stores a raw pointer into it, which must stay
    // valid until the loop ends.
    const QByteArray broken = m_notALibrary.toUtf8();
    const struct
    {
        const char* what;
        bool path;
        int id;
        int size; // 0: null buffer
        std::int32_t result;
        const char* text; // null: not checked
    } cases[] = {
        {"name, null buffer", false, 0, 0, kLumoInvalidArgument, nullptr},
        {"name, unknown id", false, 9, 32, kLumoDriverNotFound, nullptr},
        {"name, negative id", false, -1, 32, kLumoDriverNotFound, nullptr},
        {"name cut to the buffer", false, 1, 8, kLumoOk, "Manu..."},
        {"name just fitting", false, 1, 9, kLumoOk, "Manual B"},
        {"name, tiny buffer", false, 1, 2, kLumoOk, "."},
        {"path of a built-in server", true, 0, 64, kLumoOk, "builtin:manual"},
        {"path too long for the buffer", true, 0, 10, kLumoInvalidArgument, ""},
        {"path, null buffer", true, 0, 0, kLumoInvalidArgument, nullptr},
        {"path, unknown id", true, 7, 64, kLumoDriverNotFound, nullptr},
        {"path of a library", true, 3, 256, kLumoOk, broken.constData()},
        // Its key is not named like its description.
        {"path of a described driver", true, 4, 64, kLumoOk, ""},
    };
    for (const auto& c : cases) {
        // Even a row of size 0 gets one byte, so the array is not empty, but the call then
        // receives a null pointer. The leading 'x' also means that an expected empty string proves
        // the call wrote a terminator.
        QByteArray buffer(std::max(c.size, 1), 'x');
        char* out = c.size > 0 ? buffer.data() : nullptr;
        const std::int32_t result = c.path ? list.driverPathAt(c.id, out, c.size) : list.driverNameAt(c.id, out, c.size);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.text) {
            EXPECT_STREQ(buffer.constData(), c.text) << c.what;
        }
    }
}

TEST_F(DriverList, EmptyOrMissingKeyGivesAnEmptyListWithoutTheClassFactory)
{
    // Covers a driver key without subkeys and a registry without the key at all.
    for (const QByteArray& text : {QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo]\n"), QByteArray()}) {
        ZuLumoDriverList list(registryOf(text));
        EXPECT_EQ(list.driverCount(), 0);
        EXPECT_FALSE(ZuClassFactory::isInitialised());
        char buffer[32];
        EXPECT_EQ(list.driverNameAt(0, buffer, 32), kLumoDriverNotFound);
        EXPECT_FALSE(list.loadDriver("Manual A"));
    }
    {
        // The inner scope ends the list's life, which shows that a list with entries holds the
        // class factory and its destructor lets it go.
        ZuLumoDriverList list(registry());
        EXPECT_TRUE(ZuClassFactory::isInitialised());
    }
    EXPECT_FALSE(ZuClassFactory::isInitialised());
}

TEST_F(DriverList, OpenAndCloseEntries)
{
    ZuLumoDriverList list(registry());
    ILumoDriver* first = nullptr;
    ASSERT_EQ(list.openDriverAt(0, &first), kLumoOk);
    ASSERT_TRUE(first);
    // The value 1 is only a non-null marker and is not dereferenced.
    ILumoDriver* again = reinterpret_cast<ILumoDriver*>(1);
    EXPECT_EQ(list.openDriverAt(0, &again), kLumoAlreadyOpen);
    EXPECT_EQ(ZuLumoManualDriver::current(), static_cast<ILumoDriver*>(first)) << "the open object stays";
    // Entry 0 is still open here, so this result shows that the null argument is tested before the
    // already-open state.
    EXPECT_EQ(list.openDriverAt(0, nullptr), kLumoInvalidArgument);
    EXPECT_EQ(list.openDriverAt(12, &again), kLumoDriverNotFound);
    // Starting from a non-null marker proves that a failed open resets the output pointer. Broken
    // passes the listing, since its file exists, and fails only here.
    ILumoDriver* broken = reinterpret_cast<ILumoDriver*>(1);
    EXPECT_EQ(list.openDriverAt(3, &broken), ZuClassFactory::kServerNotLoadable);
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(list.closeDriverAt(0), kLumoOk);
    EXPECT_EQ(ZuLumoManualDriver::current(), nullptr) << "closing released it";
    // Closing is tolerant: an entry already closed and an id out of range both give kLumoOk,
    // whereas opening an unknown id is an error.
    EXPECT_EQ(list.closeDriverAt(0), kLumoOk);
    EXPECT_EQ(list.closeDriverAt(40), kLumoOk);
}

TEST_F(DriverList, LoadDriverSwitchesAndFallsBack)
{
    ZuLumoDriverList list(registry());
    ZuLumoDriverList::setInstance(&list);
    ASSERT_TRUE(list.loadDriver("Manual B"));
    EXPECT_EQ(list.currentIndex(), 1);
    ILumoDriver* b = currentLumoDriver();
    ASSERT_TRUE(b);

    // Unknown or cut names change nothing.
    for (const char* name : {"Nobody", kLongName, "", static_cast<const char*>(nullptr)}) {
        // The full 40-character name fails too, because names are matched against the listed,
        // shortened form.
        EXPECT_FALSE(list.loadDriver(name));
        EXPECT_EQ(list.currentIndex(), 1);
        EXPECT_EQ(currentLumoDriver(), b);
    }

    // The long name loads under its listed form.
    ASSERT_TRUE(list.loadDriver(kLongListed));
    EXPECT_EQ(list.currentIndex(), 2);

    // An object that cannot be created: the previous driver is loaded again.
    const int made = ZuLumoManualDriver::createdCount();
    EXPECT_FALSE(list.loadDriver("Broken"));
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_TRUE(currentLumoDriver());
    EXPECT_EQ(ZuLumoManualDriver::createdCount(), made + 1) << "the old driver was made anew";

    // The failure hits one creation only: Manual A fails with it, and the fallback to index 2 that
    // follows can succeed.
    ZuLumoManualDriver::failNextCreation(-77);
    EXPECT_FALSE(list.loadDriver("Manual A"));
    EXPECT_EQ(list.currentIndex(), 2);

    // Without a previous driver there is nothing to fall back on.
    list.removeCurrentDriver();
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(currentLumoDriver(), nullptr);
    EXPECT_FALSE(list.loadDriver("Broken"));
    EXPECT_EQ(list.currentIndex(), -1);
    // The list is a local object, so the registered pointer is cleared before it goes out of
    // scope.
    ZuLumoDriverList::setInstance(nullptr);
}

TEST(LumoCalls, EveryCallAnswersNoDriverWithoutOne)
{
    setCurrentLumoDriver(nullptr);
    // Outputs start with values other than the expected ones, so the checks below can tell a
    // written result from an untouched variable.
    std::int32_t a = 5, b = 5, c = 5, d = 5;
    double rate = 123.0;
    LumoClockSource sources[2];
    std::int32_t count = 2;
    LumoWide pos, stamp;
    LumoChannelInfo info{};
    LumoBufferInfo requests[2] = {{1, 0, {&a, &b}}, {0, 0, {&c, &d}}};
    LumoCallbacks callbacks{};
    // The calls run in order while this table is being initialised, so their outputs are complete
    // before the first check. Channel counts write a and b, latencies write c and d.
    const struct
    {
        const char* what;
        std::int32_t result;
    } cases[] = {
        {"start", driverStart()},
        {"stop", driverStop()},
        {"supports rate", driverSupportsRate(48000.0)},
        {"rate", driverRate(&rate)},
        {"set rate", driverSetRate(48000.0)},
        {"clock sources", driverClockSources(sources, &count)},
        {"set clock source", driverSetClockSource(0)},
        {"position", driverPosition(&pos, &stamp)},
        {"channel info", driverChannelInfo(&info)},
        {"create buffers", driverCreateBuffers(requests, 2, 256, &callbacks)},
        {"dispose buffers", driverDisposeBuffers()},
        {"control panel", driverControlPanel()},
        {"output ready", driverOutputReady()},
        {"channel counts", driverChannelCounts(&a, &b)},
        {"latencies", driverLatencies(&c, &d)},
    };
    for (const auto& t : cases)
        EXPECT_EQ(t.result, kLumoNoDriver) << t.what;
    EXPECT_EQ(a + b + c + d, 0);
    // Unlike the counts, the rate is left as it was when no driver is present.
    EXPECT_EQ(rate, 123.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(info.group, -1);
    EXPECT_EQ(info.sampleType, 0);
    EXPECT_STREQ(info.name, "None");
    for (const auto& r : requests)
        EXPECT_TRUE(!r.buffers[0] && !r.buffers[1]);
    // The four variables are already zero from the table's calls, so they are set to 9 again to
    // make the next check meaningful.
    a = b = c = d = 9;
    EXPECT_EQ(driverBufferSizes(&a, &b, &c, &d), kLumoNoDriver);
    EXPECT_EQ(a + b + c + d, 0);
    EXPECT_EQ(driverBufferSizes(nullptr, nullptr, nullptr, nullptr), kLumoNoDriver);
    EXPECT_EQ(driverChannelInfo(nullptr), kLumoNoDriver);
    LumoDriverInfo record{};
    EXPECT_EQ(driverInitialise(&record), kLumoNoDriver);
    EXPECT_STREQ(record.name, "No Lumo Driver");
    // A null record is reported ahead of the absent driver, unlike driverChannelInfo above, which
    // answers kLumoNoDriver for null.
    EXPECT_EQ(driverInitialise(nullptr), kLumoInvalidArgument);
    // Shutting down with nothing loaded counts as success, so callers need not track whether a
    // driver is there.
    EXPECT_EQ(driverShutdown(), kLumoOk);
}

TEST_F(DriverList, InitialiseAndShutdownThroughTheCallLayer)
{
    ZuLumoDriverList list(registry());
    ZuLumoDriverList::setInstance(&list);

    ASSERT_TRUE(list.loadDriver("Manual A"));
    LumoDriverInfo record{};
    record.hostVersion = 3;
    ASSERT_EQ(driverInitialise(&record), kLumoOk);
    EXPECT_STREQ(record.name, ZuLumoManualDriver::kDriverName);
    EXPECT_EQ(record.driverVersion, ZuLumoManualDriver::defaults().version);
    EXPECT_STREQ(record.errorText, "No Lumo Driver Error");
    std::int32_t ins = 0, outs = 0;
    EXPECT_EQ(driverChannelCounts(&ins, &outs), kLumoOk);
    EXPECT_EQ(ins, 2);
    // Shutdown reaches through the registered list: the entry is closed, the index returns to -1
    // and the driver object is gone.
    EXPECT_EQ(driverShutdown(), kLumoOk);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(currentLumoDriver(), nullptr);
    EXPECT_EQ(ZuLumoManualDriver::current(), nullptr);

    // A refusing driver: its reason arrives, the call layer drops it, the
    // entry keeps it until it is closed.
    auto setup = ZuLumoManualDriver::defaults();
    setup.initialiseFails = true;
    setup.initialiseError = "Sample clock missing";
    // Must come before loadDriver, since the setup is applied to the next driver object created.
    ZuLumoManualDriver::setNextSetup(setup);
    ASSERT_TRUE(list.loadDriver("Manual B"));
    // Clears the name and error text of the successful run, so the checks below see only what the
    // refused one wrote.
    record = LumoDriverInfo{};
    EXPECT_EQ(driverInitialise(&record), kLumoNoDriver);
    EXPECT_STREQ(record.errorText, "Sample clock missing");
    EXPECT_STREQ(record.name, "No Lumo Driver");
    EXPECT_EQ(currentLumoDriver(), nullptr);
    // After a refusal the two layers differ: the call layer has no driver, while the list still
    // has index 1 and owns the object until removeCurrentDriver releases it.
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_NE(ZuLumoManualDriver::current(), nullptr);
    list.removeCurrentDriver();
    EXPECT_EQ(ZuLumoManualDriver::current(), nullptr);
    ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
    ZuLumoDriverList::setInstance(nullptr);
}

} // namespace
