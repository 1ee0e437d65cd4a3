// A stand-in for a host audio application: loads liborvanta.so the way a
// host's plug-in shell does and drives the plug-in interface from a list of
// steps given on the command line, running a GLib main loop as the host's
// message loop. Reports what a host can see on stdout, one line per step.
// Its host objects are the simulated host's.
#include "entry/izuplugininterface.h"
#include "framework/sdkbase/funknown.h"
#include "platform/zunativemessage.h"
#include "framework/sdkbase/ipluginbase.h"
#include "host/hostapi/iplugcontroller.h"
#include "simhost/simattributelist.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtrack.h"
#include "simhost/simtransport.h"
#include "simhost/simwindow.h"
#include "simhost/simwindowservice.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

#include <csignal>
#include <dlfcn.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A type of its own in Qt's user range, so TickCounter can tell its event from the others it
// receives.
const QEvent::Type kTickEvent = QEvent::Type(QEvent::User + 1);
const char kLibraryOption[] = "--library=";
const char kOwnQtOption[] = "--own-qt";
// The step names with a colon are prefixes: sizeof minus 1 leaves out the closing zero, so "run:"
// compares 4 characters and the argument starts at offset 4.
const char kRunStep[] = "run:";
const char kViewStep[] = "view:";
const char kPullStep[] = "pull:";
const char kProjectStep[] = "project:";
const char kPlayStep[] = "play:";
constexpr int kExitUsage = 2;
// The section the module keeps a track's identity in.
const char kTrackSection[] = "ZuMox3HostTrack";
// How long the play step waits for the first read of its thread, in steps.
constexpr int kFirstReadMs = 10000;
// With the limit above this allows at most 1000 rounds of waiting.
constexpr int kFirstReadPollMs = 10;
// The size of the host's window for a view.
constexpr int kHostWindowWidth = 1024;
constexpr int kHostWindowHeight = 730;
const char kUsage[] =
    "Usage: orvanta-standin-host [--library=<path>] [--own-qt] step...\n"
    "Loads liborvanta.so as a host's plug-in shell does and runs the steps in order.\n"
    "\n"
    "Options:\n"
    "  --library=<path>  the module to load (default: " ORVANTA_MODULE_PATH ")\n"
    "  --own-qt          make a Qt application first, as a Qt-based host has one\n"
    "  -h, --help        show this text and end\n"
    "\n"
    "Steps:\n"
    "  init      the plug-in interface's init\n"
    "  exit      the plug-in interface's exit\n"
    "  create    createInstance; prints the Qt application seen afterwards (qapp=N)\n"
    "  release   releases the oldest instance still held\n"
    "  delete    deletes the plug-in interface\n"
    "  run:<ms>  runs the loop; prints how many pump ticks delivered Qt events\n"
    "  cursor    whether Qt's native filters swallow a cursor message\n"
    "  log       the calls across the boundary since the last log step (log: ...)\n"
    "  live      how many simulated host objects are alive beyond the host's own (live=N)\n"
    "  initialize  initialises the oldest instance with the host's context (initialize=R)\n"
    "  terminate   terminates it after the host closed its windows (terminate=R)\n"
    "  view:<name> opens the window <name>Window in a host widget, with the instance's\n"
    "              controller as view source (a template of the host's own unless the module\n"
    "              registered one); view=1 when the view is attached, else view=0\n"
    "  close     the user closes the host's windows (closed=N)\n"
    "  project:<name>[:<type>,...]  opens a host project with a track of each type (audio,\n"
    "              midi, instrument, folder) and reports its edits (project=<tracks>)\n"
    "  mirrored  how many tracks of the active project carry the module's identity (mirrored=N)\n"
    "  closeproject  the user closes the active project (closeproject=1, or 0 without one)\n"
    "  play:<frames>:<ms>  starts the host's transport; while the module lets the host pull,\n"
    "              a host thread reads blocks of frames for ms milliseconds of the loop; then\n"
    "              stops (play=<reads> failures=<failed reads>; play=none when not asked)\n"
    "  pull:<frames> reads frames, on this thread, from the stream the module asked the host\n"
    "              to pull (pull=<frames read, or the read's failure>; pull=none without one)\n"
    "  xfsz      the process's SIGXFSZ setting (xfsz=default, ignore or handler)\n"
    "Prints \"done\" at the end.\n";

