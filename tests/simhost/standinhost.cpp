// A stand-in for a host audio application: loads liborvanta.so the way a
// host's plug-in shell does and drives the plug-in interface from a list of
// steps given on the command line, running a GLib main loop as the host's
// message loop. Reports what a host can see on stdout, one line per step.
// Its host objects are the simulated host's.
#include "entry/izuplugininterface.h"
#include "framework/sdkbase/funknown.h"
#include "platform/zunativemessage.h"
#include "framework/sdkbase/ipluginbase.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simhost.h"
#include "simhost/simwindow.h"
#include "simhost/simwindowservice.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

#include <dlfcn.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const QEvent::Type kTickEvent = QEvent::Type(QEvent::User + 1);
const char kLibraryOption[] = "--library=";
const char kOwnQtOption[] = "--own-qt";
const char kRunStep[] = "run:";
const char kViewStep[] = "view:";
const char kPullStep[] = "pull:";
constexpr int kExitUsage = 2;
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
    "  view:<name> opens the window <name>Window of a template the module registered, its\n"
    "              view in a host widget (view=1), or view=0 without such a template\n"
    "  pull:<frames> reads frames, on this thread, from the stream the module asked the host\n"
    "              to pull (pull=<frames read, or the read's failure>; pull=none without one)\n"
    "Prints \"done\" at the end.\n";

// Counts deliveries of its own posted event and posts the next one, so
// every delivery round adds one.
class TickCounter : public QObject
{
public:
    int ticks = 0;

    void start() { QCoreApplication::postEvent(this, new QEvent(kTickEvent)); }

    bool event(QEvent* event) override
    {
        if (event->type() != kTickEvent)
            return QObject::event(event);
        ++ticks;
        start();
        return true;
    }
};

gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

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
    return seenApplications().indexOf(app) + 1;
}

// The pull step: one read of the stream the module asked the host to pull.
void pullStep(SimHost::SimHost& host, const char* frames)
{
    SimHost::SimAudioStreamService* service = host.audioStreamService();
    if (!service->stream()) {
        std::printf("pull=none\n");
    } else {
        std::printf("pull=%d\n", int(service->pull(std::int32_t(std::atoi(frames)))));
    }
    std::fflush(stdout);
}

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
    if (instances.isEmpty() || instances.first()->queryInterface(Tarvik::IPluginBase::iid, &base) != Tarvik::kResultOk)
        return nullptr;
    return static_cast<Tarvik::IPluginBase*>(base);
}

} // namespace

int main(int argc, char** argv)
{
    std::string library = ORVANTA_MODULE_PATH;
    bool ownQt = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strncmp(argv[first], kLibraryOption, sizeof(kLibraryOption) - 1) == 0) {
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
    int hostArgc = 1;
    if (ownQt)
        hostApplication = std::make_unique<QApplication>(hostArgc, argv);

    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "standin-host: %s\n", dlerror());
        return 2;
    }
    using CreateFn = IZuPlugInterface* (*)();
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
    simHost.windowService()->setParentMaker([&hostWidgets](SimHost::SimWindow*, int width, int height) -> void* {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        auto* widget = new QWidget;
        widget->resize(width, height);
        hostWidgets.append(widget);
        return reinterpret_cast<void*>(quintptr(widget->winId()));
    });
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
    for (int i = first; i < argc && result == 0; ++i) {
        const char* step = argv[i];
        if (std::strcmp(step, "init") == 0) {
            shell->init();
        } else if (std::strcmp(step, "exit") == 0) {
            shell->exit();
        } else if (std::strcmp(step, "create") == 0) {
            instances.append(shell->createInstance());
            say("qapp=%d", applicationNumber());
        } else if (std::strcmp(step, "release") == 0) {
            if (!instances.isEmpty())
                instances.takeFirst()->release();
        } else if (std::strcmp(step, "delete") == 0) {
            delete shell;
            shell = nullptr;
        } else if (std::strncmp(step, kRunStep, sizeof(kRunStep) - 1) == 0) {
            const int ms = std::atoi(step + sizeof(kRunStep) - 1);
            std::unique_ptr<TickCounter> counter;
            if (QCoreApplication::instance()) {
                counter = std::make_unique<TickCounter>();
                counter->start();
            }
            g_timeout_add(guint(ms), quitLoop, loop);
            g_main_loop_run(loop);
            say("ticks=%d", counter ? counter->ticks : 0);
        } else if (std::strcmp(step, "cursor") == 0) {
            ZuNativeMessage message;
            message.message = ZuNativeMessage::kSetCursor;
            long result = 0;
            QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            const bool filtered = dispatcher &&
                dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"),
                                              &message, &result);
            say("cursor-filtered=%d", filtered ? 1 : 0);
        } else if (std::strcmp(step, "log") == 0) {
            for (const QString& line : simHost.log().since(logMark))
                std::printf("log: %s\n", line.toLocal8Bit().constData());
            logMark = simHost.log().mark();
            std::fflush(stdout);
        } else if (std::strcmp(step, "initialize") == 0 || std::strcmp(step, "terminate") == 0) {
            const bool init = step[0] == 'i';
            Tarvik::IPluginBase* base = pluginBase(instances);
            if (!init)
                closeWindows();
            const int answer = !base ? -1 : init ? base->initialize(simHost.context()) : base->terminate();
            if (base)
                base->release();
            std::printf("%s=%d\n", step, answer);
            std::fflush(stdout);
        } else if (std::strncmp(step, kViewStep, sizeof(kViewStep) - 1) == 0) {
            const QString name = QString::fromUtf8(step + sizeof(kViewStep) - 1) + QStringLiteral("Window");
            Tarvik::IHostWindow* window = nullptr;
            const bool known = simHost.windowService()->templateNames().contains(name);
            if (known && simHost.windowService()->openWindow(name.toUtf8().constData(), nullptr, &window) == Tarvik::kResultOk && window) {
                window->prepare();
                window->show(1);
            }
            say("view=%d", window ? 1 : 0);
        } else if (std::strncmp(step, kPullStep, sizeof(kPullStep) - 1) == 0) {
            pullStep(simHost, step + sizeof(kPullStep) - 1);
        } else if (std::strcmp(step, "live") == 0) {
            say("live=%d", simHost.liveBeyondOwn());
        } else {
            std::fprintf(stderr, "standin-host: unknown step %s\n\n%s", step, kUsage);
            result = kExitUsage;
        }
    }
    g_main_loop_unref(loop);
    closeWindows();
    for (Tarvik::FUnknown* instance : instances)
        instance->release();
    delete shell;
    hostApplication.reset();
    if (result == 0)
        std::printf("done\n");
    return result;
}
