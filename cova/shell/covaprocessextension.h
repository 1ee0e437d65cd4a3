#pragma once

#include "cova/shell/covabaseprocess.h"
#include "cova/shell/covaclipcopysnapshot.h"
#include "host/project/izuhostprojectlistener.h"
#include "host/project/izuhostprojecttask.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectpathinfo.h"

#include <QPointer>

class IZuHostProject;
class ZuHostAccess;

// The process object inside a host. It follows the host's active project
// as a task of its mirror, keeps the cloud project the user opened (the
// connected project) and keeps the two in step: the link records, the
// synchronisation on log-in, writing the cloud project into the host and
// reloading host media after downloads.
class CovaProcessExtension : public CovaBaseProcess, public IZuHostProjectListener, public IZuHostProjectTask
{
    Q_OBJECT

public:
    explicit CovaProcessExtension(ZuObject* owner);
    // Lets go of the client's media interface first, then of the host.
    ~CovaProcessExtension() override;

    // Before the host closes a host project: false keeps it open.
    virtual bool canCloseHostProject(IZuHostProject* project, int reason, int flags);
    // States 0 and 1 set the object up: host access, client, message
    // centre, the active host project.
    using ZuPluginInstance::setHostState;
    virtual void setHostState(int state, int first, int second);
    // True exactly for state 0.
    virtual bool hostStateQuery(int state);

    // "EditorCovaView" is a new extension view, owned by the caller; any
    // other name the main view of the application mode.
    ZuPluginUserInterface* createViewByName(const QString& viewName) override;

    // IZuProjectInfo
    QString cloudProjectName() override;
    bool prepareCloudConnection(const QString& path) override;
    bool isHostMode() override;
    void refreshHostMirror() override;
    void releaseHostProject(quint64 cloudProjectId) override;

    // IMediaClipCopy (synchronisation thread): answered from the snapshot.
    QString mediaSourceFile(const QString& mediaName, bool& replace) override;
    QString hostTargetFile(const QString& localPath) override;
    // Reloads the host's waiting media later on the GUI thread.
    void mediaFileCopied(const QString& path) override;

    // IZuHostProjectListener
    void projectActivated(IZuHostProject* project) override;
    void projectDeactivated(IZuHostProject* project) override;
    bool canCloseProject() override;
    void projectClosed(IZuHostProject* project) override;

    // IZuHostProjectTask
    void projectDetached(IZuHostProject* project) override;
    void hostProjectChanged(IZuHostProject* project) override;
    void projectStored(IZuHostProject* project) override;
    void trackChanged(IZuHostTrack* track) override;
    void trackRemoved(IZuHostTrack* track) override;
    void tracksChanged() override;

    // State.
    IZuHostProject* attachedHostProject() const { return m_attachedProject; }
    ZuMediaProject* connectedProject() const { return m_connectedProject.data(); }
    bool isLinkChanged() const { return m_linkChanged; }
    const CovaClipCopySnapshot& clipCopySnapshot() const { return m_snapshot; }

public slots:
    void loginChanged();
    void projectMemberStateChanged();
    void mediaProjectChanged(ZuMediaProject* project);
    void mediaFileLoaded(ZuMediaProject* project, QString localFileName);

private:
    // Forgets the attached host project and leaves its task list.
    void forgetHostProject(IZuHostProject* project);
    void updateCreateProjectState();
    ZuMediaProjectPathInfo findHostLink(ZuMediaProject* project);
    void storeHostLink();
    void hostProjectStoredOrChanged(IZuHostProject* project);
    void synchronizeConnectedProject();
    void applyCloudProjectToHost();
    Q_INVOKABLE void reloadHostMedia();
    // The connected project's clip path for a host media id; empty when none.
    QString connectedClipPath(std::int64_t mediaId);
    // GUI thread: copies what the synchronisation asks about.
    void rebuildSnapshot();
    static ZuHostAccess* hostAccess();

    IZuHostProject* m_attachedProject = nullptr;
    QPointer<ZuMediaProject> m_connectedProject;
    bool m_applying = false;
    bool m_linkChanged = false;
    bool m_opening = false;
    bool m_rebuilding = false;
    CovaClipCopySnapshot m_snapshot;
};

// The in-host process object, or null when it cannot be made.
CovaProcessExtension* createProcessExtension(ZuObject* owner);
