#pragma once

#include "framework/zuobject.h"
#include "media/zucryptor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class IZuProjectHandlerUi;
class QContextMenuEvent;
class QDropEvent;
class QTimerEvent;
class QWidget;
class ZuAudioFile;
struct ZuAudioFormat;
class ZuMediaClip;
class ZuMediaProject;
class ZuMediaTrack;
class ZuMidiFile;
class ZuNode;

// Editing controller of the one open media project, reachable process-wide
// through a guarded pointer that the constructor sets. It opens and saves
// project files, keeps the projects folder, the import folder and the recent
// projects in the settings, and enables the transport's main buttons while
// a project is open. GUI thread only.
class ZuMediaProjectHandler : public QObject, public ZuObject, public ZuCryptor
{
    Q_OBJECT

public:
    static constexpr int kRecentLimit = 20;
    static constexpr int kTimerMs = 199;
    // Edit tools.
    static constexpr int kPointerTool = 0;
    static constexpr int kScissorsTool = 1;
    static constexpr int kEraserTool = 2;

    ZuMediaProjectHandler(ZuNode* parentNode, ZuObject* owner);
    // Releases a project still open, without signals.
    ~ZuMediaProjectHandler() override;

    // The most recently constructed controller while it lives, or null.
    static ZuMediaProjectHandler* instance();
    // The user-interface services, handed down at start-up (not owned; null
    // removes them). Controllers made later create their actions through it.
    static void setUi(IZuProjectHandlerUi* ui);
    static IZuProjectHandlerUi* ui();

    // Parent of every message box of the controller (may be null).
    virtual void setParentWidget(QWidget* widget);
    // Settings: projects folder, import folder, recent projects.
    virtual void readSettings();
    virtual void writeSettings();

    // Documents.
    // Reads the file first and closes the open project only when it read;
    // the new project, or null with the open project kept.
    virtual ZuMediaProject* loadProject(const QString& path);
    // Saves the open project when it needs it, asking first unless told not
    // to; false when the user cancelled or the save failed.
    virtual bool saveProject(bool withoutAsking = false, bool withoutCancel = false);
    // The quiet save before the open project closes (a log-out, another
    // project in its place). A file removed since it held the project is
    // asked about first, and a write that fails brings the question, so No
    // always lets the project go unsaved; false on Cancel or a failed Yes.
    bool saveBeforeClosing();
    // Why the last save that wrote nothing failed (the system's words where
    // it gave them); empty after a save that wrote the file.
    QString saveError() const { return m_saveError; }
    // The box of a save of the project that failed, with the system's reason
    // on a line of its own where the write gave one.
    void showSaveFailure(ZuMediaProject* project);
    virtual void setDocumentType(const QString& name);
    // Releases the open project; nothing without one.
    virtual void closeProject();
    // The open project, or null.
    virtual ZuMediaProject* currentProject() const;
    // Saves the open project when it has unsaved changes (saveBeforeClosing),
    // closes it and takes over the caller's reference. False when that save
    // was cancelled or failed: the open project stays and the new one is
    // released.
    // True when the project is the open one afterwards (also when it was).
    virtual bool setProject(ZuMediaProject* project);

    // Registered clip canvases: they get the tool cursor and can hold back
    // drops.
    virtual void addWorkspace(QObject* workspace);
    virtual void removeWorkspace(QObject* workspace);

    // Drops and imports.
    // Region drops wait for the timer; files are imported at once. True when
    // anything was accepted.
    virtual bool dropOnTrack(QDropEvent* event, ZuMediaTrack* track, double time);
    virtual void dropAudioFile(const QString& path, double time, ZuMediaTrack* track);
    // Imports into the project's media folder and makes a clip at the time,
    // on a new audio track when none is given.
    virtual void importAudioFile(const QString& path, double time, ZuMediaTrack* track);
    // The audio file object for the path (by suffix), owned by the caller, or null.
    virtual ZuAudioFile* openAudioFile(const QString& path);
    // Renders the mix from..to seconds into the file; false when it could not.
    virtual bool exportAudio(const QString& path, const ZuAudioFormat& format, double from, double to);
    virtual bool dropMidiFile(const QString& path, double time, ZuMediaTrack* track);
    virtual ZuMediaClip* importMidiFile(const QString& path, double time, ZuMediaTrack* track);
    // A loaded, valid MIDI file owned by the caller, or null.
    virtual ZuMidiFile* openMidiFile(const QString& path);
    virtual QString importAudioFilePath() const;
    virtual void setImportAudioFilePath(const QString& folder);

    // Undo points; pending erasures and drops are dropped with the tree.
    virtual void undo();
    virtual void redo();
    virtual void selectUndoPoint();

    // Hook for subclasses: follows a clip made, cut or clicked.
    virtual void clipTouched(ZuMediaClip* clip);
    virtual void touchFirstClip();
    // The first selected clip of the project, or null.
    virtual ZuMediaClip* firstClip();
    // The time under the pointer while clips are edited; a hook that does
    // nothing.
    virtual void pointerTimeHook(double time);
    // A context menu asked for over a track's lane; a hook that does nothing.
    virtual void contextMenuHook(QContextMenuEvent* event, ZuMediaTrack* track);

