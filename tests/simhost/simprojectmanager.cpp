/*
 * Plays the host's project manager: it owns the open projects, tracks which one is active and
 * tells registered notifications about each step. Opening appends the project, tells projectOpened
 * and then activates it; closing deactivates it if needed, tells projectClosed and then releases
 * it. The callbacks to project notifications go through walk(), which copes with registrations
 * changing while it runs. Stored projects live on as attribute snapshots in memory, keyed by path,
 * from which openFile() rebuilds them.
 */
#include "simhost/simprojectmanager.h"

#include "host/hostapi/iprojectedithook.h"
#include "host/hostapi/iprojectnotification.h"
#include "host/hostapi/iprojectstoragenotification.h"
#include "simhost/simlog.h"
#include "simhost/simproject.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SimHost {

namespace {

const QString kManagerInterface = QStringLiteral("IHostProjectManager");
const QString kNotification = QStringLiteral("IProjectNotification");

QString nameOf(SimProject* project)
{
    return project ? project->objectName() : QStringLiteral("null");
}

} // namespace

SimProjectManager::SimProjectManager(SimLog* log)
    : SimObject(log, QStringLiteral("projects"))
{
    answer(Tarvik::IHostProjectManager::iid, static_cast<Tarvik::IHostProjectManager*>(this));
}

// Projects still open lose the manager's reference without projectClosed being told.
SimProjectManager::~SimProjectManager()
{
    for (SimProject* project : m_projects)
        project->release();
}

std::int32_t SimProjectManager::projectCount()
{
    logCall(kManagerInterface, QStringLiteral("projectCount"));
    return m_projects.size();
}

// An index outside the list gives null. The document is returned without an added reference, so it
// is the manager's hold that keeps it alive.
Tarvik::IHostProjectDocument* SimProjectManager::projectAt(std::int32_t index)
{
    logCall(kManagerInterface, QStringLiteral("projectAt"), QString::number(index));
    return index >= 0 && index < m_projects.size() ? m_projects.at(index)->document() : nullptr;
}

Tarvik::IHostProjectDocument* SimProjectManager::activeProject()
{
    logCall(kManagerInterface, QStringLiteral("activeProject"));
    return m_active ? m_active->document() : nullptr;
}

// The pointer is kept without a reference, so the listener must be removed before it dies. Log
// numbers are not reused: a listener removed and added again gets a new one.
Tarvik::tresult SimProjectManager::addProjectNotification(Tarvik::IProjectNotification* notification)
{
    logCall(kManagerInterface, QStringLiteral("addProjectNotification"));
    if (!notification)
        return Tarvik::kInvalidArgument;
    const bool known = std::any_of(m_notifications.begin(), m_notifications.end(),
                                   [&](const Registered& r) { return r.notification == notification; });
    if (known)
        return Tarvik::kResultFalse;
    m_notifications.append({notification, QStringLiteral("n%1").arg(++m_registrations)});
    return Tarvik::kResultOk;
}

Tarvik::tresult SimProjectManager::removeProjectNotification(Tarvik::IProjectNotification* notification)
{
    logCall(kManagerInterface, QStringLiteral("removeProjectNotification"));
    const auto found = std::find_if(m_notifications.begin(), m_notifications.end(),
                                    [&](const Registered& r) { return r.notification == notification; });
    if (found == m_notifications.end())
        return Tarvik::kResultFalse;
    m_notifications.erase(found);
    return Tarvik::kResultOk;
}

// Makes the project without looking at the path: no check for a file, no stored sections and no
// saved flag, unlike openFile().
SimProject* SimProjectManager::open(const QString& name, const QString& path)
{
    return add(new SimProject(log(), name, path));
}

// A project already open at the path is activated and returned, so one path does not get a second
// project this way. Otherwise a snapshot or an existing file is required.
SimProject* SimProjectManager::openFile(const QString& path)
{
    for (SimProject* project : m_projects) {
        if (!path.isEmpty() && project->path() == path) {
            activate(project);
            return project;
        }
    }
    // Either source is enough. A file without a snapshot opens with no restored sections, since
    // its contents are not read; a snapshot works even if the file is gone.
    const auto stored = m_stored.constFind(path);
    if (stored == m_stored.constEnd() && !QFileInfo::exists(path))
        return nullptr;
    auto* project = new SimProject(log(), QFileInfo(path).completeBaseName(), path);
    if (stored != m_stored.constEnd())
        project->setAttributes(SimAttributeList::fromSnapshot(log(), stored.value()));
    project->setSaved(true);
    return add(project);
}

SimProject* SimProjectManager::add(SimProject* project)
{
    // The project is listed before anyone is told, so a listener can already find it, and because
    // activate() ignores projects that are not in the list.
    m_projects.append(project);
    tell(QStringLiteral("projectOpened"), project, [&](Tarvik::IProjectNotification* n) {
        n->projectOpened(project->document());
        return Tarvik::kResultOk;
    });
    activate(project);
    return project;
}

void SimProjectManager::activate(SimProject* project)
{
    if (!m_projects.contains(project))
        return;
    // The old project is told of its deactivation before the new one becomes active. Activating
    // the project that is already active skips this but still tells projectActivated again.
    if (m_active && m_active != project)
        deactivate();
    m_active = project;
    tell(QStringLiteral("projectActivated"), project, [&](Tarvik::IProjectNotification* n) {
        n->projectActivated(project->document());
        return Tarvik::kResultOk;
    });
}

