/*
 * Mixes the metronome and the other sources for the stand-alone program and turns its control
 * values into actions. The constructor registers the values; a change arrives in valueChanged,
 * which runs the matching action and sets push buttons back to 0, while the metronome switch is
 * mirrored into the metronome itself. Undo, redo, erase and save work on the handler's current
 * project and do nothing without one. process() runs on the audio thread, so the sources it mixes
 * must not be released while still attached.
 */
#include "cova/shell/covaprocess.h"

#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiomixer.h"
#include "audio/zumetronome.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "framework/qguivalue.h"
#include "framework/zumenufactory.h"
#include "framework/zuresourcebundle.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSettings>

#include <memory>

namespace {

constexpr char kProcessDriverKey[] = "audio/driver";
constexpr int kProcessMetronomePort = 0;

// Null both when there is no handler and when no project is open, so callers need one check for
// the two cases.
ZuMediaProject* currentOpenProject()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}

} // namespace

CovaProcess::CovaProcess(ZuObject* owner)
    : CovaBaseProcess(QStringLiteral("CovaProcess"), owner)
{
    registerResourceBundle();
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->createDefaultOutput();
    mediaProjectClient();
    createMessageCenter();
    m_metronome = new ZuMetronome(ZuTransport::instance(), nullptr);
    addSource(m_metronome, false, kProcessMetronomePort);

    const struct
    {
        const char* name;
        int id;
    } values[] = {
        {"Audio Devices", kAudioDevices}, {"Mixer", kMixer}, {"Metronome", kMetronome}, {"Erase", kErase},
        {"Undo", kUndo},                  {"Redo", kRedo},   {"Save", kSave},
    };
    // Has to come before the valueById calls here and in readIoSettings, which use the result
    // without a check.
    for (const auto& value : values)
        addValue(QLatin1String(value.name), value.id, 0.0, true, false);
    // valueChanged has no case for kMixer, so this 1.0 stays and is not reset like a push button.
    valueById(kMixer)->setValue(1.0);

    if (ZuTransport* transport = ZuTransport::instance())
        transport->valueById(ZuTransport::LocateLastStartId)->setValue(1.0);
    readIoSettings();
}

CovaProcess::~CovaProcess()
{
    // Audio is suspended before the metronome is taken out, because process() mixes the sources on
    // another thread.
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        audio->suspend();
    if (ZuMediaProjectClient* mediaClient = client()) {
        // Taken off before the log-out, which then has no handler left to report to.
        mediaClient->setProgressHandler(nullptr);
        mediaClient->logout();
    }
    if (m_metronome) {
        // Detached first and released second, so the source list never holds a released metronome.
        removeSource(m_metronome, -1);
        m_metronome->release();
        m_metronome = nullptr;
    }
}

// Audio thread.
bool CovaProcess::process()
{
    // When no new render is due, the result of the last one is reported. Once this test lets a
    // render begin, each way out has to go through finishProcessing.
    if (!needsProcessing())
        return hasOutput();
    // The render began above and ends here, transport or not.
    if (!ZuTransport::instance())
        return finishProcessing(false);
    return finishProcessing(mixSources());
}

void CovaProcess::readIoSettings()
{
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    QString driver = settings->value(QLatin1String(kProcessDriverKey)).toString();
    // Affects the displayed text alone; no driver is selected here.
    if (driver.isEmpty())
        driver = QLatin1String(kNoAudioDriver);
    valueById(kAudioDevices)->setText(driver);
}

void CovaProcess::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    // Separates a press from the reset: Undo set to 1.0 runs undo, and the 0.0 written at the end
    // comes in untriggered and runs nothing.
    const bool triggered = value->value() > 0.0;
    switch (value->id()) {
    case kAudioDevices:
        if (triggered)
            chooseAudioDriver(value);
        break;
    case kMetronome:
        if (m_metronome) {
            if (QGuiValue* active = m_metronome->valueByName(QStringLiteral("Active")))
                active->setValue(value->value());
        }
        // Returns instead of breaking, so the switch keeps its on or off state.
        return;
    case kErase:
        if (triggered)
            eraseSelectedClips();
        break;
    case kUndo:
        // The condition folds both tests into the pointer: it is null on a reset as well as
        // without an open project.
        if (ZuMediaProject* project = triggered ? currentOpenProject() : nullptr)
            project->undo();
        break;
    case kRedo:
        if (ZuMediaProject* project = triggered ? currentOpenProject() : nullptr)
            project->redo();
        break;
    case kSave:
        if (triggered)
            saveCurrentProject();
        break;
    default:
        return;
    }
    // Push buttons: back to 0, which comes here once more and stops.
    value->setValue(0.0);
}

void CovaProcess::chooseAudioDriver(QGuiValue* value)
{
    ZuAudioSys* audio = ZuAudioSys::instance();
    ZuAbstractAudio* device = audio ? audio->device() : nullptr;
    if (!device)
        return;
    const QStringList names = device->driverNames();
    // The menu has no parent, so the unique_ptr deletes it on each way out. The chosen action
    // belongs to it and is valid only within this method.
    const std::unique_ptr<QMenu> menu(ZuMenuFactory::createMenu(QString(), nullptr));
    for (const QString& name : names)
        menu->addAction(name);
    QAction* chosen = ZuMenuFactory::exec(menu.get(), QCursor::pos());
    // A menu closed without a choice gives null, and driver and text stay as they are.
    if (!chosen)
        return;
    // The driver is selected by its position in the list the menu was filled from: with drivers
    // "A" and "B", choosing "B" gives index 1.
    const int index = names.indexOf(chosen->text());
    if (index < 0)
        return;
    audio->selectDriver(index);
    value->setText(chosen->text());
}

void CovaProcess::eraseSelectedClips()
{
    ZuMediaProject* project = currentOpenProject();
    ZuMediaTrack* root = project ? project->rootNode() : nullptr;
    if (!root)
        return;
    // A list of its own, so erasing clips from the project during the loop does not disturb the
    // iteration.
    const QList<ZuMediaClip*> selected = root->allSelectedClips();
    // The handler needs no check here, since a current project can only have come from it.
    for (ZuMediaClip* clip : selected)
        ZuMediaProjectHandler::instance()->eraseClip(clip, true);
}

// A project that could not be written stays modified, and the user hears of it.
void CovaProcess::saveCurrentProject()
{
    ZuMediaProject* project = currentOpenProject();
    if (!project)
        return;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // Both outcomes are passed on through the handler: a success as its projectSaved signal, a
    // failure as its message box.
    if (project->save(QLatin1String(kDocumentType), handler)) {
        // As the controller's own saves: the status line and the cloud
        // client's note of the local copy hear of it.
        if (handler)
            emit handler->projectSaved(project);
        return;
    }
    // The project controller's box, which says why.
    if (handler)
        handler->showSaveFailure(project);
}
