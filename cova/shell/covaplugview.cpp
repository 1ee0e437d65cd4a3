/*
 * Sets up the stand-alone window around a process object it creates itself, and connects that
 * object to the mixer's default output. The output may not be there at construction, so
 * connectOutput is tried then and again from audioDriverStarted; m_output records that it worked.
 * Destruction runs the other way: pages first, then the mixer connection, then the process object.
 */
#include "cova/shell/covaplugview.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "cova/shell/covaprocess.h"
#include "framework/imagepath.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "plugins/zumox3plugins.h"

#include <QApplication>
#include <QSettings>

#include <memory>

namespace {

constexpr int kProcessOutputPort = 0;
constexpr int kRecordMediaType = 1;

const QString kSkin = QStringLiteral("Skin");
const QString kAudioFiles = QStringLiteral("AudioFiles");
const QString kAudioRecord = QStringLiteral("AudioRecord");
const QString kImportPathKey = QStringLiteral("path/importAudioFilePath");
const QString kDefaultImportPath = QStringLiteral("projects/audio");

} // namespace

CovaPlugView::CovaPlugView(ZuObject* owner, bool collaborationLayout)
    : CovaBasePlugView(owner, true)
{
    setCollaborationLayout(collaborationLayout);
    setMainGradientColors();
    // The string form is resolved at run time, so a renamed slot or changed signature shows up as
    // a failed connect and not as a build error.
    if (qApp)
        connect(qApp, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                SLOT(appStateChanged(Qt::ApplicationState)));
    setResizable(true, kInitialWidth, kInitialHeight);

    // The process takes a ZuObject as owner; the cast names the base through which this view is
    // converted to it.
    setProcessObject(new CovaProcess(static_cast<ZuApplication*>(this)));
    connectOutput();

    ZuAudioSys* audio = ZuAudioSys::instance();
    // Audio is held while the plug-in folders are scanned; without an audio system the scan runs
    // all the same.
    if (audio)
        audio->suspend();
    if (ZuMox3Plugins* plugins = ZuMox3Plugins::instance())
        plugins->scanFolders(nullptr);
    if (audio)
        audio->resume();

    // Built last, when the process object is already in place.
    buildView();
}

CovaPlugView::~CovaPlugView()
{
    setClosing(true);
    deleteChildWidgets();
    releaseWorkspace();
    if (CovaBaseProcess* process = processObject()) {
        // The mixer must not render a source that is gone.
        if (m_output)
            m_output->removeSource(process, -1);
        // Cleared before the release, so that the base class destructors, which run after this
        // one, do not find a pointer to a released object.
        setProcessObject(nullptr);
        process->release();
    }
}

void CovaPlugView::audioDriverStarted()
{
    ZuAudioSys* audio = ZuAudioSys::instance();
    if (audio)
        audio->suspend();
    connectOutput();
    if (audio)
        audio->resume();
}

void CovaPlugView::connectOutput()
{
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    CovaBaseProcess* process = processObject();
    // A set m_output means the process object is already fed in, and a second call must not add it
    // twice. The pointer clears itself when the channel is destroyed, so a later driver start can
    // connect again.
    if (m_output || !mixer || !process)
        return;
    mixer->createDefaultOutput();
    m_output = mixer->defaultOutputChannel();
    if (m_output)
        m_output->addSource(process, false, kProcessOutputPort);
}

// "Program Files", "Style" and "Image" as the base window resolves them.
QString CovaPlugView::pathFor(const QString& name, const QString& text)
{
    // Skin numbers count from 0 and the files from 1: skin 0 gives "loxskin1.xml".
    if (name == kSkin)
        return imagePath(QStringLiteral("loxskin%1.xml").arg(skinNumber() + 1));
    if (name == kAudioFiles)
        return ZuSettingsStore::open()->value(kImportPathKey, kDefaultImportPath).toString();
    if (name == kAudioRecord) {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        // Without a process object, a handler or an open project there is no folder for recordings
        // and the result is empty.
        ZuMediaProject* project = processObject() && handler ? handler->currentProject() : nullptr;
        // Takes go to the user's own media folder, as drops and imports do.
        return project ? project->mediaFilePath(kRecordMediaType, project->currentUserName()) : QString();
    }
    // The qualified call goes straight to this base version, without virtual dispatch.
    return ZuGenericPlugView::pathFor(name, text);
}
