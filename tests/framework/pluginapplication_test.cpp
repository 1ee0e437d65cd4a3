// The in-host application objects: the Qt application made only when the
// host has none, its cursor-message filter, the idle pump and its client.
#include "framework/zuapplicationbase.h"
#include "framework/zupluginapplication.h"
#include "framework/zupluginapplicationidle.h"
#include "framework/zupluginapplicationidleclient.h"
#include "framework/zuqappobject.h"
#include "platform/zunativemessage.h"

#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <glib.h>
#include <functional>
#include <memory>

// The code under test makes the Qt application itself.
extern "C" bool orvantaTestWithoutApplication() { return true; }

namespace {

// The deletion test runs the loop for half of this, 100 ms, to see that no further tick arrives.
constexpr int kPumpRunMs = 200;

// Counts its idle calls, so a test can tell whether a tick reached the client and how often.
class CountingClient : public ZuPluginApplicationIdleClient
{
public:
    void idle() override { ++calls; }
    int calls = 0;
};

// Receiver for posted events. Its count rises on delivery, not on posting, so it shows that
// something has really worked through Qt's event queue.
class PostedEventCounter : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Other event types go to QObject, which needs them for its own work, and stay out of the
        // count.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        return true;
    }
    int delivered = 0;
};

// Runs the thread's GLib context as a host's loop would, for the given time
// or until done answers true.
bool runHostLoop(int ms, const std::function<bool()>& done = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    // Time is tested first, so done is not asked here once the time is up. With an empty done the
    // loop runs for the full time.
    while (clock.elapsed() < ms && !(done && done())) {
        // FALSE makes the iteration return at once when nothing is ready. A blocking call could
        // wait past the deadline; the 1 ms sleep keeps the loop from spinning instead.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    // Asks once more, so a condition met by the very last iteration still counts. Without done the
    // result is false and says nothing.
    return done && done();
}

// The caller ends the object with release(). A test that leaves this out would leave a Qt
// application behind, and the later tests that need none would fail.
ZuPluginApplication* makeApplication()
{
    return new ZuPluginApplication(nullptr, 0, nullptr, QStringLiteral("Tarvik"),
                                   QStringLiteral("tarvik.com"), QStringLiteral("Orvanta"),
                                   QStringLiteral("Mox3HostName"), QStringLiteral("1.0.0"));
}

// Sends the message through the dispatcher of the current thread instead of calling the filter
// itself. The answer therefore shows whether a filter is installed, and it is false when there is
// no dispatcher.
bool cursorFiltered(quint32 messageId, const char* eventType = "windows_generic_MSG")
{
    ZuNativeMessage message;
    message.message = messageId;
    long result = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->filterNativeEvent(eventType, &message, &result);
}

} // namespace

// Calls the filter directly, so this covers its decision only; whether it is installed is tested
// through cursorFiltered below.
TEST(ZuPluginApplication, FilterSwallowsOnlyCursorMessagesOfWindowEventTypes)
{
    struct Case
    {
        const char* eventType;
        bool nullMessage;
        quint32 message;
        bool filtered;
    };
    // A message is swallowed only if the event type is one of the two window types and the id is
    // kSetCursor. Each of the other rows breaks one of these conditions, and the null row also
    // checks that the pointer is tested before it is read.
    const Case cases[] = {
        {"windows_generic_MSG", false, ZuNativeMessage::kSetCursor, true},
        {"windows_dispatcher_MSG", false, ZuNativeMessage::kSetCursor, true},
        {"windows_generic_MSG", false, 0x0200, false},
        {"windows_generic_MSG", true, 0, false},
        {"xcb_generic_event_t", false, ZuNativeMessage::kSetCursor, false},
        {"", false, ZuNativeMessage::kSetCursor, false},
    };
    ZuPluginApplication* application = makeApplication();
    for (const Case& c : cases) {
        ZuNativeMessage message;
        message.message = c.message;
        // Starts at a value other than 0, so that a filter writing 0 into the slot would be
        // noticed too.
        long result = 7;
        EXPECT_EQ(application->nativeEventFilter(c.eventType, c.nullMessage ? nullptr : &message,
                                                 &result),
                  c.filtered)
            << c.eventType << " " << c.message;
        EXPECT_EQ(result, 7) << "the result slot is never written";
    }
    application->release();
}