// Counts deliveries of its own posted event and posts the next one, so
// every delivery round adds one.
class TickCounter : public QObject
{
public:
    int ticks = 0;

    // Qt takes ownership of a posted event and deletes it after delivery, so it has to come from
    // new.
    void start() { QCoreApplication::postEvent(this, new QEvent(kTickEvent)); }

    bool event(QEvent* event) override
    {
        if (event->type() != kTickEvent)
            return QObject::event(event);
        ++ticks;
        // Posted rather than sent, so the next tick comes from the event loop and not from a
        // recursion in here.
        start();
        return true;
    }
};

gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    // Removes the timer, so it fires once and cannot quit a later run of the same loop.
    return G_SOURCE_REMOVE;
}

// The pointers serve for comparing and are not owned. The list is made on first use and lives
// until the process ends, so numbers stay the same across steps.
QList<QCoreApplication*>& seenApplications()
{
    static QList<QCoreApplication*> seen;
    return seen;
}

// 0 without a Qt application, otherwise its number in the order first seen.
int applicationNumber()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    if (!seenApplications().contains(app))
        seenApplications().append(app);
    // The first application seen is 1; a different one seen later is 2, which shows that the
    // application was replaced.
    return seenApplications().indexOf(app) + 1;
}

// The pull step: one read of the stream the module asked the host to pull.
void pullStep(SimHost::SimHost& host, const char* frames)
{
    SimHost::SimAudioStreamService* service = host.audioStreamService();
    if (!service->stream()) {
        std::printf("pull=none\n");
    } else {
        // Text that is no number reads as 0 frames. The same field prints a count or the read's
        // failure code.
        std::printf("pull=%d\n", int(service->pull(std::int32_t(std::atoi(frames)))));
    }
    // Output to a pipe is buffered in blocks; flushing lets a reader see this line even if a later
    // step crashes.
    std::fflush(stdout);
}

// Runs the host's message loop for ms milliseconds.
void runLoop(GMainLoop* loop, int ms)
{
    // Set before the loop runs because g_main_loop_run blocks until quitLoop. The timer joins the
    // default context, which is also the one main gives the loop.
    g_timeout_add(guint(ms), quitLoop, loop);
    g_main_loop_run(loop);
}

// Tracks below the node (folders' tracks included) whose attributes hold the
// module's identity section.
int mirroredTracks(SimHost::SimNode* parent)
{
    int count = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        SimHost::SimNode* child = parent->childAt(i);
        if (child->attributes()->keys().contains(QLatin1String(kTrackSection)))
            ++count;
        // The start node itself is not counted: a marked folder with two marked tracks inside adds
        // 3 to its parent's count.
        count += mirroredTracks(child);
    }
    return count;
}

// The project step: "name" or "name:type,type,...".
int openProject(SimHost::SimHost& host, const char* argument)
{
    // "Song:audio,midi" splits into "Song" and "audio,midi"; anything after a second colon is
    // ignored.
    const QStringList parts = QString::fromUtf8(argument).split(QLatin1Char(':'));
    SimHost::SimProject* project = host.projectManager()->open(parts.first());
    const QStringList types = parts.size() > 1 ? parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    int number = 0;
    // The number runs across the types, not per type: "audio,audio,midi" makes "audio 1", "audio
    // 2" and "midi 3", and the result is 3.
    for (const QString& type : types)
        host.addTrack(project->arrangement(), type.toUtf8(), QStringLiteral("%1 %2").arg(type).arg(++number));
    // Flushed once the tracks are added and before the caller prints the step's line.
    host.flush();
    return types.size();
}

