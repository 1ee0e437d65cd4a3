/*
 * Keeps the one open media project of the program and runs what is done to it: loading, saving,
 * closing, editing clips with the mouse tools, importing, dropping and exporting. A project comes
 * in through loadProject or setProject, which deal with the old project's edits first and then
 * call closeProject, and goes out to listeners through changed(). Erasures and ranged audio drops
 * are not done on the spot but queued, and a timer that rests while both queues are empty carries
 * them out in tick(). The shared flag m_busy keeps clicks, drops and ticks out while a project is
 * being swapped or the queues are worked off. Queued erasures hold references to their clip and
 * track, so whatever replaces the tree must go through clearQueues first.
 */
#include "media/zumediaprojecthandler.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudiofileconverter.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiobus.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/izuprojecthandlerui.h"
#include "media/zumediaclip.h"
#include "media/zumediadrag.h"
#include "media/zumediaproject.h"
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QUrl>

namespace {

constexpr auto kDefaultDocumentType = "xml";
constexpr auto kDefaultImportPath = "projects/audio";
// This folder name has no leading slash because mkpath takes it relative to the documents folder,
// while the next one is appended straight to the application path and so brings its own.
constexpr auto kDocumentsProjectsFolder = "My Lox Projects";
constexpr auto kAppProjectsFolder = "/loxprojects";
constexpr auto kProjectPathKey = "path/projectPath";
constexpr auto kImportPathKey = "path/importAudioFilePath";
constexpr auto kRecentArray = "recentProjects";
constexpr auto kRecentEntry = "project";
constexpr auto kProjectSuffixFilter = "*.mediaprj";
constexpr auto kDropUriListFormat = "text/uri-list";
// Compared with the text after the last dot of a path, so it has no dot, unlike the suffix below,
// which is appended to a base name.
constexpr auto kMidiSuffix = "mid";
constexpr auto kConvertedSuffix = ".wav";
constexpr double kExportTail = 0.5;
constexpr int kConvertedSampleFormat = ZuAudioFile::kSample16;
constexpr int kKeepBitRate = -1;
// Transport buttons that need an open project.
constexpr ZuTransport::ValueId kProjectButtons[] = {ZuTransport::PlayId, ZuTransport::RecordId,
                                                    ZuTransport::WindId, ZuTransport::RewindId};

// The guarded pointer turns null by itself when the handler is destroyed, so instance() gives null
// afterwards and not a dangling address.
QPointer<ZuMediaProjectHandler>& currentHandler()
{
    static QPointer<ZuMediaProjectHandler> handler;
    return handler;
}

// This is a plain pointer that nothing here owns or watches. Whoever registers a user interface
// has to set it back to null before that object dies.
IZuProjectHandlerUi*& currentUi()
{
    static IZuProjectHandlerUi* ui = nullptr;
    return ui;
}

// Null means that no replacement is set and clipClicked asks Qt for the pressed keys itself.
ZuMediaProjectHandler::ModifierQuery& modifierQuery()
{
    static ZuMediaProjectHandler::ModifierQuery query = nullptr;
    return query;
}

// Gives null when the clip lies in no track, and callers rely on that to leave such a clip alone.
ZuMediaTrack* trackOf(ZuMediaClip* clip)
{
    return qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(clip));
}

