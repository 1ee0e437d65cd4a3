// Built into the test copy of the module only: ORVANTA_TEST_DRIVER decides
// whether the stand-alone audio system gets a running driver device
// ("running"), none ("none") or the low-latency driver device over the
// manual test driver, the only driver listed ("manual"); unset leaves the
// module as shipped.
//
// With ORVANTA_TEST_WATCH_START=1 the start is reported on stdout: the first
// paint of the log-in page, with its user name field, the settle pauses the
// driver device took so far and the manual driver's start calls,
//   log-in page painted: user "<name>", pauses <ms ...|none>, driver starts <n>
// and, once a driver runs, the same for the driver:
//   driver running: <name>, pauses <ms ...|none>, driver starts <n>
//
// With ORVANTA_TEST_EDITED_PROJECT=<file> a project of that file with an
// unsaved video track is opened once the project controller exists:
//   project edited: <file>
#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zulumo.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaloginview.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zuregistry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPollMs = 10;
const QString kManualDriverName = QStringLiteral("Manual");

// A driver device that runs without hardware and renders nothing.
class RunningDevice : public ZuAbstractAudio
{
public:
    explicit RunningDevice(IAudioClient* client)
        : ZuAbstractAudio(client)
    {
        m_driverNames = QStringList(QStringLiteral("Test Driver"));
    }

    bool isRunning() override { return true; }
};

ZuAbstractAudio* runningDevice(IAudioClient* client)
{
    return new RunningDevice(client);
}

ZuAbstractAudio* noDevice(IAudioClient*)
{
    return nullptr;
}

// The registry of the manual driver alone.
std::shared_ptr<const ZuRegistry>& manualRegistry()
{
    static std::shared_ptr<const ZuRegistry> registry;
    return registry;
}

ZuAbstractAudio* manualDevice(IAudioClient* client)
{
    return new ZuLumo(client, nullptr, manualRegistry());
}

void listManualDriver()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("registry.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray id = "{00000000-0000-0000-0000-000000000002}";
    file.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\" + kManualDriverName.toUtf8() + "]\nCLSID=" + id + "\n");
    file.write("[HKEY_CLASSES_ROOT\\CLSID\\" + id + "\\InprocServer32]\n@="
               + QByteArray(ZuLumoManualDriver::kServerName) + "\n");
    file.close();
    manualRegistry() = std::make_shared<const ZuRegistry>(QStringList{path});
}

// The settle pauses taken so far, in milliseconds (GUI thread).
QStringList& pauses()
{
    static QStringList taken;
    return taken;
}

void watchedPause(unsigned long ms)
{
    pauses().append(QString::number(ms));
    QThread::msleep(ms);
}

QString startFigures()
{
    const ZuLumoManualDriver* driver = ZuLumoManualDriver::current();
    return QStringLiteral("pauses %1, driver starts %2")
        .arg(pauses().isEmpty() ? QStringLiteral("none") : pauses().join(QLatin1Char(' ')))
        .arg(driver ? driver->startCalls() : 0);
}

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Reports the log-in page's first paint and the driver's start.
class StartWatch : public QObject
{
public:
    explicit StartWatch(QObject* parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll] {
            ZuAudioSys* audio = ZuAudioSys::instance();
            if (!audio || !audio->isDriverLoaded())
                return;
            poll->stop();
            say(QStringLiteral("driver running: %1, %2").arg(audio->driverName(), startFigures()));
        });
        poll->start(kPollMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        auto* page = qobject_cast<CovaLoginView*>(watched);
        if (!page)
            return false;
        m_painted = true;
        const QString user = page->userNameField() ? page->userNameField()->text() : QString();
        say(QStringLiteral("log-in page painted: user \"%1\", %2").arg(user, startFigures()));
        return false;
    }

private:
    bool m_painted = false;
};

bool watching()
{
    return qEnvironmentVariableIntValue("ORVANTA_TEST_WATCH_START") == 1;
}

// Opens the edited project once the main view has made the controller.
void openEditedProject(QObject* parent, const QString& file)
{
    auto* poll = new QTimer(parent);
    QObject::connect(poll, &QTimer::timeout, parent, [poll, file] {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        if (!handler)
            return;
        poll->stop();
        auto* project = new ZuMediaProject;
        project->setFilePath(file);
        handler->setProject(project);
        project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
        if (project->isModified())
            say(QStringLiteral("project edited: %1").arg(file));
    });
    poll->start(kPollMs);
}

void watchStart()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (watching())
        new StartWatch(application);
    const QString edited = qEnvironmentVariable("ORVANTA_TEST_EDITED_PROJECT");
    if (!edited.isEmpty())
        openEditedProject(application, edited);
}

struct InstallProbe
{
    InstallProbe()
    {
        const QByteArray choice = qgetenv("ORVANTA_TEST_DRIVER");
        if (choice == "running") {
            ZuAudioSysApp::setDeviceFactory(&runningDevice);
        } else if (choice == "none") {
            ZuAudioSysApp::setDeviceFactory(&noDevice);
        } else if (choice == "manual") {
            listManualDriver();
            ZuAudioSysApp::setDeviceFactory(&manualDevice);
        }
        if (watching())
            ZuLumo::setSettlePause(&watchedPause);
    }
};

const InstallProbe installProbe;

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchStart)