// The play step: "frames:ms".
void playStep(SimHost::SimHost& host, GMainLoop* loop, const char* argument)
{
    // "512:200" means blocks of 512 frames for 200 ms; a missing part reads as 0.
    const QStringList parts = QString::fromUtf8(argument).split(QLatin1Char(':'));
    const int frames = parts.value(0).toInt();
    const int ms = parts.value(1).toInt();
    SimHost::SimAudioStreamService* service = host.audioStreamService();
    // The transport starts before the service is asked for a thread, so the failing branch below
    // has to stop it again.
    host.transport()->start();
    if (!service->startThread(std::int32_t(frames))) {
        host.transport()->stop();
        std::printf("play=none\n");
        std::fflush(stdout);
        return;
    }
    // Waits in slices of the message loop, so the module's own loop work goes on meanwhile. If the
    // first read comes after 25 ms, the check after the third slice ends the wait, and the full ms
    // follow from there.
    for (int waited = 0; service->threadReads() == 0 && waited < kFirstReadMs; waited += kFirstReadPollMs)
        runLoop(loop, kFirstReadPollMs);
    runLoop(loop, ms);
    // Taken before anything stops, so the printed numbers cover the playing time and not the
    // shutdown.
    const int reads = service->threadReads();
    const int failures = service->threadFailures();
    host.transport()->stop();
    service->stopThread();
    std::printf("play=%d failures=%d\n", reads, failures);
    std::fflush(stdout);
}

// The format must hold exactly one int conversion; the line end is added here, and the flush keeps
// the steps' lines in order for a reader.
void say(const char* format, int value)
{
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

// The oldest instance's IPluginBase, with a reference, or null.
Tarvik::IPluginBase* pluginBase(const QList<Tarvik::FUnknown*>& instances)
{
    void* base = nullptr;
    // A successful query adds a reference that the caller has to release; an empty list and a
    // refused query both give null.
    if (instances.isEmpty() || instances.first()->queryInterface(Tarvik::IPluginBase::iid, &base) != Tarvik::kResultOk)
        return nullptr;
    return static_cast<Tarvik::IPluginBase*>(base);
}

} // namespace

