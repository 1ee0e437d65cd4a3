/*
 * Keeps a mirror of one host project: the tree of track mirrors below a root folder, the list of
 * tasks to notify, and a session number stored in an attribute section of the host project. A host
 * change enters through notifyChange, which may tell the tasks and then lets the root folder
 * update itself if the mirror is active. Tracks reported as left during such an update are removed
 * only when the outermost rebuild ends. New tracks go from the host to a mirror and then into the
 * caller's edit. Interfaces queried for a single operation are released by the method that asked
 * for them.
 */
#include "host/project/zumox3hostproject.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/iupdatehandler.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostaudiotracksetup.h"
#include "host/hostapi/ihostmediapool.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostpath.h"
#include "host/hostapi/ihostproject.h"
#include "host/access/hostinterface.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhostprojecttask.h"
#include "host/access/zuhostaccess.h"
#include "host/project/zumox3hostfoldertrack.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/media/zumox3hostprojectedit.h"

#include <QFileInfo>

#include <vector>

namespace {

const char kProjectSessionKey[] = "ProjectSession";
const char kRecordingSessionKey[] = "RecordingSessionNumber";
const char kNotAvailable[] = "not available";

} // namespace

ZuMox3HostProject::ZuMox3HostProject(Tarvik::FUnknown* hostProject, ZuHostAccess* owner,
                                     Tarvik::FUnknown* hostServices)
    : ZuMox3HostProjectDependentNode(QStringLiteral("ZuMox3HostProject"), owner, hostProject)
    , m_services(queryHost<Tarvik::IHostServices>(hostServices))
    , m_hostProject(queryHost<Tarvik::IHostProject>(hostProject))
    , m_hostAccess(owner)
{
    setObjectName(QStringLiteral("ZuMox3HostProject"));
    // Without a host project or services the mirror stays an empty shell with no pool and no root
    // folder, which is why later methods test these pointers for null.
    if (!hostProject || !m_services)
        return;
    if (auto* handler = hostService<Tarvik::IUpdateHandler>(m_services)) {
        if (mainInterface())
            handler->registerDependent(mainInterface(), dependent());
        handler->release();
    }
    if (m_hostProject) {
        m_container = m_hostProject->container(0);
        Tarvik::FUnknown* pool = m_hostProject->mediaPool();
        m_mediaPool = new ZuMox3HostMediaPool(this, pool, m_services);
        if (pool)
            pool->release();
    }
    // The container must be fetched before this, because the root folder receives it on
    // construction. The root folder stands for the project object itself and has the id 0.
    m_rootFolder = new ZuMox3HostFolderTrack(mainInterface(), this, m_container, 0);
    addChild(m_rootFolder);
    m_recordingSessionNumber = storedValue(kRecordingSessionKey);
    takeStoredSession();
}

ZuMox3HostProject::~ZuMox3HostProject()
{
    // Tasks still listed would keep pointers into the freed mirror.
    detachTasks();
    if (m_mediaProjectAdapter)
        m_mediaProjectAdapter->ZuObject::release();
    m_mediaProjectAdapter = nullptr;
    // Unregistering has to happen while m_services is still held, because the update handler is
    // obtained through it. It also comes before the tree is taken down, so that no change message
    // reaches a half-removed mirror.
    if (auto* handler = hostService<Tarvik::IUpdateHandler>(m_services)) {
        if (mainInterface())
            handler->unregisterDependent(mainInterface(), dependent());
        handler->release();
    }
    // The track mirrors go before the container, the pool and the host project that they were
    // built on or reach through this project.
    removeChildren(QString());
    m_rootFolder = nullptr;
    releaseInterface(m_container);
    if (m_mediaPool)
        m_mediaPool->release();
    m_mediaPool = nullptr;
    releaseInterface(m_hostProject);
    releaseInterface(m_services);
    m_tasks.clear();
}

// The application name is part of the key, so two applications with different names keep separate
// sections in the same host project.
QByteArray ZuMox3HostProject::sectionKey()
{
    return QStringLiteral("%1_%2")
        .arg(QStringLiteral("ZuMox3HostProjectAttributesName"),
             QString::fromStdString(ZuApplicationBase::applicationNameString()))
        .toLatin1();
}

Tarvik::IHostObject* ZuMox3HostProject::projectMainInterface()
{
    return queryHost<Tarvik::IHostObject>(m_hostProject);
}