// Whether the folder is the root or lies below it, by whole path components.
bool isInsideFolder(const QString& folder, const QString& root)
{
    // Without this test an empty root would become "/" in the comparison below, and every absolute
    // path starting with a slash would count as inside it.
    if (root.isEmpty())
        return false;
    const QString a = QDir::cleanPath(folder);
    const QString b = QDir::cleanPath(root);
    // The slash is added so that "/a/song2" does not pass as lying in "/a/song". A root such as
    // "/" already ends in one and would match nothing with a second.
    return a == b || a.startsWith(b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/'));
}

// Answers false also when either file cannot be opened, so in doubt copyIntoProject treats the
// files as different and picks a new name.
bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    // Comparing the sizes first spares reading most differing files, and it lets the loop below
    // watch the end of just one of them.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // Reads 65536 bytes at a time, so that long audio files are not held in memory whole.
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

// Imports and exports call this at their start, so that a value left by an earlier operation does
// not stay on display.
void resetProgress()
{
    if (ZuApplication* application = ZuApplication::current())
        application->progress(0.0, QString());
}

// Suspends the audio system, when there is one, for the object's life.
class AudioSuspension
{
public:
    // The instance is looked up once and kept, so that the destructor resumes the same audio
    // system that was suspended here, on whichever path the scope is left.
    AudioSuspension()
        : m_audio(ZuAudioSys::instance())
    {
        if (m_audio)
            m_audio->suspend();
    }
    ~AudioSuspension()
    {
        if (m_audio)
            m_audio->resume();
    }
    // A copy would resume the audio system a second time for a single suspend.
    AudioSuspension(const AudioSuspension&) = delete;
    AudioSuspension& operator=(const AudioSuspension&) = delete;

private:
    ZuAudioSys* m_audio;
};

// Sets a flag for the object's life.
class FlagGuard
{
public:
    // The old value is put back instead of false, because guards nest: loadProject sets m_busy and
    // calls closeProject, which sets it again. When the inner guard ends the flag has to stay true
    // until loadProject itself is done.
    explicit FlagGuard(bool& flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

// Registers itself as the current handler, and a user interface has to be set with setUi before
// this runs, or no tool actions are created. The parent node is not used.
ZuMediaProjectHandler::ZuMediaProjectHandler(ZuNode* parentNode, ZuObject* owner)
    : QObject(nullptr)
    , ZuObject(QStringLiteral("ZuMediaProjectHandler"), owner)
    , ZuCryptor(true, true)
    , m_documentType(QString::fromLatin1(kDefaultDocumentType))
{
    Q_UNUSED(parentNode);
    currentHandler() = this;
    // An existing pool is shared and left to its owner. The flag tells the destructor whether the
    // pool is its to release.
    if (!ZuMediaPool::instance()) {
        new ZuMediaPool(owner);
        m_ownsMediaPool = true;
    }
    if (IZuProjectHandlerUi* ui = currentUi()) {
        const QString texts[] = {tr("Select Pointer Tool"), tr("Select Scissors Tool"), tr("Select Eraser Tool")};
        // The slots pair with the texts above by index, so both arrays need the same order and
        // length. The connection goes by name because the user interface hands back a plain
        // QObject, whose triggered signal is unknown to the compiler here.
        const char* toolSlots[] = {SLOT(setPointerTool()), SLOT(setScissorsTool()), SLOT(setEraserTool())};
        for (int i = 0; i < 3; ++i) {
            QObject* action = ui->createAction(texts[i], this);
            if (action) {
                connect(action, SIGNAL(triggered()), this, toolSlots[i]);
                m_toolActions.append(action);
            }
        }
    }
    m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

// Nothing is saved or asked here, so edits that matter have to go through saveProject or
// saveBeforeClosing before the handler is destroyed.
ZuMediaProjectHandler::~ZuMediaProjectHandler()
{
    // From here on removeWorkspace returns at once, so a workspace that signs off during the
    // teardown no longer changes the list.
    m_closing = true;
    // The queued clips and tracks are let go while their project still exists.
    clearQueues();
    if (m_currentProject) {
        ZuMediaProject* project = m_currentProject;
        // The member is emptied before the release, so that code run by the release finds no
        // current project instead of one half destroyed.
        m_currentProject = nullptr;
        project->release();
    }
    if (m_ownsMediaPool) {
        if (ZuMediaPool* pool = ZuMediaPool::instance())
            pool->release();
    }
}

ZuMediaProjectHandler* ZuMediaProjectHandler::instance()
{
    // Null before a handler has been created and after it is gone.
    return currentHandler().data();
}

void ZuMediaProjectHandler::setUi(IZuProjectHandlerUi* ui)
{
    currentUi() = ui;
}

IZuProjectHandlerUi* ZuMediaProjectHandler::ui()
{
    return currentUi();
}

void ZuMediaProjectHandler::setParentWidget(QWidget* widget)
{
    m_parentWidget = widget;
}

// --- Settings ------------------------------------------------------------------------

void ZuMediaProjectHandler::readSettings()
{
    const QString documents = documentsPath();
    // Without a documents folder the projects go to a folder beside the application. With one, for
    // example "/home/u/Documents", the default is "/home/u/Documents/My Lox Projects".
    const QString defaultFolder = documents.isEmpty()
        ? applicationDirPath() + QLatin1String(kAppProjectsFolder)
        : documents + QLatin1Char('/') + QLatin1String(kDocumentsProjectsFolder);
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    m_projectPath = settings->value(QLatin1String(kProjectPathKey), defaultFolder).toString();
    // The default folder is made even when the settings name another project path, since the test
    // looks at the default and not at the stored value.
    if (!documents.isEmpty() && !QFileInfo(defaultFolder).isDir())
        QDir(documents).mkpath(QLatin1String(kDocumentsProjectsFolder));
    m_importAudioFilePath =
        settings->value(QLatin1String(kImportPathKey), QLatin1String(kDefaultImportPath)).toString();

    m_recentProjects.clear();
    // The array's size comes from the settings, and setArrayIndex has to precede each value()
    // call, which otherwise would not read that entry. Empty entries are dropped.
    const int count = settings->beginReadArray(QLatin1String(kRecentArray));
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const QString path = settings->value(QLatin1String(kRecentEntry)).toString();
        if (!path.isEmpty())
            m_recentProjects.append(path);
    }
    settings->endArray();
}

void ZuMediaProjectHandler::writeSettings()
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(QLatin1String(kProjectPathKey), m_projectPath);
    settings->setValue(QLatin1String(kImportPathKey), m_importAudioFilePath);
    // With no recent projects nothing is written, so a list stored earlier stays as it was.
    if (!m_recentProjects.isEmpty()) {
        settings->beginWriteArray(QLatin1String(kRecentArray));
        for (int i = 0; i < m_recentProjects.size(); ++i) {
            settings->setArrayIndex(i);
            settings->setValue(QLatin1String(kRecentEntry), m_recentProjects.at(i));
        }
        // Closing the array also records its size, which readSettings gets back from
        // beginReadArray.
        settings->endArray();
    }
    ZuSettingsStore::save(*settings);
}

// --- Documents -----------------------------------------------------------------------

ZuMediaProject* ZuMediaProjectHandler::loadProject(const QString& path)
{
    // The open project's edits are settled before anything is read. A Cancel, or a write that
    // fails, gives null and leaves that project open.
    if (m_busy || !saveProject(false, false))
        return nullptr;
    FlagGuard busy(m_busy);
    // The folder is remembered before the load is tried, so later file dialogs start there even if
    // the load fails.
    m_projectPath = QFileInfo(path).absolutePath();
    setStatusText(tr("Loading project..."));
    ZuMediaProject* project = nullptr;
    {
        // The inner scope lets the audio system resume before changed() is sent.
        AudioSuspension suspension;
        // The open project stays until the new one has been read.
        project = ZuMediaProject::loadFromFile(path, this);
        if (project) {
            // Realizing the new project has to wait for this call, as closing also stops the
            // transport and empties the media pool.
            closeProject();
            // Pending events may call back into the handler here. Since m_busy is set, clicks,
            // drops and timer ticks do nothing meanwhile.
            QCoreApplication::processEvents();
            m_currentProject = project;
            watchProject(project);
            project->realize(false);
            setStatusText(tr("Loading project successful."));
            addRecentProject(path);
            emit projectLoaded(project);
        } else {
            setStatusText(tr("Loading project failed."));
            showWarningMessage(m_parentWidget, tr("Error loading project!"), tr("Loading project failed!"),
                               QMessageBox::Ok);
        }
    }
    // When another project was open, listeners hear projectChanged twice: with null from
    // closeProject, then with the new project. After a failed load they hear it once, with the
    // project that stayed.
    changed();
    // Returns what is open now, not the local pointer, since slots run by the signals above may
    // have closed or replaced the project.
    return project ? m_currentProject : nullptr;
}

// True means that the caller may go on, not that a file was written: it is also the answer when no
// project is open, nothing was changed or the user let the edits go.
bool ZuMediaProjectHandler::saveProject(bool withoutAsking, bool withoutCancel)
{
    // A save that asks comes before a close: the window's, another opening's.
    return save(withoutAsking ? SaveKind::Quiet : SaveKind::Asked, withoutCancel);
}

// Writes without a question where it can and asks only if the file is missing or cannot be
// written. Cancel is offered then, so the caller has to stop on false.
bool ZuMediaProjectHandler::saveBeforeClosing()
{
    return save(SaveKind::QuietBeforeClosing, false);
}

// Decides between writing, asking and doing nothing, in this order: a project without a file, one
// the user already let go, one whose file is missing, then one with edits. The order matters
// because each case returns before the next is tested. False tells the caller to keep the project
// open.
bool ZuMediaProjectHandler::save(SaveKind kind, bool withoutCancel)
{
    ZuMediaProject* project = m_currentProject;
    if (!project)
        return true;
    // Zero adds no button to the set, so the question can then be asked without a Cancel.
    const int buttons = withoutCancel ? 0 : QMessageBox::Cancel;

    if (project->filePath().isEmpty()) {
        // A project never saved would lose its edits: ask for a file.
        if (kind != SaveKind::Asked || !project->isModified())
            return true;
        const int answer = showMessageBox(QMessageBox::Question, m_parentWidget, tr("Project changed"),
                                          tr("Save changes to project %1?").arg(project->nodeName()),
                                          QMessageBox::Save | QMessageBox::Discard | buttons);
        if (answer == QMessageBox::Discard)
            return true;
        // A Cancel and a closed message box both end here and keep the project open.
        if (answer != QMessageBox::Save)
            return false;
        const QString path = getSaveFilePath(m_parentWidget, tr("Save project"), m_projectPath,
                                             QLatin1String(kProjectSuffixFilter));
        // An empty path means that the file dialog was left without a choice, which counts as a
        // Cancel.
        if (path.isEmpty())
            return false;
        project->setFilePath(path);
        return writeProject(project);
    }
    // Both the asked save and the quiet one before closing count as closing. For them a failed
    // write turns into a question, while a plain quiet save just reports false.
    const bool closing = kind != SaveKind::Quiet;
    // The user has let this project go unsaved in this state (a log-out or
    // an opening asks its save more than once).
    if (kind == SaveKind::QuietBeforeClosing && m_letGoUnsaved == project
        && m_letGoUndoIndex == project->undoIndex())
        return true;
    // A file moved aside after the project went elsewhere whole, and before
    // a close one removed from outside after it held the project, is asked
    // about as an existing one: nothing since, nothing to write.
    const bool missing = !QFileInfo::exists(project->filePath());
    // This comes before the test for edits, so a plain quiet save restores a vanished file even
    // when the project is unmodified, unless the project was saved elsewhere.
    if (missing && !project->wasSavedElsewhere() && !(closing && project->wasStoredInFile()))
        return writeProject(project) || (closing && askBeforeClosing(project, buttons));
    if (!project->isModified())
        return true;
    if (kind == SaveKind::Asked || (closing && missing))
        return askBeforeClosing(project, buttons);
    // A write nobody asked for that fails must not hold the close.
    return writeProject(project) || (closing && askBeforeClosing(project, buttons));
}

// Asks about a project that has a file. Yes gives the result of the write, No gives true, and
// anything else gives false, so a failed Yes also holds the close.
bool ZuMediaProjectHandler::askBeforeClosing(ZuMediaProject* project, int cancelButton)
{
    const int answer = showMessageBox(QMessageBox::Question, m_parentWidget, tr("Project changed"),
                                      tr("Save changes to project %1?").arg(project->nodeName()),
                                      QMessageBox::Yes | QMessageBox::No | cancelButton);
    if (answer == QMessageBox::No) {
        // The project and its undo position are kept together, so a second quiet save before
        // closing does not ask again. If the position has moved since, or watchProject's undo
        // handler has cleared the pointer, the answer no longer holds.
        m_letGoUnsaved = project;
        m_letGoUndoIndex = project->undoIndex();
        return true;
    }
    return answer == QMessageBox::Yes && writeProject(project);
}

// The first signal goes out before the file is written, so what its directly connected slots
// change in the project still gets in. The modified mark is removed only after a successful write,
// so a failed one leaves the edits due for the next save.
bool ZuMediaProjectHandler::writeProject(ZuMediaProject* project)
{
    emit projectAboutToBeSaved(project);
    if (!project->save(m_documentType, this)) {
        showSaveFailure(project);
        return false;
    }
    m_saveError.clear();
    project->setModified(false);
    emit projectSaved(project);
    return true;
}

void ZuMediaProjectHandler::showSaveFailure(ZuMediaProject* project)
{
    // The system's reason (a full disk, a missing right) where it gave one.
    m_saveError = project ? project->writeError() : QString();
    emit projectSaveFailed(project);
    const QString why = m_saveError.isEmpty() ? tr("Make sure the selected file is writable.") : m_saveError;
    showWarningMessage(m_parentWidget, tr("Error saving project."), tr("Project could not be saved.\n%1").arg(why),
                       QMessageBox::Ok);
}

void ZuMediaProjectHandler::setDocumentType(const QString& name)
{
    m_documentType = name;
}

// Closes without saving, so callers settle the edits first, as loadProject and setProject do. With
// no project open it returns early and sends no signal.
void ZuMediaProjectHandler::closeProject()
{
    if (!m_currentProject)
        return;
    // Often nested inside the caller's own guard, which then keeps the flag set after this one
    // ends.
    FlagGuard busy(m_busy);
    if (ZuTransport* transport = ZuTransport::instance())
        transport->stop();
    {
        AudioSuspension suspension;
        ZuMediaProject* project = m_currentProject;
        // Waiting erasures hold references into this project and would otherwise keep its clips
        // and tracks alive beyond it.
        clearQueues();
        // Sent while the project is still current and intact, the last moment at which listeners
        // can let go of it.
        emit projectAboutToBeDeleted(project);
        m_currentProject = nullptr;
        m_letGoUnsaved.clear();
        // Cuts both connections made in watchProject, the lambda included, as this object is its
        // context. Otherwise a project that outlives the release through another reference could
        // still set off changed().
        disconnect(project, nullptr, this, nullptr);
        project->release();
    }
    // The pool is emptied after the project has been released, not while the project may still use
    // its media.
    if (ZuMediaPool* pool = ZuMediaPool::instance())
        pool->clear();
    changed();
}

ZuMediaProject* ZuMediaProjectHandler::currentProject() const
{
    return m_currentProject;
}

// Takes over the caller's reference to the project, which closeProject later releases. Null just
// closes the open one. Unlike loadProject this neither realizes the project nor adds it to the
// recent ones, so the caller has to see to that.
bool ZuMediaProjectHandler::setProject(ZuMediaProject* project)
{
    // Nothing is released in this case, so the caller's references stay as they were.
    if (project == m_currentProject)
        return true;
    // Set before the save, because its question may process events, and a tick must not work on
    // the project meanwhile.
    FlagGuard busy(m_busy);
    // Another project takes the open one's place: its edits are written
    // first, as the synchronisation does before it closes a project. On a
    // Cancel or a failed Yes the open project and its edits stay, and the
    // caller's reference to the new one is let go.
    if (!saveBeforeClosing()) {
        if (project)
            project->release();
        return false;
    }
    closeProject();
    QCoreApplication::processEvents();
    m_currentProject = project;
    if (project)
        watchProject(project);
    changed();
    return true;
}

QString ZuMediaProjectHandler::importAudioFilePath() const
{
    return m_importAudioFilePath;
}

void ZuMediaProjectHandler::setImportAudioFilePath(const QString& folder)
{
    m_importAudioFilePath = folder;
}

// --- Slots ---------------------------------------------------------------------------

void ZuMediaProjectHandler::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    tick();
}

// Without a project the play, record, wind and rewind buttons are disabled. The signal is sent
// last, so listeners find the buttons already in their new state.
void ZuMediaProjectHandler::changed()
{
    if (ZuTransport* transport = ZuTransport::instance()) {
        for (ZuTransport::ValueId id : kProjectButtons) {
            if (QGuiValue* value = transport->valueById(id))
                value->setEnabled(m_currentProject != nullptr);
        }
    }
    emit projectChanged(m_currentProject);
}

// --- Helpers -------------------------------------------------------------------------

void ZuMediaProjectHandler::watchProject(ZuMediaProject* project)
{
    // Connected once for each project that is opened. closeProject removes it by this receiver, so
    // a new connection added here should keep this object as its context too.
    connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaProjectHandler::changed);
    // An edit after a No to the question is asked about again.
    connect(project, &ZuMediaProject::undoPointAdded, this, [this, project] {
        if (m_letGoUnsaved == project)
            m_letGoUnsaved.clear();
    });
}