// Reads the options, loads the module, runs the steps in order and then takes things down in a
// fixed order. Exit code 2 stands for a usage error as well as a module that cannot be loaded or
// gives no interface.
int main(int argc, char** argv)
{
    std::string library = ORVANTA_MODULE_PATH;
    bool ownQt = false;
    int first = 1;
    // Options end at the first argument without a leading dash; one given after a step is taken
    // for a step and rejected as unknown.
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strncmp(argv[first], kLibraryOption, sizeof(kLibraryOption) - 1) == 0) {
            // "--library=" has 10 characters, so the path starts at offset 10.
            library = argv[first] + sizeof(kLibraryOption) - 1;
        } else if (std::strcmp(argv[first], kOwnQtOption) == 0) {
            ownQt = true;
        } else if (std::strcmp(argv[first], "--help") == 0 || std::strcmp(argv[first], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "standin-host: unknown option %s\n\n%s", argv[first], kUsage);
            return kExitUsage;
        }
    }

    std::unique_ptr<QApplication> hostApplication;
    // QApplication keeps a reference to this count, so it has to be a variable that outlives the
    // application. The value 1 shows Qt the program name and none of the steps.
    int hostArgc = 1;
    if (ownQt)
        hostApplication = std::make_unique<QApplication>(hostArgc, argv);

    // RTLD_NOW resolves the functions at load, so a missing symbol is reported here and not in the
    // middle of a step; RTLD_LOCAL keeps the module's symbols from libraries loaded later.
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "standin-host: %s\n", dlerror());
        return 2;
    }
    using CreateFn = IZuPlugInterface* (*)();
    // dlsym knows nothing of the signature, so CreateFn must match what the module exports.
    auto create = reinterpret_cast<CreateFn>(dlsym(module, "CreatePlugInterface"));
    if (!create) {
        std::fprintf(stderr, "standin-host: no CreatePlugInterface\n");
        return 2;
    }
    IZuPlugInterface* shell = create();
    if (!shell) {
        std::fprintf(stderr, "standin-host: CreatePlugInterface answered null\n");
        return 2;
    }

    SimHost::SimHost simHost;
    // Host widgets of the windows the view step opened, parents of their views.
    QList<QWidget*> hostWidgets;
    // Called by the service while a window opens. Widgets need a QApplication, and a plain
    // QCoreApplication fails the cast too; the null answer then leaves the view unattached and the
    // view step prints 0.
    simHost.windowService()->setParentMaker([&hostWidgets](SimHost::SimWindow*, int width, int height) -> void* {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        auto* widget = new QWidget;
        widget->resize(width, height);
        widget->show();
        hostWidgets.append(widget);
        // Asking for winId makes Qt create the native window, whose handle becomes the view's
        // parent.
        return reinterpret_cast<void*>(quintptr(widget->winId()));
    });
    // Windows close first, so the views are removed while their parent widgets still exist. The
    // loop walks the copy windows returns, since each close shrinks the service's own list.
    auto closeWindows = [&] {
        for (SimHost::SimWindow* window : simHost.windowService()->windows())
            simHost.windowService()->close(window);
        qDeleteAll(hostWidgets);
        hostWidgets.clear();
    };
    int logMark = 0;
    QList<Tarvik::FUnknown*> instances;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int result = 0;
    // An unknown step sets result and ends the loop; the steps before it have already run, and the
    // cleanup below still follows.
    for (int i = first; i < argc && result == 0; ++i) {
        const char* step = argv[i];
        if (std::strcmp(step, "init") == 0) {
            shell->init();
        } else if (std::strcmp(step, "exit") == 0) {
            shell->exit();
        } else if (std::strcmp(step, "create") == 0) {
            // The list keeps the reference createInstance gave until a release step or the end of
            // main.
            instances.append(shell->createInstance());
            say("qapp=%d", applicationNumber());
        } else if (std::strcmp(step, "release") == 0) {
            // Taken from the front, so the oldest goes first; without an instance the step does
            // nothing.
            if (!instances.isEmpty())
                instances.takeFirst()->release();
        } else if (std::strcmp(step, "delete") == 0) {
            delete shell;
            // Nulled so that the delete at the end of main does nothing. Steps that call the
            // interface belong before this one.
            shell = nullptr;
        } else if (std::strncmp(step, kRunStep, sizeof(kRunStep) - 1) == 0) {
            const int ms = std::atoi(step + sizeof(kRunStep) - 1);
            std::unique_ptr<TickCounter> counter;
            // Without a Qt application at the start of the step nothing is counted and ticks is 0,
            // even if one appears during the run.
            if (QCoreApplication::instance()) {
                counter = std::make_unique<TickCounter>();
                counter->start();
            }
            runLoop(loop, ms);
            say("ticks=%d", counter ? counter->ticks : 0);
        } else if (std::strcmp(step, "cursor") == 0) {
            ZuNativeMessage message;
            message.message = ZuNativeMessage::kSetCursor;
            // The filter's own answer, which hides the exit code of the same name inside this
            // branch.
            long result = 0;
            QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            // Without an event dispatcher there are no filters to ask, and the step prints 0.
            const bool filtered = dispatcher &&
                dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"),
                                              &message, &result);
            say("cursor-filtered=%d", filtered ? 1 : 0);
        } else if (std::strcmp(step, "log") == 0) {
            for (const QString& line : simHost.log().since(logMark))
                std::printf("log: %s\n", line.toLocal8Bit().constData());
            // Moves the mark past the printed lines, so the next log step starts after them.
            logMark = simHost.log().mark();
            std::fflush(stdout);
        } else if (std::strcmp(step, "initialize") == 0 || std::strcmp(step, "terminate") == 0) {
            // The two names differ in their first letter, which is enough to tell them apart here.
            const bool init = step[0] == 'i';
            Tarvik::IPluginBase* base = pluginBase(instances);
            // The views have to be removed and released while the plug-in is still initialised.
            if (!init)
                closeWindows();
            // Prints -1 when there is no instance or it has no IPluginBase; otherwise the
            // plug-in's own result.
            const int answer = !base ? -1 : init ? base->initialize(simHost.context()) : base->terminate();
            if (base)
                base->release();
            std::printf("%s=%d\n", step, answer);
            std::fflush(stdout);
        } else if (std::strncmp(step, kViewStep, sizeof(kViewStep) - 1) == 0) {
            // The instance's controller is the view source of the host's window.
            void* found = nullptr;
            if (instances.isEmpty()
                || instances.first()->queryInterface(Tarvik::IPlugController::iid, &found) != Tarvik::kResultOk)
                found = nullptr;
            auto* controller = static_cast<Tarvik::IPlugController*>(found);
            SimHost::SimWindow* window = simHost.windowService()->openView(
                QString::fromUtf8(step + sizeof(kViewStep) - 1), controller, kHostWindowWidth, kHostWindowHeight);
            // The window took its own reference to the controller, so the one from the query can
            // go.
            if (controller)
                controller->release();
            say("view=%d", window && window->isAttached() ? 1 : 0);
        } else if (std::strcmp(step, "close") == 0) {
            // Counted before closing, as the list is empty afterwards.
            const int open = simHost.windowService()->windows().size();
            closeWindows();
            say("closed=%d", open);
        } else if (std::strncmp(step, kProjectStep, sizeof(kProjectStep) - 1) == 0) {
            say("project=%d", openProject(simHost, step + sizeof(kProjectStep) - 1));
        } else if (std::strcmp(step, "closeproject") == 0) {
            SimHost::SimProject* active = simHost.projectManager()->active();
            // The pointer is used below just as a yes or no, not followed after the close.
            if (active)
                simHost.projectManager()->close(active);
            say("closeproject=%d", active ? 1 : 0);
        } else if (std::strcmp(step, "mirrored") == 0) {
            SimHost::SimProject* active = simHost.projectManager()->active();
            // Without an active project the answer is 0, the same as for a project with no marked
            // tracks.
            say("mirrored=%d", active ? mirroredTracks(active->arrangement()) : 0);
        } else if (std::strncmp(step, kPlayStep, sizeof(kPlayStep) - 1) == 0) {
            playStep(simHost, loop, step + sizeof(kPlayStep) - 1);
        } else if (std::strncmp(step, kPullStep, sizeof(kPullStep) - 1) == 0) {
            pullStep(simHost, step + sizeof(kPullStep) - 1);
        } else if (std::strcmp(step, "live") == 0) {
            say("live=%d", simHost.liveBeyondOwn());
        } else if (std::strcmp(step, "xfsz") == 0) {
            struct sigaction current = {};
            // A null new action makes sigaction report the current setting without changing it.
            sigaction(SIGXFSZ, nullptr, &current);
            const char* setting = current.sa_handler == SIG_DFL   ? "default"
                                  : current.sa_handler == SIG_IGN ? "ignore"
                                                                  : "handler";
            std::printf("xfsz=%s\n", setting);
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "standin-host: unknown step %s\n\n%s", step, kUsage);
            result = kExitUsage;
        }
    }
    g_main_loop_unref(loop);
    // The order from here matters: views go before the instances that made them, instances before
    // the plug-in interface, and the Qt application last, after the widgets that need it.
    closeWindows();
    SimHost::SimProjectManager* projects = simHost.projectManager();
    // The list is asked for again in each round because closing changes it; the last project goes
    // first.
    while (!projects->projects().isEmpty())
        projects->close(projects->projects().last());
    // Gives back the references of instances no release step took.
    for (Tarvik::FUnknown* instance : instances)
        instance->release();
    delete shell;
    // Reset by hand so the application ends here, before the locals of main are destroyed. It is
    // empty without --own-qt, and an application the module made is not touched.
    hostApplication.reset();
    // Seeing "done" therefore means that the steps were all recognised and run.
    if (result == 0)
        std::printf("done\n");
    return result;
}
