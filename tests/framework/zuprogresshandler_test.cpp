// Progress reports: queued from any thread, delivered in order on the GUI
// thread, cancel final.
#include "framework/zuprogressevent.h"
#include "framework/zuprogresshandler.h"
#include "framework/zuprogresshandlerdelegator.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVector>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// Qt is not built for the thread checker: a queued signal's event is made on
// the reporting thread and freed on the GUI thread behind Qt's own locks,
// which the checker cannot see. Ignore what happens inside such libraries.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

struct Delivered
{
    qint64 position;
    qint64 total;
    QString text;
    bool onGuiThread;
    quint64 sequence;
};

// Records what it is handed; answers cancel from the given report on (0: never).
class RecordingHandler : public ZuProgressHandler
{
public:
    bool handleProgressEvent(ZuProgressEvent* event) override
    {
        EXPECT_EQ(event->handler(), this);
        delivered.append({event->position(), event->total(), event->text(),
                          QThread::currentThread() == qApp->thread(), event->sequence()});
        delete event;
        if (duringHandling)
            duringHandling();
        return cancelAt > 0 && delivered.size() >= cancelAt;
    }

    QVector<Delivered> delivered;
    int cancelAt = 0;
    std::function<void()> duringHandling;
};

// Runs the event loop until the handler holds count reports or time runs out.
bool deliverUntil(const RecordingHandler& handler, int count, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (handler.delivered.size() < count && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return handler.delivered.size() == count;
}

} // namespace

TEST(ProgressHandler, ReportBecomesAnEventOutOfAThousand)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double fraction; const char* text; qint64 position; } cases[] = {
        {0.5, "Copying", 500},
        {0.9999, "", 999},     // truncated, not rounded
        {0.0, "Start", 0},
        {1.0, "Done", 1000},
        {0.0005, "", 0},
        {-0.25, "", -250},
        {std::nan(""), "", 0},  // a broken fraction must not break the report
        {inf, "", 9000000000000000000LL},
        {-inf, "", -9000000000000000000LL},
    };
    RecordingHandler handler;
    for (const auto& c : cases)
        EXPECT_FALSE(handler.progress(c.fraction, QString::fromLatin1(c.text)));
    ASSERT_TRUE(deliverUntil(handler, int(std::size(cases))));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(handler.delivered[i].position, cases[i].position) << cases[i].fraction;
        EXPECT_EQ(handler.delivered[i].total, 1000);
        EXPECT_EQ(handler.delivered[i].text, QString::fromLatin1(cases[i].text));
    }
}

TEST(ProgressHandler, EventHasItsOwnType)
{
    ZuProgressEvent event(nullptr, 3, "x");
    EXPECT_EQ(int(event.type()), 1001);
    EXPECT_EQ(event.total(), 1000);
    // Not queued as a report: no number.
    EXPECT_EQ(event.sequence(), 0u);
}

TEST(ProgressHandler, FirstDeliveryCallEmptiesTheQueueInOrder)
{
    RecordingHandler handler;
    constexpr int kReports = 10;
    for (int i = 0; i < kReports; ++i)
        handler.progress(i / 10.0, QString::number(i));
    EXPECT_EQ(handler.delegator()->pendingCount(), kReports);
    EXPECT_TRUE(handler.delivered.isEmpty()) << "nothing is delivered before the loop runs";

    handler.delegator()->doProgressEvent();
    ASSERT_EQ(handler.delivered.size(), kReports);
    for (int i = 0; i < kReports; ++i)
        EXPECT_EQ(handler.delivered[i].text, QString::number(i));
    // The later posted calls find the queue empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.delivered.size(), kReports);
}

TEST(ProgressHandler, CancelIsFinal)
{
    RecordingHandler handler;
    handler.cancelAt = 2;
    for (int i = 0; i < 5; ++i)
        handler.progress(0.1 * i, QString::number(i));
    handler.delegator()->doProgressEvent();

    // The reports queued behind the cancelling one are dropped unhandled.
    EXPECT_EQ(handler.delivered.size(), 2);
    EXPECT_TRUE(handler.delegator()->isCancelled());
    EXPECT_EQ(handler.delegator()->pendingCount(), 0);

    // Later reports are answered with cancel at once and not queued.
    handler.cancelAt = 0;
    handler.setCancelRequest(false);
    EXPECT_TRUE(handler.progress(0.9, "late"));
    EXPECT_EQ(handler.delegator()->pendingCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.delivered.size(), 2);
}