void ZuMediaProjectHandler::setStatusText(const QString& text)
{
    if (ZuApplication* application = ZuApplication::current())
        application->setStatusText(text);
}

// Moves a known path to the front without doubling it: opening C with the list A, B, C gives C, A,
// B. The oldest entries fall off at the limit.
void ZuMediaProjectHandler::addRecentProject(const QString& path)
{
    m_recentProjects.removeAll(path);
    m_recentProjects.prepend(path);
    while (m_recentProjects.size() > kRecentLimit)
        m_recentProjects.removeLast();
}

// --- Workspaces and tools ------------------------------------------------------------

void ZuMediaProjectHandler::addWorkspace(QObject* workspace)
{
    // The list keeps guarded pointers, so a workspace destroyed without signing off leaves a null
    // entry, which the loops over the list skip.
    m_workspaces.append(workspace);
}

void ZuMediaProjectHandler::removeWorkspace(QObject* workspace)
{
    if (m_closing)
        return;
    const int index = m_workspaces.indexOf(workspace);
    if (index >= 0)
        m_workspaces.removeAt(index);
}

long ZuMediaProjectHandler::getEditTool()
{
    return m_editTool;
}

void ZuMediaProjectHandler::setPointerTool()
{
    m_editTool = kPointerTool;
    updateEditTool();
}

