/*
 * Checks how the audio system chooses a driver, mutes its device while suspended, and passes
 * changes of settings, block size and sample rate on to its receivers. A test system reads its
 * driver choice from an ini file in a temporary directory, which leaves it suspended once until a
 * resume unmutes the device. Receivers that log into one shared list make the order of the notices
 * visible. Device changes made during a suspend reach them through a driver selection or the
 * resume, and closing the system writes the driver choice back.
 */
#include "audio/driver/iaudionotifyreceiver.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zuaudiosysmox3.h"
#include "audio/driver/zuaudiosysmox3component.h"
#include "audio/zuaudiodevice.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Logs every notice as "<name>:<notice>" into a shared log; leaves the
// audio system before it is destroyed.
struct LoggingReceiver final : IAudioNotifyReceiver
{
    LoggingReceiver(QString n, QStringList* l, ZuAudioSys* s) : name(std::move(n)), log(l), system(s) {}
    // The system must outlive the receiver, so tests declare it first. The call must also be
    // harmless for a receiver that was never added or has already been removed.
    ~LoggingReceiver() { system->removeReceiver(this); }
    void audioSettingsChanged() override { note("settings"); }
    void blockSizeChanged() override { note("block"); }
    void sampleRateChanged() override { note("rate"); }
    void setBlockSize(int frames) override { note(QStringLiteral("set%1").arg(frames)); }
    void note(const QString& what)
    {
        // The entry is logged before the callback because onNotice may destroy this receiver; no
        // member may be touched after that call.
        log->append(name + ":" + what);
        if (onNotice)
            onNotice(what);
    }
    QString name;
    QStringList* log;
    ZuAudioSys* system;
    std::function<void(const QString&)> onNotice;
};

class AudioSysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An ini file in the test's own directory keeps the test away from the user's settings.
        settings = std::make_unique<QSettings>(dir.filePath("orvanta.ini"), QSettings::IniFormat);
    }
    // An opened, resumed system, as after start-up.
    // The audio device and its bus processes listen to the system as well.
    static int deviceReceivers(ZuTestAudioSys& system)
    {
        // The device counts as one receiver and each bus as one more, so with two buses the result
        // is 3. Tests add the number of their own receivers to it.
        ZuAudioDevice* device = system.defaultAudioDevice();
        return device ? 1 + device->allBuses().size() : 0;
    }

    std::unique_ptr<ZuTestAudioSys> running()
    {
        auto system = std::make_unique<ZuTestAudioSys>();
        // Loading leaves the suspend depth at 1 with the device muted; the resume that follows
        // brings it to 0.
        system->loadSettings(*settings, true);
        system->resume();
        return system;
    }

    // Declared before the settings, so that these are destroyed, and write any pending changes,
    // while the directory still exists.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    QStringList log;
};

TEST_F(AudioSysTest, factoryPerApplicationMode)
{
    struct Case
    {
        int mode;
        bool made;
        bool app;
        bool mox3;
        bool component;
    };
    // Modes 0, 2 and 3 each give a different class, and the casts below also rule out the other
    // two. The remaining modes give null.
    const Case cases[] = {
        {0, true, true, false, false}, {1, false, false, false, false},
        {2, true, false, true, false}, {3, true, false, false, true},
        {4, false, false, false, false}, {-1, false, false, false, false},
    };
    // With the saved driver choice applied, or left for later.
    for (bool withChoice : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.mode << (withChoice ? " with" : " without") << " choice");
            ZuAudioSys* system = withChoice ? ZuAudioSys::create(c.mode, *settings, true, nullptr)
                                            : ZuAudioSys::create(c.mode, true, nullptr);
            EXPECT_EQ(system != nullptr, c.made);
            if (!system)
                continue;
            EXPECT_EQ(ZuAudioSys::instance(), system);
            EXPECT_EQ(system->name(), QStringLiteral("ZuAudioSys"));
            EXPECT_EQ(dynamic_cast<ZuAudioSysApp*>(system) != nullptr, c.app);
            EXPECT_EQ(dynamic_cast<ZuAudioSysMox3*>(system) != nullptr, c.mox3);
            EXPECT_EQ(dynamic_cast<ZuAudioSysMox3Component*>(system) != nullptr, c.component);
            // The system starts suspended whether or not the driver choice was applied, so one
            // resume is needed before the device is heard.
            EXPECT_EQ(system->suspendDepth(), 1);
            EXPECT_EQ(system->isChoiceLoaded(), withChoice);
            // The driver device's processes hold the system until it closes.
            system->saveSettingsAndClose(*settings);
            system->release();
            // The instance is shared by the whole process, so it has to be gone before the next
            // case creates another.
            EXPECT_EQ(ZuAudioSys::instance(), nullptr);
        }
    }
}

