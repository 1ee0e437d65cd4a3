// The application object: progress value and texts, named locations, the
// current application object and its garbage collector.
#include "framework/zuapplication.h"
#include "framework/qguivalue.h"
#include "framework/zugarbagecollector.h"
#include "framework/zuprogressevent.h"
#include "framework/zuprogresshandlerdelegator.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <thread>

namespace {

// QObject::event() hands events of type QEvent::User and above to customEvent(), so overriding
// that one virtual is enough to count them, and no Q_OBJECT macro is needed.
class EventCounter : public QObject
{
public:
    int events = 0;

protected:
    void customEvent(QEvent*) override { ++events; }
};

} // namespace

TEST(Application, StartsEmptyAndBecomesCurrent)
{
    ZuObject owner;
    ZuApplication app(&owner);
    EXPECT_EQ(ZuApplication::current(), &app);
    EXPECT_EQ(app.ownerObject(), &owner);
    EXPECT_TRUE(app.statusText().isEmpty());
    EXPECT_TRUE(app.messageText().isEmpty());
    EXPECT_EQ(app.progressValue(), 0.0);
    ASSERT_NE(app.garbageCollector(), nullptr);
    EXPECT_EQ(app.userObject(), nullptr);
    EXPECT_EQ(app.userView(), nullptr);
    EXPECT_EQ(app.skinNumber(), 0);
    EXPECT_EQ(app.progressValueObject()->parent(), nullptr);
    // QMetaType::type() finds a type by name only once it is registered. Qt has to know a type
    // that way before a queued signal can carry it as an argument.
    EXPECT_TRUE(QMetaType::type("QTextCursor") != QMetaType::UnknownType);

    app.setMessageText("Sorry, you are not allowed to modify this track.");
    EXPECT_EQ(app.messageText(), "Sorry, you are not allowed to modify this track.");
    app.setStatusText("Ready");
    EXPECT_EQ(app.statusText(), "Ready");
    app.setSkinNumber(2);
    EXPECT_EQ(app.skinNumber(), 2);
}

// Each constructor takes over the current place, and a destructor clears it only if its own object
// holds it. No earlier object is remembered, so deleting the second leaves null although the first
// still lives.
TEST(Application, CurrentIsTheNewestLiving)
{
    auto* first = new ZuApplication;
    auto* second = new ZuApplication;
    EXPECT_EQ(ZuApplication::current(), second);
    delete second;
    EXPECT_EQ(ZuApplication::current(), nullptr) << "the first does not come back";
    delete first;
    EXPECT_EQ(ZuApplication::current(), nullptr);

    // An older object going away leaves the newest one current.
    first = new ZuApplication;
    second = new ZuApplication;
    delete first;
    EXPECT_EQ(ZuApplication::current(), second);
    delete second;
    EXPECT_EQ(ZuApplication::current(), nullptr);
}

TEST(Application, ProgressEventSetsValueAndStatus)
{
    ZuApplication app;
    QSignalSpy changes(app.progressValueObject(), SIGNAL(valueChangedSignal(QGuiValue*)));
    // The last column counts signals since the spy was made, not per row. Values come from
    // position / 1000: 250 gives 0.25. The second row reports 250 again, so the count stays at 1,
    // and the row with 1000 raises it to 2.
    const struct { qint64 position; QString text; double value; QString status; int changes; } cases[] = {
        {250, "Copying to a.wav", 0.25, "Copying to a.wav", 1},
        {250, "", 0.25, "Copying to a.wav", 1},        // same fraction: set once; empty text: kept
        {1000, "Done", 1.0, "Done", 2},                 // position equal to total
        {0, "", 0.0, "Done", 3},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(app.handleProgressEvent(new ZuProgressEvent(&app, c.position, c.text)));
        EXPECT_DOUBLE_EQ(app.progressValue(), c.value) << c.position;
        EXPECT_EQ(app.statusText(), c.status) << c.position;
        EXPECT_EQ(changes.count(), c.changes) << c.position;
    }

    app.setCancelRequest(true);
    // A cancel request changes only the answer, not the handling: the report is still applied.
    // That is where the 0.5 (500 of 1000) and the "x" checked at the end of this test come from.
    EXPECT_TRUE(app.handleProgressEvent(new ZuProgressEvent(&app, 500, "x")));
    app.setCancelRequest(false);

    // Once destruction began, events are dropped without effect.
    app.setProgressDisabled(true);
    // The cancel request is set again so that the false below has a meaning: a disabled
    // application answers false even with a cancel pending, and keeps its value and status.
    app.setCancelRequest(true);
    EXPECT_FALSE(app.handleProgressEvent(new ZuProgressEvent(&app, 900, "late")));
    EXPECT_DOUBLE_EQ(app.progressValue(), 0.5);
    EXPECT_EQ(app.statusText(), "x");
}