void ZuMediaProjectHandler::setScissorsTool()
{
    m_editTool = kScissorsTool;
    updateEditTool();
}

void ZuMediaProjectHandler::setEraserTool()
{
    m_editTool = kEraserTool;
    updateEditTool();
}

// Passes the tool to the user interface as a cursor for each live workspace. A workspace added
// later gets no cursor from here until the next choice of a tool.
void ZuMediaProjectHandler::updateEditTool()
{
    IZuProjectHandlerUi* ui = currentUi();
    if (!ui)
        return;
    for (const QPointer<QObject>& workspace : m_workspaces) {
        if (workspace)
            ui->setWorkspaceCursor(workspace, m_editTool);
    }
}

void ZuMediaProjectHandler::setModifierQuery(ModifierQuery query)
{
    // Null brings back the query to Qt.
    modifierQuery() = query;
}

// --- Clicks, cuts and erasures -------------------------------------------------------

void ZuMediaProjectHandler::clipClicked(ZuMediaClip* clip, double time)
{
    if (m_busy || !clip)
        return;
    switch (m_editTool) {
    case kPointerTool: {
        // queryKeyboardModifiers reads the keys as they are held now, where keyboardModifiers
        // would give the state of the last event received.
        const Qt::KeyboardModifiers keys =
            modifierQuery() ? modifierQuery()() : QGuiApplication::queryKeyboardModifiers();
        if (keys & Qt::ControlModifier) {
            // Ctrl toggles this clip and leaves the other selected ones alone. When that deselects
            // it, the first clip still selected takes its place as the touched one.
            clip->setSelected(!clip->selected());
            if (!clip->selected()) {
                touchFirstClip();
                return;
            }
        } else {
            if (!m_currentProject)
                return;
            // A plain click leaves this clip as the single selected one.
            m_currentProject->deselectSelectedClips();
            clip->setSelected(true);
        }
        clipTouched(clip);
        break;
    }
    case kScissorsTool:
        // A click on a selected clip cuts the whole selection at that time. On an unselected one
        // it drops the selection and cuts that clip alone.
        if (clip->selected()) {
            splitSelectedClips(time);
        } else {
            if (m_currentProject)
                m_currentProject->deselectSelectedClips();
            splitClip(clip, time);
        }
        break;
    case kEraserTool:
        eraseClip(clip, true);
        break;
    default:
        break;
    }
}

// Shortens the clip to the part before the time and adds a clone for the rest. The caller has
// checked that the track may be edited and that the time lies strictly inside the clip. When the
// clone fails, null is returned and the clip is untouched.
ZuMediaClip* ZuMediaProjectHandler::cutClip(ZuMediaClip* clip, ZuMediaTrack* track, double time)
{
    ZuMediaClip* right = clip->clone();
    if (!right)
        return nullptr;
    // Has to be read before the clip is shortened, as the rest's duration is counted from the old
    // end.
    const double end = clip->endTime();
    clip->setDuration(time - clip->time());
    // The offset uses the already shortened duration. A clip at 10 lasting 8 with offset 2, cut at
    // 13, keeps a duration of 3, and the new one starts at 13, lasts 18 - 13 = 5 and has offset 2
    // + 3 = 5, so the media runs on without a gap.
    right->setTimes(time, end - time, clip->offset() + clip->duration());
    track->addClip(right);
    return right;
}