// Returns 0 both for a missing section and for a missing entry, so 0 cannot serve as a real
// session number.
std::uint64_t ZuMox3HostProject::storedValue(const char* key)
{
    Tarvik::IHostObject* main = projectMainInterface();
    Tarvik::IHostAttributeList* list = sectionList(main, sectionKey());
    std::int64_t value = 0;
    if (list && !Tarvik::attributeGetInt64(list, key, value))
        value = 0;
    releaseInterface(list);
    releaseInterface(main);
    // The host stores signed 64-bit numbers; the cast keeps the bits, so a session above the
    // signed range that was stored as -1 comes back as 18446744073709551615.
    return static_cast<std::uint64_t>(value);
}

bool ZuMox3HostProject::hasStoredSession()
{
    const std::uint64_t stored = storedValue(kProjectSessionKey);
    // The test against 0 matters when neither side has a session yet: both numbers are then 0 and
    // would otherwise count as a match.
    return stored != 0 && stored == m_projectSession;
}

// Puts both numbers into a fresh list, so a caller that changed only the session also writes the
// current recording number. If the host object or the list cannot be had, nothing is written and
// no error is reported.
void ZuMox3HostProject::writeProjectAttributes()
{
    Tarvik::IHostObject* main = projectMainInterface();
    auto* list = main ? hostService<Tarvik::IHostAttributeList>(m_services) : nullptr;
    if (list) {
        Tarvik::attributeSetInt64(list, kProjectSessionKey, static_cast<std::int64_t>(m_projectSession));
        Tarvik::attributeSetInt64(list, kRecordingSessionKey, static_cast<std::int64_t>(m_recordingSessionNumber));
        storeSection(main, sectionKey(), list);
        list->release();
    }
    releaseInterface(main);
}

// A section copied from another project into one that was never saved
// must not bind this project to the other's session: a stored session is
// taken when the project's file exists; one that is the mirror's own stays
// with its flag. Otherwise the mirror keeps (or makes) its own session,
// unstored until the host stores the project.
void ZuMox3HostProject::takeStoredSession()
{
    const std::uint64_t stored = storedValue(kProjectSessionKey);
    // With 7 stored and the file on disk, the mirror takes 7 and sets the flag. With 7 stored, no
    // file and an own session of 0, it makes a new number and clears the flag. An own session that
    // is not 0 is kept, so repeated activation does not change it.
    if (stored != 0 && !projectFileMissing()) {
        m_projectSession = stored;
        m_stored = 1;
        return;
    }
    if (stored != 0 && stored == m_projectSession)
        return;
    if (m_projectSession == 0)
        m_projectSession = newUniqueId64();
    m_stored = 0;
}

void ZuMox3HostProject::activate()
{
    if (m_active)
        return;
    // From here on rebuildTracks has an effect; activation itself does not rebuild the tree.
    m_active = 1;
    takeStoredSession();
}

void ZuMox3HostProject::setProjectSession(std::uint64_t session)
{
    if (session == m_projectSession)
        return;
    // The number must be set before writing, since writeProjectAttributes reads the member. The
    // flag is cleared afterwards because the section has changed but the host has not yet stored
    // the project with it.
    m_projectSession = session;
    writeProjectAttributes();
    m_stored = 0;
}

void ZuMox3HostProject::markSessionStored()
{
    m_stored = 1;
    if (!hasStoredSession())
        writeProjectAttributes();
}

template <typename Visit>
void ZuMox3HostProject::tellTasks(Visit visit)
{
    // A task may remove itself or others while it is being visited. If A and B are listed and A
    // removes B, B is still in the copy but no longer in m_tasks, so its pointer is not used.
    // Tasks added during the round wait for the next one.
    const QList<IZuHostProjectTask*> tasks = m_tasks;
    for (IZuHostProjectTask* task : tasks) {
        if (task && m_tasks.contains(task))
            visit(task);
    }
}

bool ZuMox3HostProject::projectStored()
{
    // The tasks run before the flag is set and the section is compared, so a session that a task
    // changes here is still taken into account.
    tellTasks([this](IZuHostProjectTask* task) { task->projectStored(this); });
    m_stored = 1;
    if (hasStoredSession())
        return true;
    // The section is written only after the host has stored the project, so the false result tells
    // the caller that this save did not include the current session.
    writeProjectAttributes();
    return false;
}

void ZuMox3HostProject::detachTasks()
{
    // The list is read anew on each pass and the task is taken off before the call, so a task may
    // remove itself or others from projectDetached. It must not add itself again there, or the
    // loop would not end.
    while (!m_tasks.isEmpty()) {
        IZuHostProjectTask* task = m_tasks.takeFirst();
        if (task)
            task->projectDetached(this);
    }
}