TEST(ZuPluginApplication, MakesAndDeletesQtApplicationWhenHostHasNone)
{
    // An application left over from an earlier test would be taken for the host's, and the checks
    // below would test the wrong case. So the test stops here.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    ZuPluginApplication* application = makeApplication();
    ASSERT_NE(application->qtApplication(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), application->qtApplication());
    EXPECT_EQ(QCoreApplication::organizationName(), "Tarvik");
    EXPECT_EQ(QCoreApplication::applicationName(), "Orvanta");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0.0");
    EXPECT_EQ(application->setting(), "Mox3HostName");
    // No filter is installed by the test, so a true answer here means that the constructor did it.
    EXPECT_TRUE(cursorFiltered(ZuNativeMessage::kSetCursor));
    EXPECT_FALSE(cursorFiltered(0x0200));
    application->release();
    // The Qt application must go with the object that made it; the next test creates its own, and
    // Qt allows one at a time.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(ZuPluginApplication, KeepsHostsQtApplicationWithoutFilter)
{
    // QApplication keeps a reference to argc, so it is declared first and outlives the
    // application.
    int argc = 0;
    auto host = std::make_unique<QApplication>(argc, nullptr);
    ZuPluginApplication* application = makeApplication();
    // Null means that the object made no application of its own, so release() has none to delete
    // and the host's must still be there afterwards.
    EXPECT_EQ(application->qtApplication(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), host.get());
    EXPECT_FALSE(cursorFiltered(ZuNativeMessage::kSetCursor)) << "the host's Qt sees cursor messages";
    application->release();
    EXPECT_EQ(QCoreApplication::instance(), host.get());
}

TEST(ZuPluginApplicationIdle, OneClientAtATimeDrivesTheTimer)
{
    ZuPluginApplicationIdle idle;
    EXPECT_EQ(ZuPluginApplicationIdle::instance(), &idle);
    CountingClient first;
    CountingClient second;

    idle.setClient(&first);
    // Kept for the checks below: the same id afterwards shows that the refused calls did not
    // restart the timer.
    const quintptr timer = idle.timerId();
    EXPECT_NE(timer, 0u);
    idle.setClient(&second);
    EXPECT_EQ(idle.client(), &first) << "a second client changes nothing";
    EXPECT_EQ(idle.timerId(), timer);

    idle.removeClient(&second);
    EXPECT_EQ(idle.client(), &first) << "removing a stranger changes nothing";
    EXPECT_EQ(idle.timerId(), timer);

    ZuPluginApplicationIdle::idleTimerProc(nullptr, 0, timer + 1, 0);
    EXPECT_EQ(first.calls, 0) << "a tick of another timer calls nothing";
    ZuPluginApplicationIdle::idleTimerProc(nullptr, 0, timer, 0);
    EXPECT_EQ(first.calls, 1);

    // The refused second client was not queued: after the removal there is no client and the timer
    // id is 0. It has to call setClient again, as it does below.
    idle.removeClient(&first);
    EXPECT_EQ(idle.client(), nullptr);
    EXPECT_EQ(idle.timerId(), 0u);
    // A tick with the old id may still arrive after the timer has stopped, and it must not reach
    // the removed client.
    ZuPluginApplicationIdle::idleTimerProc(nullptr, 0, timer, 0);
    EXPECT_EQ(first.calls, 1);

    idle.setClient(&second);
    EXPECT_NE(idle.timerId(), 0u) << "a new client starts the timer again";
}

TEST(ZuPluginApplicationIdle, PumpTicksFromTheHostLoopUntilDeleted)
{
    CountingClient client;
    auto idle = std::make_unique<ZuPluginApplicationIdle>();
    idle->setClient(&client);
    // No tick is made by hand here; the calls must come from the GLib loop. The wait ends at the
    // third call, which shows that the timer repeats.
    EXPECT_TRUE(runHostLoop(orvanta::test::kDefaultWaitMs, [&] { return client.calls > 2; }));

    idle.reset();
    EXPECT_EQ(ZuPluginApplicationIdle::instance(), nullptr);
    // Read after the deletion, so ticks that came before it do not disturb the comparison.
    const int calls = client.calls;
    runHostLoop(kPumpRunMs / 2);
    EXPECT_EQ(client.calls, calls) << "deleting the idle object stops the pump";
    // A late tick finds no idle object and must return without using one.
    ZuPluginApplicationIdle::idleTimerProc(nullptr, 0, 1, 0);
}

// Stand-alone the program's own Qt loop delivers Qt's events, so the pump
// rests while it runs. Inside a host a Qt loop runs only for a modal box and
// the host's loop takes over when it closes: the pump keeps its pace, so
// nothing waits for a slow tick after the box.
TEST(ZuPluginApplicationIdle, RestsOnlyWhileAStandAloneQtLoopRuns)
{
    // QEventLoop and QTimer need an application object, even in the rows that stand for a host.
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    constexpr unsigned kPump = ZuPluginApplicationIdle::kPumpIntervalMs;
    constexpr unsigned kResting = ZuPluginApplicationIdle::kRestingIntervalMs;
    struct Case
    {
        const char* name;
        int mode;
        bool inQtLoop;
        unsigned interval;
    };
    const Case cases[] = {
        {"stand-alone, its loop running", ZuApplicationBase::kModeStandAlone, true, kResting},
        {"stand-alone, no Qt loop", ZuApplicationBase::kModeStandAlone, false, kPump},
        {"in a host, a box's loop running", ZuApplicationBase::kModeInHost, true, kPump},
        {"in a host, the host's loop", ZuApplicationBase::kModeInHost, false, kPump},
    };
    // The mode is shared by the whole process, so it is saved here and put back at the end for the
    // other tests.
    const int mode = ZuApplicationBase::applicationMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuApplicationBase::setApplicationMode(c.mode);
        ZuPluginApplicationIdle idle;
        CountingClient client;
        idle.setClient(&client);
        // Reads the timer id at each call, because a tick with an outdated id would be ignored.
        const auto tick = [&idle] { ZuPluginApplicationIdle::idleTimerProc(nullptr, 0, idle.timerId(), 0); };
        if (c.inQtLoop) {
            QEventLoop loop;
            // The zero timer fires from within exec(), so the tick is handled while a Qt loop is
            // really running. Called before exec(), it would be the case without a loop.
            QTimer::singleShot(0, &loop, [&] {
                tick();
                loop.quit();
            });
            loop.exec();
        } else {
            tick();
        }
        EXPECT_EQ(idle.intervalMs(), c.interval);
        // Resting means a slower timer, not a stopped one. Without a running timer nothing would
        // notice that the loop has ended.
        EXPECT_NE(idle.timerId(), 0u);
        // The loop has ended: the next tick pumps at full pace again.
        tick();
        EXPECT_EQ(idle.intervalMs(), kPump);
    }
    ZuApplicationBase::setApplicationMode(mode);
}