void ZuMediaProjectHandler::splitClip(ZuMediaClip* clip, double time)
{
    ZuMediaTrack* track = clip ? trackOf(clip) : nullptr;
    if (!track)
        return;
    if (!track->canEdit(QString())) {
        warn(tr("Cut Clip"), tr("Sorry, you are not allowed to edit this track."));
        return;
    }
    // Snapped before the bounds are tested, since snapping can move the cut onto or past an edge.
    // A click at 10.2 in a clip starting at 10 may snap to 10, and then nothing is cut, as one
    // part would be empty.
    time = quantized(time);
    if (!(clip->time() < time && time < clip->endTime()) || clip->duration() <= 0.0)
        return;
    ZuMediaClip* right = cutClip(clip, track, time);
    if (!right)
        return;
    if (m_currentProject)
        m_currentProject->deselectSelectedClips();
    clip->setSelected(true);
    clipTouched(right);
    // The project is looked up from the track, so the undo point lands in the tree that was
    // changed.
    if (ZuMediaProject* project = ZuMediaTrack::mediaProject(track))
        project->addUndoPoint(tr("Cut Clip %1").arg(clip->nodeName()));
    changed();
}

void ZuMediaProjectHandler::splitSelectedClips(double time)
{
    if (!m_currentProject || !ZuTransport::instance() || time <= 0.0)
        return;
    ZuMediaTrack* root = m_currentProject->rootNode();
    if (!root)
        return;
    ZuMediaClip* first = nullptr;
    for (ZuMediaClip* clip : root->allSelectedClips()) {
        ZuMediaTrack* track = trackOf(clip);
        // Clips that do not cross the time are passed over quietly, as are those in locked tracks.
        // With a cut at 5 a clip from 2 to 6 is split and one from 5 to 9 stays whole.
        if (!track || !track->canEdit(QString()) || !(clip->time() < time && time < clip->endTime()))
            continue;
        if (cutClip(clip, track, time) && !first)
            first = clip;
    }
    // Without a single cut there is no undo point. Otherwise one undo point covers the whole set,
    // so that one undo takes back all the cuts.
    if (!first)
        return;
    m_currentProject->addUndoPoint(tr("Split multiple clips"));
    clipTouched(first);
    changed();
}

// Only queues the clip. It stays in its track until tick() removes it, so the code handling the
// click can still use it after this returns.
void ZuMediaProjectHandler::eraseClip(ZuMediaClip* clip, bool warnUser)
{
    if (!clip)
        return;
    // A clip that already waits is not queued again, so two quick clicks take one pair of
    // references and lead to one erasure.
    for (const EraseItem& item : m_eraseQueue) {
        if (item.clip == clip)
            return;
    }
    // Happens before the rights are checked, so the clip loses its selection also in a track that
    // may not be edited.
    clip->setSelected(false);
    ZuMediaTrack* track = trackOf(clip);
    if (track && !track->canEdit(QString())) {
        if (warnUser)
            warn(tr("Erase Clip"), tr("Sorry, you are not allowed to edit this track."));
        return;
    }
    if (track) {
        // Both references are given back by eraseQueued or by clearQueues, whichever comes first.
        // They keep the two objects alive even if the tree is replaced before the next tick.
        clip->retain();
        track->retain();
        m_eraseQueue.append({clip, track});
        wakeTimer();
    }
    touchFirstClip();
}

void ZuMediaProjectHandler::selectMediaTrack(ZuMediaTrack* track, bool addToExistingSelection)
{
    if (!m_currentProject || !track)
        return;
    // Deselects from the root down, so tracks inside other tracks are covered as well.
    if (!addToExistingSelection) {
        if (ZuMediaTrack* root = m_currentProject->rootNode())
            root->setSelectedAll(false);
    }
    track->setSelected(true);
}

void ZuMediaProjectHandler::selectAllClips()
{
    if (m_currentProject)
        m_currentProject->selectAllClips();
}

void ZuMediaProjectHandler::removeTrack(ZuMediaTrack* track)
{
    if (m_currentProject)
        m_currentProject->removeTrack(track);
}

void ZuMediaProjectHandler::removeSelectedTracks()
{
    if (m_currentProject)
        m_currentProject->removeSelectedTracks();
}

void ZuMediaProjectHandler::undo()
{
    if (!m_currentProject)
        return;
    // Waiting erasures and drops were meant for the tree as it stands. Left in the queue they
    // could be carried out after the undo and add an undo point of their own.
    clearQueues();
    m_currentProject->undo();
}

void ZuMediaProjectHandler::redo()
{
    if (!m_currentProject)
        return;
    clearQueues();
    m_currentProject->redo();
}

void ZuMediaProjectHandler::selectUndoPoint()
{
    IZuProjectHandlerUi* ui = currentUi();
    if (!m_currentProject || !ui)
        return;
    const int index = ui->selectFromList(m_parentWidget, tr("Select undo point"), m_currentProject->undoPointNames());
    // A negative index means that nothing was chosen. The project is tested again because it may
    // have been closed while the list was open.
    if (index < 0 || !m_currentProject)
        return;
    clearQueues();
    m_currentProject->gotoUndoPoint(index);
}

void ZuMediaProjectHandler::clipTouched(ZuMediaClip* clip)
{
    Q_UNUSED(clip);
}

// With nothing selected this passes null on, so clipTouched has to accept null.
void ZuMediaProjectHandler::touchFirstClip()
{
    clipTouched(firstClip());
}

ZuMediaClip* ZuMediaProjectHandler::firstClip()
{
    ZuMediaTrack* root = m_currentProject ? m_currentProject->rootNode() : nullptr;
    if (!root)
        return nullptr;
    const QList<ZuMediaClip*> clips = root->allSelectedClips();
    return clips.isEmpty() ? nullptr : clips.first();
}

// --- Timer ---------------------------------------------------------------------------

void ZuMediaProjectHandler::tick()
{
    // The timer keeps running in this case, so the queued work is tried again at the next tick.
    if (m_busy)
        return;
    if (m_currentProject) {
        // Dropping may open message boxes, which process events while they wait. Without the flag
        // a tick arriving then would start on the queues a second time.
        FlagGuard busy(m_busy);
        eraseQueued();
        dropQueued();
    }
    // Nothing waits: the timer rests until something is queued.
    if (m_eraseQueue.isEmpty() && m_dropQueue.isEmpty() && m_timerId) {
        killTimer(m_timerId);
        // Zero stands for a resting timer. wakeTimer tests for it, so it has to be reset together
        // with killTimer.
        m_timerId = 0;
    }
}