TEST_F(AudioSysTest, loadSettingsChoosesTheDriver)
{
    struct Case
    {
        const char* saved;
        bool defaultFails;
        const char* opened;
        int defaultRequests;
    };
    // A saved name that the device knows is opened directly, without a request for the default
    // driver. An empty or unknown name asks for the default once, and that request counts even
    // when it fails.
    const Case cases[] = {
        {"", false, "Test Driver A", 1},
        {"Test Driver B", false, "Test Driver B", 0},
        {"Unknown", false, "Test Driver A", 1},
        {"", true, "Test Driver A", 1}, // then the first entry that opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        settings->setValue(QStringLiteral("audio/driver"), QString::fromLatin1(c.saved));
        ZuTestAudioSys system;
        system.testDevice()->setDefaultDriverFails(c.defaultFails);
        system.loadSettings(*settings, true);
        EXPECT_EQ(system.device()->currentDriverName(), QString::fromLatin1(c.opened));
        EXPECT_EQ(system.testDevice()->defaultDriverRequests(), c.defaultRequests);
        EXPECT_EQ(system.suspendDepth(), 1);
        EXPECT_TRUE(system.device()->isMuted());
        EXPECT_TRUE(system.isDriverLoaded());
        system.resume();
        EXPECT_FALSE(system.device()->isMuted());
    }
}

TEST_F(AudioSysTest, settingsRoundTripOutsideAHostOnly)
{
    for (bool host : {false, true}) {
        SCOPED_TRACE(host);
        // Both rounds use the same ini file, so the driver saved by the first must not reach the
        // second.
        settings->clear();
        settings->setValue(QStringLiteral("audio/driver"), QStringLiteral("Test Driver B"));
        ZuTestAudioSys system(host);
        system.loadSettings(*settings, true);
        // Inside a host the saved choice is not applied, so no driver is selected; outside one it
        // is.
        EXPECT_EQ(system.testDevice()->selectedDrivers().isEmpty(), host);
        system.selectDriver(0);
        system.saveSettingsAndClose(*settings);
        EXPECT_EQ(system.device(), nullptr);
        // Driver 0 was selected in both rounds. Outside a host that replaces the saved B with A;
        // inside a host the B stays untouched.
        EXPECT_EQ(settings->value(QStringLiteral("audio/driver")).toString(),
                  host ? QStringLiteral("Test Driver B") : QStringLiteral("Test Driver A"));
        EXPECT_FALSE(settings->contains(QStringLiteral("audio/inputdriver")));
    }
}

// A system closed before it applied any driver choice (a program ended
// before its driver start) has none to save: the saved one stays.
TEST_F(AudioSysTest, closedBeforeItsChoiceKeepsTheSavedOne)
{
    settings->setValue(QStringLiteral("audio/driver"), QStringLiteral("Test Driver B"));
    ZuTestAudioSys system;
    EXPECT_FALSE(system.isChoiceLoaded());
    // Closing still gives up the device; only the saved choice is left as it was.
    system.saveSettingsAndClose(*settings);
    EXPECT_EQ(system.device(), nullptr);
    EXPECT_EQ(settings->value(QStringLiteral("audio/driver")).toString(), QStringLiteral("Test Driver B"));
}

TEST_F(AudioSysTest, nestedSuspendMutesOnce)
{
    auto system = running();
    ZuAbstractAudio* device = system->device();
    system->suspend();
    system->suspend();
    EXPECT_TRUE(device->isMuted());
    // The depth goes from 2 to 1 here, and the device stays muted until it reaches 0.
    system->resume();
    EXPECT_TRUE(device->isMuted());
    EXPECT_EQ(system->suspendDepth(), 1);
    system->resume();
    EXPECT_FALSE(device->isMuted());
    EXPECT_EQ(system->suspendDepth(), 0);
    // An unpaired resume does not push the depth below zero.
    system->resume();
    EXPECT_EQ(system->suspendDepth(), 0);
    // If the extra resume had taken the depth to -1, this suspend would only reach 0 and leave the
    // device unmuted.
    system->suspend();
    EXPECT_TRUE(device->isMuted());
}

TEST_F(AudioSysTest, resumeTakesOverDeviceChangesInOrder)
{
    auto system = running();
    LoggingReceiver a(QStringLiteral("a"), &log, system.get());
    LoggingReceiver b(QStringLiteral("b"), &log, system.get());
    system->addReceiver(&a);
    system->addReceiver(&b);
    // Adding the same receiver twice has no effect: the count grows by two in all, and "a" logs
    // each notice once.
    system->addReceiver(&a);
    EXPECT_EQ(system->receivers().size(), deviceReceivers(*system) + 2);

    // The device moved to another driver, block size and rate without
    // telling its client: resume takes all three over through driverChanged.
    system->suspend();
    system->testDevice()->setBufferSizeForTest(256);
    system->testDevice()->setSampleRate(96000.0);
    system->testDevice()->setDriverList(QStringList{"Renamed A", "Test Driver B"});
    system->resume();
    // A driver change is told receiver by receiver: "a" gets all three notices before "b" gets its
    // first.
    EXPECT_EQ(log, (QStringList{"a:settings", "a:block", "a:rate", "b:settings", "b:block",
                                "b:rate"}));
    EXPECT_EQ(system->driverName(), QStringLiteral("Renamed A"));
    log.clear();

    // A change the audio system has not seen yet arrives at resume.
    system->suspend();
    system->testDevice()->setBufferSizeForTest(128);
    system->testDevice()->setSampleRate(44100.0);
    system->resume();
    // With the driver unchanged the order is by kind instead: the block size goes to both
    // receivers, then the rate, and there is no settings notice.
    EXPECT_EQ(log, (QStringList{"a:block", "b:block", "a:rate", "b:rate"}));
    EXPECT_EQ(system->blockSize(), 128);
    EXPECT_EQ(system->sampleRate(), 44100.0);
}