void ZuMox3HostProject::addProjectTask(IZuHostProjectTask* task)
{
    // Keeping each task at most once means that one tellTasks round visits it once and that
    // removeOne takes it off completely.
    if (task && !m_tasks.contains(task))
        m_tasks.append(task);
}

void ZuMox3HostProject::removeProjectTask(IZuHostProjectTask* task)
{
    m_tasks.removeOne(task);
}

void ZuMox3HostProject::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t)
{
    auto* changed = queryHost<Tarvik::IHostProject>(changedObject);
    // Messages about other objects are dropped by comparing interface pointers; the reference is
    // needed only for that comparison.
    const bool ours = changed && changed == m_hostProject;
    releaseInterface(changed);
    if (!ours)
        return;
    Tarvik::IHostObject* main = projectMainInterface();
    if (!main)
        return;
    // Only the exact code 1 is passed to the tasks, and they are told before the tree changes.
    // With code 2, for instance, the tasks hear nothing from here, but the tracks are still
    // rebuilt.
    const bool projectChanged = main->pendingChange() == kProjectChanged;
    main->release();
    if (projectChanged)
        tellTasks([this](IZuHostProjectTask* task) { task->hostProjectChanged(this); });
    rebuildTracks();
}

void ZuMox3HostProject::trackWillRemove(IZuHostTrack* track)
{
    tellTasks([track](IZuHostProjectTask* task) { task->trackRemoved(track); });
}

// A project without a file object, a path that cannot be read and a path with nothing on disk all
// count as missing. In doubt, takeStoredSession therefore does not take over a stored session.
bool ZuMox3HostProject::projectFileMissing()
{
    Tarvik::IHostPath* file = m_hostProject ? m_hostProject->file() : nullptr;
    if (!file)
        return true;
    std::vector<char16_t> buffer(kPathCapacity, u'\0');
    const bool written = file->getPath(buffer.data(), kPathCapacity) == Tarvik::kResultOk;
    file->release();
    if (!written)
        return true;
    buffer.back() = u'\0';
    return !QFileInfo::exists(QString::fromUtf16(buffer.data()));
}

QString ZuMox3HostProject::pathText(Tarvik::IHostPath* path)
{
    if (!path)
        return QString();
    std::vector<char16_t> buffer(kPathCapacity, u'\0');
    if (path->getPath(buffer.data(), kPathCapacity) != Tarvik::kResultOk)
        return QString();
    // The text is read up to the first zero, so the last cell is forced to zero in case the host
    // filled the whole buffer. At most 1023 characters of a path are returned.
    buffer.back() = u'\0';
    return QString::fromUtf16(buffer.data());
}

QString ZuMox3HostProject::projectFolderPath()
{
    Tarvik::IHostPath* folder = m_hostProject ? m_hostProject->folder() : nullptr;
    const QString text = pathText(folder);
    releaseInterface(folder);
    return text;
}

QString ZuMox3HostProject::projectFilePath()
{
    Tarvik::IHostPath* file = m_hostProject ? m_hostProject->file() : nullptr;
    const QString text = pathText(file);
    releaseInterface(file);
    return text;
}

QString ZuMox3HostProject::mediaPoolFolderPath()
{
    Tarvik::FUnknown* poolObject = m_hostProject ? m_hostProject->mediaPool() : nullptr;
    auto* pool = queryHost<Tarvik::IHostMediaPool>(poolObject);
    releaseInterface(poolObject);
    // The pool writes into a path object supplied by the caller, whereas the project's file and
    // folder calls return one; hence the extra object from the host services.
    auto* path = pool ? hostService<Tarvik::IHostPath>(m_services) : nullptr;
    QString text;
    if (path && pool->folderPath(path) == Tarvik::kResultOk)
        text = pathText(path);
    releaseInterface(path);
    releaseInterface(pool);
    return text;
}

QString ZuMox3HostProject::projectName()
{
    Tarvik::IHostObject* main = projectMainInterface();
    const char16_t* name = main ? main->name() : nullptr;
    // The text is copied into a QString before the host object is released, since the name pointer
    // comes from that object.
    const QString text = name ? QString::fromUtf16(name) : QString::fromLatin1(kNotAvailable);
    releaseInterface(main);
    return text;
}