TEST(ZuPluginApplicationIdleClient, DeliversPostedEventsOnlyWithQtApplication)
{
    ZuPluginApplicationIdleClient client;
    client.idle(); // no Qt application: nothing to do, nothing breaks

    int argc = 0;
    auto app = std::make_unique<QApplication>(argc, nullptr);
    // Declared after the application and so destroyed before it, while Qt can still drop events
    // posted to it.
    PostedEventCounter receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    // No Qt loop runs in this test, so both events stay queued until this one call delivers them.
    // Qt owns posted events and deletes them after delivery.
    client.idle();
    EXPECT_EQ(receiver.delivered, 2);
}

TEST(ZuQAppObject, JoinsThePumpWhileAlive)
{
    struct Case
    {
        const char* name;
        bool withIdle;
    };
    const Case cases[] = {{"with the idle pump", true}, {"without init", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the object's lifetime, so the pump is still there after release() and
        // can be asked whether it let go of its client.
        std::unique_ptr<ZuPluginApplicationIdle> idle;
        if (c.withIdle)
            idle = std::make_unique<ZuPluginApplicationIdle>();
        auto* object = new ZuQAppObject(nullptr, QStringLiteral("Mox3HostName"));
        EXPECT_EQ(ZuQAppObject::instance(), object);
        ASSERT_NE(object->application(), nullptr);
        EXPECT_NE(QCoreApplication::instance(), nullptr);
        // Without an idle object there is no pump to join; the object must still come up and make
        // its Qt application.
        if (idle) {
            EXPECT_EQ(idle->client(), object);
            EXPECT_NE(idle->timerId(), 0u);
        }
        object->release();
        EXPECT_EQ(ZuQAppObject::instance(), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
        // The object has to take itself off the pump when it goes, or the next tick would call a
        // deleted client.
        if (idle) {
            EXPECT_EQ(idle->client(), nullptr);
            EXPECT_EQ(idle->timerId(), 0u);
        }
    }
}