// Has to follow each addition to a queue, or the item would wait until something else wakes the
// timer. Calling it while the timer runs does nothing.
void ZuMediaProjectHandler::wakeTimer()
{
    if (!m_timerId)
        m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

void ZuMediaProjectHandler::eraseQueued()
{
    // The queue is copied and emptied first, because slots run by changed() can queue more or call
    // clearQueues. An item therefore has its references released exactly once, by this loop.
    const QList<EraseItem> queue = m_eraseQueue;
    m_eraseQueue.clear();
    for (const EraseItem& item : queue) {
        ZuMediaClip* clip = item.clip;
        ZuMediaTrack* track = item.track;
        // A tree replaced since (undo, another project) has nothing to erase.
        if (clip && track && track->containsClip(clip)
            && ZuMediaTrack::mediaProject(track) == m_currentProject) {
            const QString name = clip->nodeName();
            track->removeClip(clip);
            // Each erased clip gets its own undo point, so they can be brought back one by one.
            m_currentProject->addUndoPoint(tr("Erase Clip %1").arg(name));
        }
        // Released whether or not the clip was erased, to match the two retain calls in eraseClip.
        if (clip)
            clip->release();
        if (track)
            track->release();
        changed();
    }
}

// Turns the queued drops into clips. If the user agrees to multiple tracks each file gets a new
// one, otherwise it goes to the track noted when it was dropped.
void ZuMediaProjectHandler::dropQueued()
{
    if (m_dropQueue.isEmpty()) {
        m_multipleTracks = false;
        return;
    }
    if (m_multipleTracks
        && showMessageBox(QMessageBox::Question, m_parentWidget, tr("Import multiple clips"),
                          tr("Create multiple tracks?"), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        m_multipleTracks = false;
    // Copied after the question, so that a project closed while it was open, which clears the
    // queue, leaves nothing to import.
    const QList<DropItem> queue = m_dropQueue;
    m_dropQueue.clear();
    int counted = 0;
    for (const DropItem& item : queue) {
        // Tested on each round, as a message shown for an earlier item may have given the project
        // time to close.
        if (!m_currentProject)
            break;
        ZuMediaTrack* track = item.track;
        if (m_multipleTracks) {
            track = m_currentProject->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
            if (!track) {
                warn(tr("Import audio file error"), tr("The track for the dropped audio could not be created."));
                break;
            }
        }
        // Catches a track deleted since the drop, one that belongs to another project and an item
        // for which no further track was found.
        if (!track || ZuMediaTrack::mediaProject(track) != m_currentProject)
            continue;
        std::unique_ptr<ZuAudioFile, void (*)(ZuAudioFile*)> file(openAudioFile(item.path),
                                                                  [](ZuAudioFile* f) { if (f) f->release(); });
        if (!file || !file->isValid()) {
            warn(tr("Import audio file error"), tr("Sorry, this audio file format is not supported."));
            continue;
        }
        ++counted;
        ZuMediaClip* clip = createAudioClip(track, file.get(), item.time);
        if (!clip)
            continue;
        const double rate = file->sampleRate();
        // The queue holds sample counts, and the clip wants seconds. At 44100 samples a second a
        // range from 44100 to 132300 gives a duration of 88200 / 44100 = 2 and an offset of 1.
        // This replaces the full file length set by createAudioClip.
        if (rate > 0.0)
            clip->setTimes(clip->time(), double(item.duration) / rate, double(item.offset) / rate);
        // A single drop is named after its clip, while several share the one undo point after the
        // loop.
        if (queue.size() == 1)
            m_currentProject->addUndoPoint(tr("Drop Clip %1").arg(clip->nodeName()));
    }
    m_multipleTracks = false;
    if (counted >= 2 && m_currentProject) {
        m_currentProject->addUndoPoint(tr("Drop Clips"));
        changed();
    }
}

// Drops waiting work without releasing anything for the drop items, which hold only a guarded
// pointer to their track. Erasures give back the references taken in eraseClip.
void ZuMediaProjectHandler::clearQueues()
{
    const QList<EraseItem> erase = m_eraseQueue;
    m_eraseQueue.clear();
    for (const EraseItem& item : erase) {
        if (item.clip)
            item.clip->release();
        if (item.track)
            item.track->release();
    }
    m_dropQueue.clear();
    m_multipleTracks = false;
}

// --- Drops ---------------------------------------------------------------------------

bool ZuMediaProjectHandler::dropOnTrack(QDropEvent* event, ZuMediaTrack* track, double time)
{
    m_multipleTracks = false;
    if (m_busy || !event || !track)
        return false;
    // A workspace with pending items refuses the drop without a message.
    if (IZuProjectHandlerUi* ui = currentUi()) {
        for (const QPointer<QObject>& workspace : m_workspaces) {
            if (workspace && ui->workspaceHasPendingItems(workspace))
                return false;
        }
    }
    if (!track->canEdit(QString())) {
        warn(tr("Drop to track"), tr("Sorry, you are not allowed to modify this track."));
        return false;
    }
    int counted = 0;
    if (track->mediaTrackType() == ZuMediaTrack::kAudio) {
        if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
            mixer->selectChannel(track->audioTrackChannel());
        // Guarded because importing an item in the loop can run other code. It moves on one track
        // for each queued item, so three ranges dropped on one track go to it and the next two,
        // provided that the user declines new tracks.
        QPointer<ZuMediaTrack> target = track;
        const QList<ZuMediaDragItem> items = ZuMediaDrag::decodeMimeData(event->mimeData());
        for (const ZuMediaDragItem& item : items) {
            // Counts the items offered and not those imported, since importAudioFile reports its
            // own failures. The message about an unknown format below is for drops that held no
            // item at all.
            ++counted;
            // An item with a proper sample range is queued for that part of the file. Any other is
            // imported whole and at once, onto the track under the mouse.
            if (item.start >= 0 && item.start < item.end) {
                m_dropQueue.append({item.fileName, time, item.end - item.start, item.start, target});
                wakeTimer();
                if (m_currentProject && target)
                    target = m_currentProject->nextTrack(target);
                if (counted >= 2)
                    m_multipleTracks = true;
            } else {
                dropAudioFile(item.fileName, time, track);
            }
        }
    } else if (track->mediaTrackType() == ZuMediaTrack::kMidi) {
        const QMimeData* data = event->mimeData();
        if (data && data->hasFormat(QLatin1String(kDropUriListFormat))) {
            for (const QUrl& url : data->urls()) {
                const QString path = url.toLocalFile();
                if (path.section(QLatin1Char('.'), -1) == QLatin1String(kMidiSuffix)) {
                    if (dropMidiFile(path, time, track))
                        ++counted;
                } else if (counted == 0) {
                    // A foreign file met before any MIDI import has succeeded ends the search and,
                    // with the count at zero, the drop is refused. After a success such files are
                    // just skipped.
                    break;
                }
            }
        }
    }
    if (counted == 0) {
        warn(tr("Unknown drop format"), tr("Sorry, this file or media type is not supported."));
        return false;
    }
    event->acceptProposedAction();
    changed();
    return true;
}

void ZuMediaProjectHandler::dropAudioFile(const QString& path, double time, ZuMediaTrack* track)
{
    importAudioFile(path, time, track);
}

bool ZuMediaProjectHandler::dropMidiFile(const QString& path, double time, ZuMediaTrack* track)
{
    return importMidiFile(path, time, track) != nullptr;
}

// --- Imports -------------------------------------------------------------------------

ZuAudioFile* ZuMediaProjectHandler::openAudioFile(const QString& path)
{
    return ZuAudioFile::create(path, this);
}

// The caller gets a loaded, valid file and has to release it. On failure the object is released
// here and null is returned.
ZuMidiFile* ZuMediaProjectHandler::openMidiFile(const QString& path)
{
    auto* file = new ZuMidiFile(path, this);
    if (file->load() && file->isValid())
        return file;
    file->release();
    return nullptr;
}

// Converts the file if needed, finds or creates a track and adds the clip with an undo point.
// Failures are shown to the user and not returned.
void ZuMediaProjectHandler::importAudioFile(const QString& path, double time, ZuMediaTrack* track)
{
    resetProgress();
    const QString title = tr("Import audio file error");
    if (track && !track->canEdit(QString())) {
        warn(title, tr("Sorry, you have no access to this track (you cann not import a file here)."));
        return;
    }
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    m_importAudioFilePath = info.absolutePath();

    // Compressed formats are converted in a folder of this import's own.
    QString source = path;
    // Deletes its folder when this method returns. A converted file is therefore of use only once
    // createAudioClip has copied it into the project.
    QTemporaryDir conversionFolder;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("mp3") || suffix == QLatin1String("ogg")) {
        const QString scanError = suffix == QLatin1String("mp3") ? tr("Sorry, MP3 file error during scan.")
                                                                 : tr("Sorry, Ogg Vorbis file error during scan.");
        if (!conversionFolder.isValid()) {
            warn(title, scanError);
            return;
        }
        // Only the last suffix is replaced: "take.one.mp3" becomes "take.one.wav".
        source = conversionFolder.filePath(info.completeBaseName() + QLatin1String(kConvertedSuffix));
        ZuAudioFileConverter converter(ZuAudioSys::instance(), path, source, kConvertedSampleFormat, kKeepBitRate,
                                       ZuApplication::current());
        if (!converter.targetFormat()) {
            warn(title, scanError);
            return;
        }
        converter.start();
        const bool converted = converter.convert();
        // close() stands first so that it runs even when the conversion failed, and its own
        // failure counts as well.
        if (!converter.close() || !converted) {
            warn(title, scanError);
            return;
        }
    }
    if (!m_currentProject) {
        warn(title, tr("Sorry, audio file error during scan."));
        return;
    }
    std::unique_ptr<ZuAudioFile, void (*)(ZuAudioFile*)> file(openAudioFile(source),
                                                              [](ZuAudioFile* f) { if (f) f->release(); });
    if (file && file->isValid()) {
        ZuMediaTrack* target = track;
        if (!target) {
            target = m_currentProject->createTrack(ZuMediaTrack::kAudio, this, 0);
            if (!target) {
                warn(title, tr("The track for the imported audio could not be created."));
                resetProgress();
                return;
            }
        }
        ZuMediaClip* clip = createAudioClip(target, file.get(), time);
        // A track created here is realized after the clip has been put in. One passed in is left
        // as it is.
        if (!track)
            target->realize();
        if (clip)
            m_currentProject->addUndoPoint(tr("Import Audio File %1").arg(QFileInfo(source).fileName()));
    } else {
        warn(title, tr("Sorry, this audio file format is not supported."));
    }
    resetProgress();
}

// Takes the same steps as importAudioFile but returns the new clip, and dropMidiFile counts null
// as a failed drop.
ZuMediaClip* ZuMediaProjectHandler::importMidiFile(const QString& path, double time, ZuMediaTrack* track)
{
    resetProgress();
    const QString title = tr("Import audio file error");
    if (track && !track->canEdit(QString())) {
        warn(title, tr("Sorry, you have no access to this track (you cann not import a file here)."));
        return nullptr;
    }
    if (path.isEmpty())
        return nullptr;
    m_importAudioFilePath = QFileInfo(path).absolutePath();
    if (!m_currentProject) {
        warn(title, tr("Sorry, audio file error during scan."));
        return nullptr;
    }
    ZuMediaClip* clip = nullptr;
    std::unique_ptr<ZuMidiFile, void (*)(ZuMidiFile*)> file(openMidiFile(path),
                                                            [](ZuMidiFile* f) { if (f) f->release(); });
    if (file) {
        ZuMediaTrack* target = track;
        if (!target) {
            target = m_currentProject->createTrack(ZuMediaTrack::kMidi, this, 0);
            if (!target) {
                warn(title, tr("The track for the imported MIDI file could not be created."));
                resetProgress();
                return nullptr;
            }
        }
        clip = createMidiClip(target, file.get(), time);
        if (!track)
            target->realize();
        if (clip)
            m_currentProject->addUndoPoint(tr("Import Midi File %1").arg(QFileInfo(path).fileName()));
    } else {
        warn(title, tr("Sorry, this audio file format is not supported."));
    }
    resetProgress();
    return clip;
}

// Gives the path of the file to use inside the project, or an empty string after a message to the
// user. It needs an open project, which the callers check. A file of the same name and contents is
// reused, so importing a file twice stores it once.
QString ZuMediaProjectHandler::copyIntoProject(const QString& source, int mediaType)
{
    const QString title = tr("Import audio file error");
    // A member's media go to her own folder (the owner's for a local project).
    const QString folder = m_currentProject->mediaFilePath(mediaType, m_currentProject->currentUserName());
    QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    // No media folder (no project folder, or one that leads out of it), or
    // one that turned out to lead out once made: nothing is written.
    if (folder.isEmpty() || !ensureDirectory(folder)
        || !liesWithinFolder(folder, m_currentProject->projectFolder())) {
        warn(title, tr("The audio file could not be copied to the local project folder."));
        return QString();
    }
    // A different file of that name already there keeps its name.
    if (QFileInfo::exists(target) && !sameContents(source, target)) {
        const QFileInfo info(target);
        // The name is built from the path without suffix and the suffix with its dot, so the copy
        // keeps its file type.
        target = ZuAudioFile::uniqueFileName(info.absolutePath() + QLatin1Char('/') + info.completeBaseName(),
                                             QLatin1Char('.') + info.suffix(), false);
    }
    if (target.isEmpty()) {
        warn(title, tr("The audio file could not be copied to the local project folder."));
        return QString();
    }
    if (!QFileInfo::exists(target)) {
        ZuFile* file = new ZuFile(source, this);
        const bool copied = file->copy(target);
        file->release();
        if (!copied) {
            // The target did not exist before the copy, so what is removed here is at most an
            // incomplete copy and not a file the project had.
            QFile::remove(target);
            warn(title, tr("The audio file could not be copied to the local project folder."));
            return QString();
        }
    }
    return target;
}

// Copies the file into the project if it lies outside, then creates a clip as long as the whole
// file, at the front of the track. The caller keeps its reference to the file.
ZuMediaClip* ZuMediaProjectHandler::createAudioClip(ZuMediaTrack* track, ZuAudioFile* file, double time)
{
    if (!m_currentProject || !track || !file)
        return nullptr;
    const QString source = file->fileName();
    QString local = source;
    // A file inside the project folder is used where it lies.
    if (!isInsideFolder(QFileInfo(source).absolutePath(), m_currentProject->projectFolder())) {
        // An audio file from outside is not taken by a project that does not copy its media, and
        // no message is shown. createMidiClip differs here and uses such a file where it lies.
        if (!m_currentProject->copiesImportedMedia())
            return nullptr;
        local = copyIntoProject(source, ZuMediaFile::kAudio);
        if (local.isEmpty())
            return nullptr;
    }
    // The file that the clip will refer to is opened itself, so a bad copy is noticed before a
    // clip exists, and the length comes from that copy.
    std::unique_ptr<ZuAudioFile, void (*)(ZuAudioFile*)> copy(openAudioFile(local),
                                                              [](ZuAudioFile* f) { if (f) f->release(); });
    if (!copy || !copy->isValid()) {
        warn(tr("Import audio file error"), tr("The local copy of the audio file could not be opened."));
        return nullptr;
    }
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
    setupNewClip(clip, local, copy->length(), time);
    clip->reloadMedia();
    track->bringToFront(clip);
    return clip;
}

ZuMediaClip* ZuMediaProjectHandler::createMidiClip(ZuMediaTrack* track, ZuMidiFile* file, double time)
{
    if (!m_currentProject || !track || !file)
        return nullptr;
    const QString source = file->fileName();
    QString local = source;
    double length = file->length();
    // Declared out here because the file pointer may be set to this copy, whose events are still
    // read after the block below has ended.
    std::unique_ptr<ZuMidiFile, void (*)(ZuMidiFile*)> copy(nullptr, [](ZuMidiFile* f) { if (f) f->release(); });
    if (m_currentProject->copiesImportedMedia()
        && !isInsideFolder(QFileInfo(source).absolutePath(), m_currentProject->projectFolder())) {
        local = copyIntoProject(source, ZuMediaFile::kMidi);
        if (local.isEmpty())
            return nullptr;
        copy.reset(openMidiFile(local));
        if (!copy) {
            warn(tr("Import audio file error"), tr("The local copy of the audio file could not be opened."));
            return nullptr;
        }
        // From here on the events and the length come from the project's copy. The caller's own
        // file is not released here.
        file = copy.get();
        length = file->length();
    }
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kMidi);
    setupNewClip(clip, local, length, time);
    for (ZuMidiEvent* event : file->events())
        clip->addMidiEvent(*event);
    clip->reloadMedia();
    track->bringToFront(clip);
    return clip;
}

// Gives a clip what a new one needs, for audio and MIDI alike. It requires an open project and
// does not check for it.
void ZuMediaProjectHandler::setupNewClip(ZuMediaClip* clip, const QString& path, double length, double time)
{
    clip->setMediaFile(path);
    clip->mediaIds().projectID = static_cast<quint64>(m_currentProject->projectId());
    // Each import gets a new media id, even when copyIntoProject reused a file that was already
    // there.
    clip->mediaIds().mediaID = newUniqueId64();
    // A time before the start is raised to 0 before it is snapped, so -0.3 is treated as 0.
    clip->setTime(quantized(std::max(0.0, time)));
    clip->setDuration(length);
    clip->setSelected(true);
    clipTouched(clip);
    clip->setName(QFileInfo(path).fileName());
}

// --- Export --------------------------------------------------------------------------

bool ZuMediaProjectHandler::exportAudio(const QString& path, const ZuAudioFormat& format, double from, double to)
{
    ZuAudioSys* audio = ZuAudioSys::instance();
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    // The checks down to the search for the bus come before the audio system goes offline, so no
    // early return can leave it in that state.
    if (!audio || path.isEmpty() || !m_currentProject || !ZuMediaDevices::instance() || !mixer)
        return false;
    ZuAudioChannel* output = mixer->defaultOutputChannel();
    ZuAudioDevice* device = audio->defaultAudioDevice();
    if (!output || !device)
        return false;
    ZuAudioBus* source = nullptr;
    // The export needs the bus that carries the default output channel, and the first one found is
    // taken. Without one there is nothing to export.
    for (ZuAudioBus* bus : device->allBuses()) {
        if (bus && bus->hasSource(output)) {
            source = bus;
            break;
        }
    }
    if (!source)
        return false;
    resetProgress();
    const double end = m_currentProject->updateLength();
    // With an end of 10 a start of 12 lies past 10.5 and becomes 0, while 10.2 is kept. A to of 0,
    // or one not after the start, becomes 10.5. A later to is kept even beyond the project's end.
    if (from < 0.0 || from >= end + kExportTail)
        from = 0.0;
    if (to <= from)
        to = end + kExportTail;
    audio->setOffline(true);
    const bool exported = audio->exportAudio(mixer, ZuTransport::instance(), ZuApplication::current(), source, path,
                                             format, from, to);
    // Switched back before the result is looked at, so a failed export also leaves the audio
    // system online and the message appears after that.
    audio->setOffline(false);
    if (!exported)
        warn(tr("Export audio error"), tr("An error occured exporting audio file."));
    return exported;
}

// --- Helpers of the editing operations -----------------------------------------------

double ZuMediaProjectHandler::quantized(double time) const
{
    // Without a transport there is no grid to snap to, and the time is used as it is.
    ZuTransport* transport = ZuTransport::instance();
    return transport ? transport->quantizeTime(time) : time;
}

void ZuMediaProjectHandler::warn(const QString& title, const QString& text)
{
    showWarningMessage(m_parentWidget, title, text, QMessageBox::Ok);
}

void ZuMediaProjectHandler::pointerTimeHook(double)
{
}

void ZuMediaProjectHandler::contextMenuHook(QContextMenuEvent*, ZuMediaTrack*)
{
}
