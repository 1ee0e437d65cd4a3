/*
 * Ties the cloud project client to whichever project is active in the host. setHostState() makes
 * the connections; after that the host's listener and task callbacks move m_attachedProject from
 * one host project to the next and bring the create-project value and the snapshot up to date. A
 * host project and a cloud project belong together when projectSession() equals the cloud
 * project's id, and the checks here compare those two numbers. m_attachedProject is a plain
 * pointer, so this object joins that project's task list on attaching and leaves it before letting
 * go.
 */
#include "cova/shell/covaprocessextension.h"

#include "cloud/zufilenamevalidator.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaendingsave.h"
#include "cova/shell/covaextensionmenuclient.h"
#include "cova/shell/covaextensionview.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "host/project/izuhostproject.h"
#include "host/access/zumox3hostaccess.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"

#include <QMessageBox>

#include <new>

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : CovaBaseProcess(QStringLiteral("CovaProcessExtension"), owner)
{
    setEmbedded(true);
    // Only the project handler is connected here; the client's signals and the host listener wait
    // for setHostState(). Without a handler, mediaProjectChanged() gets no signal.
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        connect(handler, &ZuMediaProjectHandler::projectChanged, this, &CovaProcessExtension::mediaProjectChanged);
}

// The order matters: the open project is saved while the client and the host are still connected,
// then each party that could call back is cut off, and the pointers are cleared last.
CovaProcessExtension::~CovaProcessExtension()
{
    // The plug-in ends with its host: the open project's edits go to its
    // local file, without a question and without a box.
    CovaEndingSave::saveOpenProject();
    // Returns only once a call of the synchronisation thread has ended.
    if (ZuMediaProjectClient* client = this->client()) {
        client->setProcessInterface(nullptr);
        // The base logs the client out, and the slots here are gone by then.
        disconnect(client, nullptr, this, nullptr);
    }
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        disconnect(handler, nullptr, this, nullptr);
    if (ZuMediaProject* project = m_connectedProject.data())
        disconnect(project, nullptr, this, nullptr);
    // The listener and task lists refer to this object by address, so it has to leave both before
    // it is gone.
    if (ZuHostAccess* access = hostAccess())
        access->removeProjectListener(this);
    if (m_attachedProject)
        m_attachedProject->removeProjectTask(this);
    m_attachedProject = nullptr;
    detachHostProject();
    m_connectedProject.clear();
    m_snapshot.clear();
}

ZuHostAccess* CovaProcessExtension::hostAccess()
{
    return ZuMox3HostAccess::instance();
}

// False comes back only when the user answers Ok, to go and save first. A missing project, one
// already stored, a missing client or a logged-out user lets the host close without a question.
bool CovaProcessExtension::canCloseHostProject(IZuHostProject* project, int, int)
{
    ZuMediaProjectClient* client = this->client();
    if (!project || project->isSessionStored() || !client || !client->isLoggedIn())
        return true;
    const QString name = project->projectName();
    const quint64 session = project->projectSession();
    for (ZuMediaProjectProperties* record : client->localProjects()) {
        // The session number is the link: a never-stored host project with session 42 is asked
        // about only if a local cloud record has id 42.
        if (!record || quint64(record->id()) != session)
            continue;
        const int answer = showWarningMessage(
            nullptr, QLatin1String(kProductName),
            QStringLiteral("You need to save your project '%1' to finalize cloud connection.").arg(name),
            QMessageBox::Ok, QMessageBox::Ignore);
        if (answer == QMessageBox::Ok)
            return false;
    }
    return true;
}

void CovaProcessExtension::setHostState(int state, int, int)
{
    if (state != 0 && state != 1)
        return;
    attachHostProject();
    mediaProjectClient();
    createMessageCenter();
    ZuHostAccess* access = hostAccess();
    IZuHostProject* active = nullptr;
    if (access) {
        access->addProjectListener(this);
        active = access->activeProject();
        // Leave the old project's task list before the pointer is overwritten, as nothing else
        // here remembers that project.
        if (m_attachedProject && m_attachedProject != active)
            m_attachedProject->removeProjectTask(this);
        m_attachedProject = active;
        if (active)
            active->addProjectTask(this);
    }
    // projectActivated() also looks for a cloud project to synchronise; with no active project
    // only the create-project value needs its state.
    if (active)
        projectActivated(active);
    else
        updateCreateProjectState();
    if (ZuMediaProjectClient* client = this->client()) {
        // The host may report states 0 and 1 one after the other; Qt::UniqueConnection keeps a
        // repeated setup from running a slot twice per signal.
        connect(client, &ZuMediaProjectClient::mediaFileLoaded, this, &CovaProcessExtension::mediaFileLoaded,
                Qt::UniqueConnection);
        connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaProcessExtension::loginChanged,
                Qt::UniqueConnection);
        // The synchronisation about to start asks about the state of now.
        connect(client, &ZuMediaProjectClient::projectAboutToBeUploaded, this,
                &CovaProcessExtension::rebuildSnapshot, Qt::UniqueConnection);
    }
    rebuildSnapshot();
}