IZuHostTrack* ZuMox3HostProject::createTrack(const char* kind, std::int32_t trackKind, const QString& name,
                                             IZuHostProjectEdit* edit, std::uint64_t uniqueId,
                                             std::uint32_t channelFormat)
{
    // An audio track is refused early without a root folder, before anything is created in the
    // host. For the other kinds a missing root folder shows only later, as a null result.
    const bool audio = trackKind == kAudioTrack;
    if (!edit || !m_hostProject || (audio && !m_rootFolder))
        return nullptr;
    Tarvik::FUnknown* hostTrack = m_hostProject->createTrack(kind);
    if (!hostTrack)
        return nullptr;
    // A host track made before a later step failed stays the host's.
    IZuHostTrack* track = nullptr;
    Tarvik::IHostAudioTrackSetup* setup = audio ? queryHost<Tarvik::IHostAudioTrackSetup>(hostTrack) : nullptr;
    if (!audio || setup) {
        // The format is set before the mirror is made, so addChildTrack already gets a host track
        // with its final channel format.
        if (setup)
            setup->setChannelFormat(channelFormat);
        auto* main = queryHost<Tarvik::IHostObject>(hostTrack);
        if (main && m_rootFolder)
            track = m_rootFolder->addChildTrack(trackKind, main, static_cast<std::int64_t>(uniqueId));
        // Only a track that has a mirror is named and recorded in the edit; the name is set first,
        // so the edit receives a track that already carries it.
        if (track) {
            main->setName(m_container, reinterpret_cast<const char16_t*>(name.utf16()), 0);
            edit->addTrack(track);
        }
        releaseInterface(main);
    }
    releaseInterface(setup);
    hostTrack->release();
    return track;
}

IZuHostTrack* ZuMox3HostProject::createAudioTrack(const QString& name, std::uint32_t channelFormat,
                                                  IZuHostProjectEdit* edit, std::uint64_t uniqueId)
{
    return createTrack("audio", kAudioTrack, name, edit, uniqueId, channelFormat);
}

IZuHostTrack* ZuMox3HostProject::createFolderTrack(const QString& name, IZuHostProjectEdit* edit,
                                                   std::uint64_t uniqueId)
{
    // The channel format stays at its default of 0, which createTrack uses for audio tracks only.
    return createTrack("folder", kFolderTrack, name, edit, uniqueId);
}

IZuHostTrack* ZuMox3HostProject::createMidiTrack(const QString& name, IZuHostProjectEdit* edit,
                                                 std::uint64_t uniqueId)
{
    return createTrack("midi", kMidiTrack, name, edit, uniqueId);
}

IZuHostTrack* ZuMox3HostProject::createInstrumentTrack(const QString& name, IZuHostProjectEdit* edit,
                                                       std::uint64_t uniqueId)
{
    return createTrack("instrument", kInstrumentTrack, name, edit, uniqueId);
}

QList<IZuHostTrack*> ZuMox3HostProject::topLevelTracks(int kindMask)
{
    return m_rootFolder ? m_rootFolder->childTracks(kindMask) : QList<IZuHostTrack*>();
}

QList<IZuHostTrack*> ZuMox3HostProject::allTracks(int kindMask)
{
    return m_rootFolder ? m_rootFolder->descendantTracks(kindMask) : QList<IZuHostTrack*>();
}

IZuHostProjectEdit* ZuMox3HostProject::createProjectEdit()
{
    return new ZuMox3HostProjectEdit(this, m_services);
}

void ZuMox3HostProject::moveTrack(IZuHostTrack* track, IZuHostTrack* folder, IZuHostProjectEdit* edit,
                                  std::uint32_t flag)
{
    if (edit)
        edit->moveTrack(track, folder, static_cast<int>(flag));
}

ZuMox3HostMediaProjectAdapter* ZuMox3HostProject::mediaProjectAdapter(QValidator* validator)
{
    // The adapter is made on the first call and kept until the destructor releases it. The
    // validator counts only on that call; later calls get the same adapter whatever they pass.
    if (!m_mediaProjectAdapter)
        m_mediaProjectAdapter = new ZuMox3HostMediaProjectAdapter(m_hostAccess, this, this, validator);
    return m_mediaProjectAdapter;
}

ZuMox3HostMediaProjectAdapter* ZuMox3HostProject::hostMediaProjectAdapter(QValidator* validator)
{
    return mediaProjectAdapter(validator);
}

IZuHostMedia* ZuMox3HostProject::findMedia(std::uint64_t mediaId)
{
    for (IZuHostTrack* track : allTracks(kAllTracks)) {
        for (IZuHostMedia* media : track->media()) {
            if (static_cast<std::uint64_t>(media->mediaId()) == mediaId)
                return media;
        }
    }
    return nullptr;
}

IZuHostTrack* ZuMox3HostProject::findTrackByUniqueId(std::uint64_t id)
{
    for (ZuNode* child : children()) {
        auto* track = qobject_cast<ZuMox3HostTrack*>(child);
        if (track && static_cast<std::uint64_t>(track->uniqueId()) == id)
            return track;
    }
    return nullptr;
}