TEST(Application, ProgressFromAWorkerReachesTheValue)
{
    ZuApplication app;
    // The worker only queues its reports. They are delivered when this thread runs its event loop,
    // so joining before the loop cannot block, and the captured app outlives the thread.
    std::thread worker([&] {
        app.progress(0.25, QString());
        app.progress(0.75, "Export Audio...");
    });
    worker.join();
    QElapsedTimer timer;
    timer.start();
    // The first report has an empty text, which leaves the status empty, so the loop ends only
    // after the second one was handled. Delivery in order then makes 0.75 the final value. The 10
    // second limit turns a lost report into a failed check instead of a hang.
    while (app.statusText().isEmpty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_DOUBLE_EQ(app.progressValue(), 0.75);
    EXPECT_EQ(app.statusText(), "Export Audio...");
}

TEST(Application, HandlingAReportLetsPendingEventsRun)
{
    // Paints and timers go on while the operation reports. (User input is
    // held back too, but input from the window system cannot be faked here.)
    ZuApplication app;
    EventCounter target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // Nothing in this test calls processEvents(), so the posted event can reach the target only if
    // handleProgressEvent() runs the event loop itself.
    app.handleProgressEvent(new ZuProgressEvent(&app, 100, "Importing"));
    EXPECT_EQ(target.events, 1);
}

TEST(Application, PathForProgramFiles)
{
    ZuApplication app;
    // An entry with an empty ProgramFilesDir counts like a missing one and yields the install
    // prefix. Backslashes in a found value come back as forward slashes, and a name other than
    // "Program Files" gives an empty path.
    const struct { QByteArray registry; QString name; QString path; } cases[] = {
        {"", "Program Files", QStringLiteral(ORVANTA_INSTALL_PREFIX)},
        {"", "program files", ""},      // names compare case-sensitively
        {"", "Skin", ""},
        {"", "", ""},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\nProgramFilesDir=/opt/apps\n",
         "Program Files", "/opt/apps"},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\nProgramFilesDir=D:\\Apps\\Sub\n",
         "Program Files", "D:/Apps/Sub"},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\nProgramFilesDir=\n",
         "Program Files", QStringLiteral(ORVANTA_INSTALL_PREFIX)},
    };
    for (const auto& c : cases) {
        const orvanta::test::UserRegistryText registry(c.registry);
        EXPECT_EQ(app.pathFor(c.name, "unused"), c.path) << c.name.toStdString() << " / " << c.registry.constData();
    }
}

TEST(Application, GarbageGoesWithTheApplication)
{
    auto* app = new ZuApplication;
    QPointer<QObject> garbage = new QObject;
    // collect() only lists the object, which is still alive afterwards. Deleting the application
    // takes the collector with it, and the collector then deletes what it still holds; the
    // QPointer turns null when that happens.
    app->garbageCollector()->collect(garbage);
    EXPECT_FALSE(garbage.isNull());
    delete app;
    EXPECT_TRUE(garbage.isNull());
}

// Counts the reports it is handed, also after its own object is gone.
class CountingApplication : public ZuApplication
{
public:
    explicit CountingApplication(int* handled) : m_handled(handled) {}
    bool handleProgressEvent(ZuProgressEvent* event) override
    {
        ++*m_handled;
        return ZuApplication::handleProgressEvent(event);
    }

private:
    // Points to a counter owned by the test, so the count can still be read after the application
    // is deleted. The counter must outlive the object.
    int* m_handled;
};

TEST(Application, ReportsQueuedAtDestructionAreDropped)
{
    int handled = 0;
    auto* app = new CountingApplication(&handled);
    QPointer<ZuProgressHandlerDelegator> delegator = app->delegator();
    app->progress(0.5, "pending");
    EXPECT_EQ(delegator->pendingCount(), 1);
    delete app;
    EXPECT_TRUE(delegator.isNull()) << "the queue goes with the object";
    // Runs whatever was posted to the loop before the deletion. A delivery call that had survived
    // would raise handled above 0 here.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0) << "no report reaches anyone after the destruction";

    // A live object still gets its reports delivered.
    CountingApplication live(&handled);
    live.progress(0.25, "delivered");
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(live.statusText(), "delivered");
}
