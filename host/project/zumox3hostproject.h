#pragma once

#include "host/project/izuhostproject.h"
#include "host/project/izuhosttrack.h"
#include "host/project/zumox3hostprojectdependentnode.h"

#include <QList>
#include <QPointer>

class IZuHostProjectTask;
class ZuHostAccess;
class ZuMox3HostFolderTrack;
class ZuMox3HostTrack;

namespace Tarvik {
class IHostPath;
class IHostProject;
class IHostServices;
}

// The mirror of one host project: the module's host-independent view of
// it, its tasks, the collaboration session kept in the host's project and,
// below its root folder, the mirrors of the host's tracks.
class ZuMox3HostProject : public ZuMox3HostProjectDependentNode, public IZuHostProject
{
    Q_OBJECT

public:
    // owner: the host access that keeps the mirror.
    ZuMox3HostProject(Tarvik::FUnknown* hostProject, ZuHostAccess* owner, Tarvik::FUnknown* hostServices);
    ~ZuMox3HostProject() override;

    // IZuHostProject
    void setProjectSession(std::uint64_t session) override;
    std::uint64_t projectSession() override { return m_projectSession; }
    IZuHostTrack* createAudioTrack(const QString& name, std::uint32_t channelFormat, IZuHostProjectEdit* edit,
                                   std::uint64_t uniqueId) override;
    IZuHostTrack* createFolderTrack(const QString& name, IZuHostProjectEdit* edit, std::uint64_t uniqueId) override;
    IZuHostTrack* createMidiTrack(const QString& name, IZuHostProjectEdit* edit, std::uint64_t uniqueId) override;
    IZuHostTrack* createInstrumentTrack(const QString& name, IZuHostProjectEdit* edit,
                                        std::uint64_t uniqueId) override;
    QList<IZuHostTrack*> topLevelTracks(int kindMask) override;
    QList<IZuHostTrack*> allTracks(int kindMask) override;
    IZuHostProjectEdit* createProjectEdit() override;
    void addProjectTask(IZuHostProjectTask* task) override;
    void removeProjectTask(IZuHostProjectTask* task) override;
    QString projectFolderPath() override;
    QString mediaPoolFolderPath() override;
    ZuMox3HostMediaPool* hostMediaPool() override { return m_mediaPool; }
    void moveTrack(IZuHostTrack* track, IZuHostTrack* folder, IZuHostProjectEdit* edit,
                   std::uint32_t flag) override;
    QString projectName() override;
    QString projectFilePath() override;
    bool isSessionStored() override { return m_stored != 0; }
    ZuMox3HostMediaProjectAdapter* mediaProjectAdapter(QValidator* validator) override;
    ZuMox3HostMediaProjectAdapter* hostMediaProjectAdapter(QValidator* validator) override;
    IZuHostMedia* findMedia(std::uint64_t mediaId) override;
    IZuHostTrack* findTrackByUniqueId(std::uint64_t id) override;
    QList<IZuHostMedia*> allMedia() override;
    bool removeTrack(IZuHostTrack* track) override;
    void rebuildTracks() override;

    // For the host access.
    // Reads the section again (a stored session is kept when the file
    // exists or it is the mirror's own); nothing when active already.
    void activate();
    void deactivate() { m_active = 0; }
    bool isActive() const { return m_active != 0; }
    void setRecordingSessionNumber(std::uint64_t number) { m_recordingSessionNumber = number; }
    std::uint64_t recordingSessionNumber() const { return m_recordingSessionNumber; }
    // Stored flag 1; writes the section unless it holds the mirror's session.
    void markSessionStored();
    // The host stored the project: tells the tasks (over a copy), then as
    // markSessionStored; true when the section held the session already.
    bool projectStored();
    // Tells each task projectDetached, taking it off the list first.
    void detachTasks();
    // True when the section holds the mirror's own session.
    bool hasStoredSession();
    // No reference added.
    Tarvik::IHostProject* hostProjectInterface() const { return m_hostProject; }
    virtual ZuMox3HostMediaPool* mediaPool() { return m_mediaPool; }
    QList<IZuHostProjectTask*> projectTasks() const { return m_tasks; }
    // Null when the host project or the host services were missing.
    ZuMox3HostFolderTrack* rootFolder() const { return m_rootFolder; }

    // For the folders.
    // The track mirror (or a media node below one) of the id and host
    // object, searched from the root folder down; null when none.
    ZuMox3HostProjectNode* findTrackMirror(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface);
    // Moves a track mirror from the folder that holds it into another;
    // false when no folder holds it or it is no track mirror.
    bool moveTrackMirror(ZuMox3HostProjectNode* node, ZuMox3HostFolderTrack* newFolder);
    // A rebuild of the tree may span several folder updates; a track that
    // its folder left is removed only when the outermost update ends and
    // no folder took it over meanwhile.
    void beginTrackRebuild() { ++m_rebuildDepth; }
    void leaveTrack(ZuMox3HostFolderTrack* folder, ZuMox3HostTrack* track);
    void endTrackRebuild();

    // A path object's text; empty when it fails.
    static QString pathText(Tarvik::IHostPath* path);

    // The section key: "ZuMox3HostProjectAttributesName_" and the application name.
    static QByteArray sectionKey();

    // The host project changed: pending code 1 tells the tasks, then the
    // tracks are rebuilt.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

public slots:
    // Tells the tasks tracksChanged.
    void trackChanged(ZuMox3HostTrack* track);
    void trackWillRemove(IZuHostTrack* track);

private:
    // "ProjectSession" or "RecordingSessionNumber" of the section; 0 for none.
    std::uint64_t storedValue(const char* key);
    // Writes the whole section anew.
    void writeProjectAttributes();
    // The session on construction and activation.
    void takeStoredSession();
    bool projectFileMissing();
    // A host track of the kind with its mirror below the root folder; null
    // when any step fails.
    IZuHostTrack* createTrack(const char* kind, std::int32_t trackKind, const QString& name,
                              IZuHostProjectEdit* edit, std::uint64_t uniqueId, std::uint32_t channelFormat = 0);
    // The root folder and the track mirrors below it, in search order.
    QList<ZuMox3HostTrack*> trackMirrors();
    Tarvik::IHostObject* projectMainInterface();
    // Visits a copy of the task list, skipping tasks removed meanwhile.
    template <typename Visit>
    void tellTasks(Visit visit);

    static constexpr int kPathCapacity = 1024;
    static constexpr std::int32_t kProjectChanged = 1;

    QList<IZuHostProjectTask*> m_tasks;
    Tarvik::IHostServices* m_services = nullptr;
    std::uint64_t m_projectSession = 0;
    std::uint64_t m_recordingSessionNumber = 0;
    Tarvik::IHostProject* m_hostProject = nullptr;
    ZuMox3HostMediaPool* m_mediaPool = nullptr;
    Tarvik::FUnknown* m_container = nullptr;
    ZuMox3HostMediaProjectAdapter* m_mediaProjectAdapter = nullptr;
    ZuHostAccess* m_hostAccess = nullptr;
    ZuMox3HostFolderTrack* m_rootFolder = nullptr;
    struct LeftTrack
    {
        QPointer<ZuMox3HostTrack> folder;
        QPointer<ZuMox3HostTrack> track;
    };
    QList<LeftTrack> m_leftTracks;
    int m_rebuildDepth = 0;
    char m_stored = 0;
    char m_active = 0;
};