QList<IZuHostMedia*> ZuMox3HostProject::allMedia()
{
    QList<IZuHostMedia*> list;
    for (IZuHostTrack* track : topLevelTracks(kAllTracks))
        list += track->allMedia();
    return list;
}

bool ZuMox3HostProject::removeTrack(IZuHostTrack* track)
{
    if (!track)
        return false;
    for (ZuNode* child : children()) {
        auto* mirror = qobject_cast<ZuMox3HostTrack*>(child);
        // Tracks are matched by id and not by pointer, so the caller may pass another object that
        // carries the same id.
        if (!mirror || mirror->uniqueId() != track->uniqueId())
            continue;
        // The tasks are told while the mirror still exists, so they can read it or drop their
        // pointers to it. If it is the root folder, the member is cleared before the removal so
        // that no stale pointer stays behind.
        tellTasks([mirror](IZuHostProjectTask* task) { task->trackRemoved(mirror); });
        if (mirror == m_rootFolder)
            m_rootFolder = nullptr;
        removeChild(mirror);
        return true;
    }
    return false;
}

void ZuMox3HostProject::rebuildTracks()
{
    // While the mirror is inactive the tree stays as it is, although notifyChange still tells the
    // tasks about project changes.
    if (m_active && m_rootFolder)
        m_rootFolder->updateFromHost();
}

QList<ZuMox3HostTrack*> ZuMox3HostProject::trackMirrors()
{
    if (!m_rootFolder)
        return {};
    // The root folder goes in front because it can itself hold the node that findTrackMirror or
    // moveTrackMirror looks for.
    QList<ZuMox3HostTrack*> list{m_rootFolder};
    return list + m_rootFolder->descendantTrackMirrors(kAllTracks);
}

ZuMox3HostProjectNode* ZuMox3HostProject::findTrackMirror(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface)
{
    auto matches = [&](ZuMox3HostProjectNode* node) {
        // Both must match: if two host objects carry the same id, the object pointer decides which
        // mirror is meant.
        return node && node->uniqueId() == uniqueId && node->mainInterface() == mainInterface;
    };
    for (ZuMox3HostTrack* track : trackMirrors()) {
        if (matches(track))
            return track;
        for (ZuNode* child : track->children()) {
            auto* node = qobject_cast<ZuMox3HostProjectNode*>(child);
            if (matches(node))
                return node;
        }
    }
    return nullptr;
}

bool ZuMox3HostProject::moveTrackMirror(ZuMox3HostProjectNode* node, ZuMox3HostFolderTrack* newFolder)
{
    if (!qobject_cast<ZuMox3HostTrack*>(node) || !newFolder)
        return false;
    for (ZuMox3HostTrack* holder : trackMirrors()) {
        if (!holder->children().contains(node))
            continue;
        // A node already in the target folder is left alone and still counts as success. The loop
        // runs over a list made beforehand and returns after the move, so changing the tree here
        // does not disturb it.
        if (holder != newFolder) {
            holder->detachChildTrack(node);
            newFolder->attachChildTrack(node);
        }
        return true;
    }
    return false;
}

void ZuMox3HostProject::leaveTrack(ZuMox3HostFolderTrack* folder, ZuMox3HostTrack* track)
{
    // The entry holds QPointers, so a folder or track deleted before the rebuild ends turns null
    // instead of dangling.
    m_leftTracks.append({folder, track});
}

void ZuMox3HostProject::endTrackRebuild()
{
    // After two begins the depth is 2: the first end lowers it to 1 and returns, the second
    // reaches 0 and goes on to the removals. A call at depth 0 does not go below zero and also
    // handles the list.
    if (m_rebuildDepth > 0 && --m_rebuildDepth > 0)
        return;
    while (!m_leftTracks.isEmpty()) {
        // Entries are taken off one by one, so tracks that a removal adds to the list are handled
        // by the same loop. A track moved from folder A to B has B as its owner, so the entry
        // naming A is skipped and the track survives.
        const LeftTrack left = m_leftTracks.takeFirst();
        // Gone already, or taken over by another folder.
        if (!left.folder || !left.track || left.track->ownerNode() != left.folder)
            continue;
        left.folder->removeTrack(left.track);
    }
}

void ZuMox3HostProject::trackChanged(ZuMox3HostTrack*)
{
    // The tasks learn that some track changed, but not which one.
    tellTasks([](IZuHostProjectTask* task) { task->tracksChanged(); });
}