void SimProjectManager::deactivate()
{
    SimProject* project = m_active;
    if (!project)
        return;
    // Cleared before the telling, so a listener asking for the active project meanwhile gets null.
    m_active = nullptr;
    tell(QStringLiteral("projectDeactivated"), project, [&](Tarvik::IProjectNotification* n) {
        n->projectDeactivated(project->document());
        return Tarvik::kResultOk;
    });
}

// Listeners are asked in order until one answers other than kResultOk. With none registered the
// close goes ahead.
bool SimProjectManager::requestClose(SimProject* project)
{
    if (!m_projects.contains(project))
        return false;
    const bool agreed = tell(QStringLiteral("canCloseProject"), project, [&](Tarvik::IProjectNotification* n) {
        return n->canCloseProject(project->document(), 0, 0);
    }, true);
    if (!agreed)
        return false;
    close(project);
    return true;
}

// Closes without asking. The project stays in the list while projectClosed is told and is released
// last, because the callbacks are handed its document.
void SimProjectManager::close(SimProject* project)
{
    if (!m_projects.contains(project))
        return;
    if (m_active == project)
        deactivate();
    tell(QStringLiteral("projectClosed"), project, [&](Tarvik::IProjectNotification* n) {
        n->projectClosed(project->document());
        return Tarvik::kResultOk;
    });
    m_projects.removeOne(project);
    project->release();
}

bool SimProjectManager::store(SimProject* project, const QString& path)
{
    if (!m_projects.contains(project))
        return false;
    const QString target = path.isEmpty() ? project->path() : path;
    if (target.isEmpty())
        return false;
    // A copy is walked and checked against the live list, so a listener removed by an earlier
    // callback is skipped. Log names follow the position in the copy: if s1 removes the second
    // listener, the third is still s3.
    const QVector<Tarvik::IProjectStorageNotification*> told = project->storageNotifications();
    for (int i = 0; i < told.size(); ++i) {
        if (!project->storageNotifications().contains(told.at(i)))
            continue;
        logToModule(QStringLiteral("s%1").arg(i + 1), QStringLiteral("IProjectStorageNotification"),
                    QStringLiteral("projectStored"), nameOf(project));
        told.at(i)->projectStored(project->document());
    }
    // Only an empty file is made here. If it cannot be opened, listeners have already been told,
    // but the snapshot, path and saved flag stay as they were.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    // Taken after the callbacks so that sections they write are included. The path string is the
    // key, and storing to it again replaces the earlier snapshot.
    m_stored.insert(target, project->attributes()->snapshot());
    project->setPath(target);
    project->setSaved(true);
    return true;
}

// Looks for the edit hook anew at every edit, through queryInterface, and releases it after the
// call. A listener without one is passed over, and the hook's result does not stop the walk.
void SimProjectManager::edited(SimProject* project, Tarvik::FUnknown* editedObject, std::int32_t change)
{
    if (!m_projects.contains(project))
        return;
    walk([&](const Registered& r) {
        logToModule(r.name, QStringLiteral("FUnknown"), QStringLiteral("queryInterface"),
                    QStringLiteral("IProjectEditHook"));
        void* hook = nullptr;
        if (r.notification->queryInterface(Tarvik::IProjectEditHook::iid, &hook) != Tarvik::kResultOk || !hook)
            return true;
        auto* editHook = static_cast<Tarvik::IProjectEditHook*>(hook);
        logToModule(r.name, QStringLiteral("IProjectEditHook"), QStringLiteral("projectEdited"), nameOf(project));
        editHook->projectEdited(project->document(), editedObject, change);
        editHook->release();
        return true;
    });
}

// Counts per project, so a listener registered with two open projects counts twice.
int SimProjectManager::storageRegistrations() const
{
    int count = 0;
    for (SimProject* project : m_projects)
        count += project->storageNotifications().size();
    return count;
}

// Without stopOnRefusal the results are ignored and the answer is true; with it, the first result
// other than kResultOk ends the walk and gives false.
bool SimProjectManager::tell(const QString& operation, SimProject* project,
                             const std::function<Tarvik::tresult(Tarvik::IProjectNotification*)>& call,
                             bool stopOnRefusal)
{
    return walk([&](const Registered& r) {
        logToModule(r.name, kNotification, operation, nameOf(project));
        return call(r.notification) == Tarvik::kResultOk || !stopOnRefusal;
    });
}

// Walks a copy, so callbacks may add or remove registrations without upsetting the loop. Before
// each visit the live list is checked: one removed meanwhile is skipped, and one added meanwhile
// waits for the next walk. Gives false as soon as a visit does.
bool SimProjectManager::walk(const std::function<bool(const Registered&)>& visit)
{
    const QVector<Registered> registered = m_notifications;
    for (const Registered& r : registered) {
        const bool still = std::any_of(m_notifications.begin(), m_notifications.end(),
                                       [&](const Registered& now) { return now.notification == r.notification; });
        if (still && !visit(r))
            return false;
    }
    return true;
}

void SimProjectManager::logToModule(const QString& object, const QString& interfaceName,
                                    const QString& operation, const QString& arguments) const
{
    if (log())
        log()->add(SimLog::Direction::ToModule, object, interfaceName, operation, arguments);
}

} // namespace SimHost