bool CovaProcessExtension::hostStateQuery(int state)
{
    return state == 0;
}

ZuPluginUserInterface* CovaProcessExtension::createViewByName(const QString& viewName)
{
    if (viewName == QLatin1String(kEditorCovaViewName))
        return new CovaExtensionView(static_cast<ZuObject*>(this), true);
    return createView();
}

// ---- IZuProjectInfo

QString CovaProcessExtension::cloudProjectName()
{
    ZuHostAccess* access = hostAccess();
    IZuHostProject* project = access ? access->activeProject() : nullptr;
    if (!project)
        return QString();
    const QString name = project->projectName();
    // A name alone is not enough, since a project without a file has not been saved. No active
    // project gives an empty name silently, an unsaved one gives it after the box.
    if (!name.isEmpty() && !project->projectFilePath().isEmpty())
        return name;
    showWarningMessage(nullptr, tr("Info"), QStringLiteral("You need to save your active project '%1'").arg(name),
                       QMessageBox::Ok);
    return QString();
}

bool CovaProcessExtension::isHostMode()
{
    return true;
}

void CovaProcessExtension::refreshHostMirror()
{
    ZuMediaProjectClient* client = this->client();
    if (!client || !m_attachedProject)
        return;
    if (ZuMox3HostMediaProjectAdapter* adapter = m_attachedProject->mediaProjectAdapter(client->fileNameValidator()))
        adapter->refreshFromHost();
}

void CovaProcessExtension::releaseHostProject(quint64 cloudProjectId)
{
    // Session 0 cuts the link, but only if the attached project really belongs to the given cloud
    // project; another project's link stays untouched.
    if (m_attachedProject && m_attachedProject->projectSession() == cloudProjectId)
        m_attachedProject->setProjectSession(0);
    updateCreateProjectState();
}

// ---- IZuHostProjectListener

void CovaProcessExtension::projectActivated(IZuHostProject* project)
{
    if (!project)
        return;
    if (m_attachedProject)
        m_attachedProject->removeProjectTask(this);
    // The pointer must be set before synchronizeConnectedProject(), which reads the session number
    // from it.
    m_attachedProject = project;
    project->addProjectTask(this);
    synchronizeConnectedProject();
    updateCreateProjectState();
    rebuildSnapshot();
}

void CovaProcessExtension::projectDeactivated(IZuHostProject* project)
{
    projectDetached(project);
}

bool CovaProcessExtension::canCloseProject()
{
    return true;
}

void CovaProcessExtension::projectClosed(IZuHostProject* project)
{
    projectDetached(project);
}

// ---- IZuHostProjectTask

void CovaProcessExtension::projectDetached(IZuHostProject* project)
{
    // Deactivating, closing and detaching all arrive here, possibly in turn for one project. The
    // first call forgets it, so later ones only refresh the value and the snapshot.
    if (project && project == m_attachedProject) {
        if (ZuMediaProjectClient* client = this->client())
            client->requestSync();
        forgetHostProject(project);
    }
    updateCreateProjectState();
    rebuildSnapshot();
}

// A mirror kept alive elsewhere must not call a process object it forgot.
void CovaProcessExtension::forgetHostProject(IZuHostProject* project)
{
    project->removeProjectTask(this);
    m_attachedProject = nullptr;
}

void CovaProcessExtension::hostProjectChanged(IZuHostProject* project)
{
    hostProjectStoredOrChanged(project);
}

void CovaProcessExtension::projectStored(IZuHostProject* project)
{
    hostProjectStoredOrChanged(project);
}

void CovaProcessExtension::trackChanged(IZuHostTrack*)
{
    rebuildSnapshot();
}

void CovaProcessExtension::trackRemoved(IZuHostTrack*) {}

void CovaProcessExtension::tracksChanged()
{
    rebuildSnapshot();
}

void CovaProcessExtension::updateCreateProjectState()
{
    ZuMediaProjectClient* client = this->client();
    QGuiValue* value = client ? client->valueById(ZuMediaProjectClient::kCreateProject) : nullptr;
    if (!value)
        return;
    // Creating a cloud project needs a host project that is not yet linked to the current one.
    // With session 42 and current project id 42 the value ends up disabled; with session 0 and id
    // 42 it stays enabled.
    value->setEnabled(m_attachedProject != nullptr);
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* current = handler ? handler->currentProject() : nullptr;
    if (current && m_attachedProject && quint64(current->projectId()) == m_attachedProject->projectSession())
        value->setEnabled(false);
}

CovaProcessExtension* createProcessExtension(ZuObject* owner)
{
    return new (std::nothrow) CovaProcessExtension(owner);
}
