#include "platform/zuthreadtimer.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <glib.h>
#include <mutex>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

struct TimerEntry
{
    quintptr id = 0;
    ZuThreadTimerProc proc = nullptr;
};

// Running timers of the whole process; ids are unique while running. A
// standard mutex, so thread sanitizer builds see the locking.
struct TimerTable
{
    std::mutex mutex;
    QHash<quintptr, GSource*> sources;
    quintptr lastId = 0;
};

TimerTable& timerTable()
{
    static TimerTable t;
    return t;
}

bool isProcessMainThread()
{
    if (syscall(SYS_gettid) == getpid())
        return true;
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// The context whose loop runs on this thread: the one a Qt thread or a host
// pushed, else the global default, but only on the main thread, so a timer
// never fires on another thread than its starter's.
GMainContext* callingThreadContext()
{
    if (GMainContext* context = g_main_context_get_thread_default())
        return context;
    return isProcessMainThread() ? g_main_context_default() : nullptr;
}

quint32 tickCount()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u);
}

gboolean dispatchTimer(gpointer data)
{
    const TimerEntry* entry = static_cast<const TimerEntry*>(data);
    // GLib keeps the entry alive until this dispatch returns, even when the
    // procedure kills its own timer.
    entry->proc(nullptr, ZuThreadTimer::kThreadTimerMessage, entry->id, tickCount());
    return G_SOURCE_CONTINUE;
}

void freeEntry(gpointer data)
{
    delete static_cast<TimerEntry*>(data);
}

} // namespace

quintptr ZuThreadTimer::set(unsigned intervalMs, ZuThreadTimerProc proc)
{
    GMainContext* context = callingThreadContext();
    if (!context || !proc)
        return 0;

    TimerTable& t = timerTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    quintptr id = t.lastId;
    do {
        ++id;
    } while (id == 0 || t.sources.contains(id));
    t.lastId = id;

    auto* entry = new TimerEntry {id, proc};
    GSource* source = g_timeout_source_new(intervalMs);
    g_source_set_callback(source, dispatchTimer, entry, freeEntry);
    g_source_attach(source, context);
    t.sources.insert(id, source);
    return id;
}

bool ZuThreadTimer::kill(quintptr timerId)
{
    GSource* source = nullptr;
    {
        TimerTable& t = timerTable();
        std::lock_guard<std::mutex> lock(t.mutex);
        source = t.sources.take(timerId);
    }
    if (!source)
        return false;
    g_source_destroy(source);
    g_source_unref(source);
    return true;
}