TEST(ProgressHandler, DisabledHandlerDropsReports)
{
    RecordingHandler handler;
    handler.setProgressDisabled(true);
    EXPECT_FALSE(handler.progress(0.5, "ignored"));
    EXPECT_EQ(handler.delegator()->pendingCount(), 0);
    handler.setProgressDisabled(false);
    handler.progress(0.5, "taken");
    EXPECT_EQ(handler.delegator()->pendingCount(), 1);
    handler.delegator()->doProgressEvent();
}

TEST(ProgressHandler, CancelRequestIsStored)
{
    RecordingHandler handler;
    EXPECT_FALSE(handler.cancelRequest());
    handler.setCancelRequest(true);
    EXPECT_TRUE(handler.cancelRequest());
    handler.setCancelRequest(false);
    EXPECT_FALSE(handler.cancelRequest());
}

TEST(ProgressHandler, ReportsMadeWhileHandlingKeepTheirOrder)
{
    RecordingHandler handler;
    int nested = 0;
    handler.duringHandling = [&] {
        // A long operation reporting again while the handler runs the loop.
        if (nested < 3)
            handler.progress(0.0, QStringLiteral("nested %1").arg(nested++));
        QCoreApplication::processEvents();
    };
    handler.progress(0.0, "first");
    handler.progress(0.0, "second");
    ASSERT_TRUE(deliverUntil(handler, 5));
    QStringList texts;
    for (const Delivered& d : handler.delivered)
        texts << d.text;
    EXPECT_EQ(texts, (QStringList{"first", "second", "nested 0", "nested 1", "nested 2"}));
}

TEST(ProgressHandler, QueuedReportsDieWithTheHandler)
{
    auto* handler = new RecordingHandler;
    for (int i = 0; i < 5; ++i)
        handler->progress(0.2 * i, "pending");
    delete handler;
    // The posted delivery calls must find nothing to touch.
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(ProgressHandler, HandlerDeletedWhileHandlingStopsDelivery)
{
    // A handler whose first report ends its life, as a window closed meanwhile.
    class SelfDeletingHandler : public ZuProgressHandler
    {
    public:
        explicit SelfDeletingHandler(int* calls) : m_calls(calls) {}
        bool handleProgressEvent(ZuProgressEvent* event) override
        {
            delete event;
            ++*m_calls;
            delete this;
            return false;
        }
    private:
        int* m_calls;
    };
    int calls = 0;
    auto* handler = new SelfDeletingHandler(&calls);
    handler->progress(0.1, "a");
    handler->progress(0.2, "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(ProgressHandler, ReportsFromManyThreadsArriveInOrderOnTheGuiThread)
{
    constexpr int kThreads = 4;
    constexpr int kReports = 1000;
    RecordingHandler handler;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&handler, t] {
            for (int i = 0; i < kReports; ++i)
                handler.progress(double(i) / kReports, QStringLiteral("%1:%2").arg(t).arg(i));
        });
    }
    const bool all = deliverUntil(handler, kThreads * kReports);
    for (std::thread& w : workers)
        w.join();
    ASSERT_TRUE(all || deliverUntil(handler, kThreads * kReports)) << handler.delivered.size();

    // The numbers follow the queue, whichever thread reported.
    EXPECT_EQ(handler.delegator()->reportCount(), quint64(kThreads * kReports));
    quint64 sequence = 0;
    int next[kThreads] = {};
    for (const Delivered& d : handler.delivered) {
        ASSERT_TRUE(d.onGuiThread);
        ASSERT_EQ(d.sequence, ++sequence);
        const int t = d.text.section(':', 0, 0).toInt();
        const int i = d.text.section(':', 1).toInt();
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kReports);
}

TEST(ProgressHandler, CancelReachesEveryReportingThread)
{
    constexpr int kThreads = 4;
    RecordingHandler handler;
    handler.cancelAt = 10;
    std::atomic<int> stopped{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            // A worker goes on until told to cancel, as a file transfer does.
            while (!handler.progress(0.5, QString()))
                QThread::usleep(100);
            ++stopped;
        });
    }
    QElapsedTimer timer;
    timer.start();
    while (stopped.load() < kThreads && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(stopped.load(), kThreads);
    EXPECT_EQ(handler.delivered.size(), 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.delivered.size(), 10);
}