TEST_F(AudioSysTest, driverChangeNotifiesEachReceiverInTurn)
{
    auto system = running();
    LoggingReceiver a(QStringLiteral("a"), &log, system.get());
    LoggingReceiver b(QStringLiteral("b"), &log, system.get());
    system->addReceiver(&a);
    system->addReceiver(&b);
    system->suspend();
    system->testDevice()->setBufferSizeForTest(512);
    system->testDevice()->setSampleRate(44100.0);
    system->testDevice()->selectDriver(1);
    // Selecting a driver notifies at once, even while the system is suspended.
    EXPECT_EQ(log, (QStringList{"a:settings", "a:block", "a:rate", "b:settings", "b:block",
                                "b:rate"}));
    log.clear();
    system->resume();
    // The selection has already passed on the new size and rate, so the resume finds nothing left
    // to report.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(system->driverName(), QStringLiteral("Test Driver B"));
}

TEST_F(AudioSysTest, blockSizeRules)
{
    auto system = running();
    LoggingReceiver a(QStringLiteral("a"), &log, system.get());
    system->addReceiver(&a);
    EXPECT_EQ(system->blockSize(), 1024);
    system->setFixedBlockSize(1024); // equal to the device's: no notice
    EXPECT_TRUE(log.isEmpty());
    // Differs from the device's 1024, so the receivers are told, and from now on this size is the
    // one reported.
    system->setFixedBlockSize(256);
    EXPECT_EQ(log, QStringList{"a:block"});
    EXPECT_EQ(system->blockSize(), 256);
    log.clear();
    // Goes to the receivers' setBlockSize with the frame count, not to blockSizeChanged, and does
    // not suspend the device.
    system->broadcastBlockSize(32);
    EXPECT_EQ(log, QStringList{"a:set32"});
    EXPECT_FALSE(system->device()->isMuted());
    system->testDevice()->setBufferSizeForTest(64);
    // Neither the broadcast 32 nor the device's 64 replaces the fixed size of 256.
    EXPECT_EQ(system->blockSize(), 256);
}

TEST_F(AudioSysTest, receiverLeavingDuringANotice)
{
    auto system = running();
    auto leaver = std::make_unique<LoggingReceiver>(QStringLiteral("x"), &log, system.get());
    LoggingReceiver a(QStringLiteral("a"), &log, system.get());
    LoggingReceiver b(QStringLiteral("b"), &log, system.get());
    system->addReceiver(&a);
    // Placed between the other two, so that its removal during the round would show if it made the
    // system skip "b".
    system->addReceiver(leaver.get());
    system->addReceiver(&b);
    // The leaver removes and deletes itself on its first notice.
    leaver->onNotice = [&](const QString&) {
        // The destructor run by the reset calls removeReceiver once more, this time for a receiver
        // that is no longer listed.
        system->removeReceiver(leaver.get());
        leaver.reset();
    };
    system->suspend();
    system->testDevice()->setBufferSizeForTest(512);
    system->testDevice()->selectDriver(1);
    system->resume();
    EXPECT_EQ(leaver, nullptr);
    // "x" gets no block notice after it has left, while "b" still gets both of its own. The sample
    // rate was not changed, so there is no rate notice.
    EXPECT_EQ(log, (QStringList{"a:settings", "a:block", "x:settings", "b:settings", "b:block"}));
    EXPECT_EQ(system->receivers().size(), deviceReceivers(*system) + 2);
}

TEST_F(AudioSysTest, processCycleOnlyGrows)
{
    auto system = running();
    // Later values are compared with this one, so the test does not depend on where the count
    // starts.
    const auto start = system->processCycle();
    system->testDevice()->runBlock();
    system->testDevice()->runBlock();
    EXPECT_EQ(system->processCycle(), start + 2);
    system->suspend();
    system->testDevice()->selectDriver(1);
    system->resume();
    // Neither the suspend nor the new driver resets the count.
    EXPECT_EQ(system->processCycle(), start + 2);
    system->setOffline(true);
    system->testDevice()->runBlock();
    // A block that the device runs while the system is offline is not counted.
    EXPECT_EQ(system->processCycle(), start + 2);
    system->setOffline(false);
    system->testDevice()->runBlock();
    // Four blocks have run, but the offline one is not made up for, so the count is 3 above the
    // start.
    EXPECT_EQ(system->processCycle(), start + 3);
}

} // namespace