    // The keys held down while a clip is clicked; null asks Qt.
    using ModifierQuery = Qt::KeyboardModifiers (*)();
    static void setModifierQuery(ModifierQuery query);

    QString projectPath() const { return m_projectPath; }
    QStringList recentProjects() const { return m_recentProjects; }
    QString documentType() const { return m_documentType; }
    // Whether a project is being switched (clicks and ticks wait).
    bool isBusy() const { return m_busy; }

signals:
    void projectAboutToBeDeleted(ZuMediaProject* project);
    void projectChanged(ZuMediaProject* project);
    void projectAboutToBeSaved(ZuMediaProject* project);
    void projectSaved(ZuMediaProject* project);
    void projectLoaded(ZuMediaProject* project);
    // A save of the project wrote nothing (emitted before its box).
    void projectSaveFailed(ZuMediaProject* project);

public slots:
    void timerEvent(QTimerEvent* event) override;
    // Updates the transport's buttons and emits projectChanged.
    void changed();
    void removeTrack(ZuMediaTrack* track);
    void removeSelectedTracks();
    void selectMediaTrack(ZuMediaTrack* track, bool addToExistingSelection = false);
    // Cuts the clip at the quantized time into two clips.
    void splitClip(ZuMediaClip* clip, double time);
    // Queues the clip's removal for the next tick.
    void eraseClip(ZuMediaClip* clip, bool warn = false);
    // A click on a clip with the current edit tool.
    void clipClicked(ZuMediaClip* clip, double time);
    void selectAllClips();
    void splitSelectedClips(double time);
    long getEditTool();
    void setPointerTool();
    void setScissorsTool();
    void setEraserTool();
    void updateEditTool();

public:
    // Runs one timer step: queued erasures, then queued region drops.
    void tick();
    // Whether the 199 ms timer runs: it rests while nothing is queued.
    bool isTicking() const { return m_timerId != 0; }
    int pendingErasures() const { return m_eraseQueue.size(); }
    int pendingDrops() const { return m_dropQueue.size(); }

private:
    // Starts the resting timer when something is queued.
    void wakeTimer();

    struct DropItem
    {
        QString path;
        double time = 0.0;
        qint64 duration = 0;
        qint64 offset = 0;
        QPointer<ZuMediaTrack> track;
    };
    struct EraseItem
    {
        QPointer<ZuMediaClip> clip;
        QPointer<ZuMediaTrack> track;
    };

    // Empties both queues, releasing what the erase queue retained.
    void clearQueues();
    void eraseQueued();
    void dropQueued();
    // Cuts the clip at the time without undo point; the new right part.
    ZuMediaClip* cutClip(ZuMediaClip* clip, ZuMediaTrack* track, double time);
    // Copies a file into the project's media folder of the type; the copy's
    // path or empty after a warning.
    QString copyIntoProject(const QString& source, int mediaType);
    ZuMediaClip* createAudioClip(ZuMediaTrack* track, ZuAudioFile* file, double time);
    ZuMediaClip* createMidiClip(ZuMediaTrack* track, ZuMidiFile* file, double time);
    // Sets what the audio and MIDI clip steps share on a new clip.
    void setupNewClip(ZuMediaClip* clip, const QString& path, double length, double time);
    double quantized(double time) const;
    void warn(const QString& title, const QString& text);

    void setStatusText(const QString& text);
    enum class SaveKind
    {
        Quiet,              // written without a question, a failure is final
        Asked,              // before a close, asking where there are edits
        QuietBeforeClosing, // written without a question unless that fails
    };
    bool save(SaveKind kind, bool withoutCancel);
    // "Save changes to project %1?" before a close: Yes writes, No lets the
    // project go unsaved in its present state.
    bool askBeforeClosing(ZuMediaProject* project, int cancelButton);
    // Follows the project that became the open one.
    void watchProject(ZuMediaProject* project);
    // Writes the project; projectSaved only when it was written.
    bool writeProject(ZuMediaProject* project);
    void addRecentProject(const QString& path);

    QList<DropItem> m_dropQueue;
    QList<QPointer<QObject>> m_workspaces;
    QList<EraseItem> m_eraseQueue;
    QList<QObject*> m_toolActions;
    QStringList m_recentProjects;
    QString m_projectPath;
    QString m_importAudioFilePath;
    QString m_documentType;
    QString m_saveError;
    QPointer<QWidget> m_parentWidget;
    ZuMediaProject* m_currentProject = nullptr;
    // The open project the user answered No for, at its undo index then.
    QPointer<ZuMediaProject> m_letGoUnsaved;
    int m_letGoUndoIndex = 0;
    int m_timerId = 0;
    int m_editTool = kPointerTool;
    bool m_multipleTracks = false;
    bool m_ownsMediaPool = false;
    bool m_busy = false;
    bool m_closing = false;
};
