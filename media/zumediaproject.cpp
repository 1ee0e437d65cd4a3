/*
 * Holds a media project as a node tree under one root track and moves it between the live session,
 * the stored document and the undo history. Loading decodes the bytes and lets the node reader
 * build the tree through the class factory; realize() is a separate, later step that brings the
 * tree to the audio system. Edits change the live tree first and snapshot its root afterwards,
 * while undo swaps the whole root for a rebuilt one, so track and clip pointers must not be kept
 * across it. The process-wide transport has one holder at a time; a project that loses it keeps
 * its values aside.
 */
#include "media/zumediaproject.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zumediafile.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentcheck.h"
#include "framework/zunodedocumentreader.h"
#include "framework/zunodeformat.h"
#include "framework/zunodesnapshot.h"
#include "framework/zuutilities.h"
#include "media/zucryptor.h"
#include "media/zumediaclip.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojectextensionpath.h"
#include "media/zumediaprojectformat.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumembermerge.h"
#include "media/zuundopoint.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumidichannel.h"
#include "midi/zumiditrackchannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QXmlStreamReader>
#include <atomic>

namespace {

const QString kMediaProjectClass = QLatin1String(ZuMediaProjectFormat::kProjectClass);
const QString kMediaTrackClass = QLatin1String(ZuMediaProjectFormat::kTrackClass);
const QString kRootTrackName = QLatin1String(ZuMediaProjectFormat::kRootTrackName);
const QString kMediaProjectDocumentName = QStringLiteral("Media Project");
const QString kExtensionClass = QStringLiteral("ZuMediaProjectExtension");

// Attributes of the project's properties element.
const QString kLastNodeAttribute = QStringLiteral("lastNode");
const QString kSampleRateAttribute = QStringLiteral("sampleRate");
const QString kFrameRateAttribute = QStringLiteral("frameRate");
const QString kXZoomAttribute = QStringLiteral("xZoom");
const QString kXOffsetAttribute = QStringLiteral("xOffset");
const QString kYZoomAttribute = QStringLiteral("yZoom");
const QString kYOffsetAttribute = QStringLiteral("yOffset");
const QString kProjectIdAttribute = QLatin1String(ZuMediaProjectFormat::kProjectIdAttribute);
const QString kChannelIdAttribute = QStringLiteral("mediaIDchannelID");
const QString kMediaIdAttribute = QStringLiteral("mediaIDmediaID");
const QString kModificationDateAttribute = QLatin1String(ZuMediaProjectFormat::kModificationDateAttribute);
const QString kDisplayNameAttribute = QStringLiteral("displayName");
const QString kModificationDateFormat = QLatin1String(ZuMediaProjectFormat::kModificationDateFormat);

// These stand in for attributes that a document leaves out.
constexpr double kDefaultSampleRate = 48000.0;
constexpr double kDefaultFrameRate = 30.0;
constexpr double kDefaultXZoom = 12.0;
constexpr double kDefaultYZoom = 40.0;
// Stored rates outside this range are no rate: the device's is taken.
constexpr double kMinSampleRate = 256.0;
constexpr double kMaxSampleRate = 5000000.0;

QString translated(const char* text)
{
    return QCoreApplication::translate("ZuMediaProject", text);
}

// mediaFilePath() builds its paths with these names and removeMember() deletes files only below
// them, so a change here moves both. A type outside the four falls to "media".
QString mediaSubFolder(int mediaType)
{
    switch (mediaType) {
    case ZuMediaFile::kAudio: return QStringLiteral("audio");
    case ZuMediaFile::kMidi: return QStringLiteral("midi");
    case ZuMediaFile::kVideo: return QStringLiteral("video");
    case ZuMediaFile::kInstrument: return QStringLiteral("instruments");
    default: return QStringLiteral("media");
    }
}

// Runs the reader with the given element tag form, putting the process's
// form back afterwards.
ZuNode* readTree(const QByteArray& text, bool classNameTagsOn, ZuNodeDocumentReader::Result* result)
{
    const bool previous = classNameTags();
    setClassNameTags(classNameTagsOn);
    ZuNodeDocumentReader reader(nullptr, nullptr);
    ZuNode* top = reader.read(text);
    *result = reader.result();
    // A return added between the two switches would leave the process-wide tag form changed for
    // whoever reads next.
    setClassNameTags(previous);
    return top;
}

// The document text of stored bytes; empty when there is none.
QByteArray documentText(const QByteArray& bytes, ZuCryptor* cryptor)
{
    if (bytes.isEmpty())
        return QByteArray();
    QByteArray text = cryptor ? cryptor->decode(bytes) : bytes;
    // An uncompressed container keeps the cipher's zero padding.
    int end = text.size();
    // The text "<a/>" followed by two zero bytes is cut at 4. Bytes that are all zero leave an
    // empty text, which both callers take as no document.
    while (end > 0 && text.at(end - 1) == '\0')
        --end;
    text.truncate(end);
    return text;
}

// Frees a tree that turned out not to be the wanted kind, children first. Null is accepted, so
// callers can pass on whatever the reader or a snapshot gave them.
void releaseTree(ZuNode* node)
{
    if (!node)
        return;
    node->removeChildren();
    node->release();
}

// Whether a stored media path may name a file to delete: relative, and no
// component leaves its folder.
bool isPlainRelativePath(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('~')))
        return false;
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    // Compared part by part: "audio/../x.wav" is refused, while "audio/take..2.wav" passes because
    // its dots are part of a name.
    return !parts.contains(QStringLiteral(".."));
}

// Both paths must already be canonical, since this is a plain text comparison. The added slash
// keeps siblings out: "/p/audio2/a.wav" does not lie inside "/p/audio". An empty folder, which is
// what canonicalFilePath() gives for one that does not exist, contains nothing.
bool liesInside(const QString& canonicalPath, const QString& canonicalFolder)
{
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Pre-order walk below a track: each track, then its own sub-tracks.
void collectTracksOfType(const ZuMediaTrack* parent, int mask, QList<ZuMediaTrack*>& found)
{
    for (ZuMediaTrack* track : parent->subTracks(ZuMediaTrack::kAllTypes)) {
        if (track->mediaTrackType() & mask)
            found.append(track);
        // Runs whether or not the track itself matched, so audio tracks inside a folder are found
        // with a mask that leaves folders out.
        collectTracksOfType(track, mask, found);
    }
}

// This project's live tracks and another's, as the member merge sees them.
class ProjectCopies
{
public:
    using Track = ZuMediaTrack*;

    ProjectCopies(ZuMediaProject& mine, ZuMediaProject& theirs)
        : m_mine(mine)
        , m_theirs(theirs)
    {
    }
    QDateTime modificationDate(bool mine) const { return (mine ? m_mine : m_theirs).modificationDate(); }
    void setModificationDate(const QDateTime& date) { m_mine.setModificationDate(date); }
    // Reaches into sub-tracks at any depth, where tracks() below stays on the level under the
    // root.
    QList<Track> allTracks() const { return m_mine.allTracks(ZuMediaTrack::kAllTypes); }
    QList<Track> tracks(bool mine) const { return (mine ? m_mine : m_theirs).tracks(ZuMediaTrack::kAllTypes); }
    QString ownerOf(Track track) const { return track->owner(); }
    void setOwner(Track track, const QString& name) { track->setOwner(name); }
    bool isFolder(Track track) const { return track->mediaTrackType() == ZuMediaTrack::kFolder; }
    void remove(Track track) { m_mine.rootNode()->removeSubTrack(track); }
    void copy(Track track) { track->clone(m_mine.rootNode()); }

private:
    // Held by reference: both projects must outlive the adapter, which mergeFrom() ensures by
    // keeping it on the stack.
    ZuMediaProject& m_mine;
    ZuMediaProject& m_theirs;
};

// Parses of enciphered documents, for the tests' count.
std::atomic<quint64> encipheredParseCount{0};

// The project whose attributes the process-wide transport shows.
ZuMediaProject* transportHolder = nullptr;

} // namespace

// A new project is usable at once: it takes the device's rate when one is known and has an empty
// root track. createNode() comes through here too, so a project being loaded also starts with such
// a root, which afterLoad() then replaces.
ZuMediaProject::ZuMediaProject(ZuObject* ownerObject)
    : ZuProject(ownerObject)
{
    ZuObject::setName(kMediaProjectClass);
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        if (audio->sampleRate() > 0)
            m_sampleRate = audio->sampleRate();
    setDocumentName(kMediaProjectDocumentName);
    createRootTrack();
}

ZuMediaProject::~ZuMediaProject()
{
    if (transportHolder == this) {
        // Cleared before the hand-over below; otherwise takeTransport() would see this project as
        // the previous holder and store attributes in an object that is being destroyed.
        transportHolder = nullptr;
        // Realised and let go without being opened: the open project's
        // values come back.
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
        if (open && open != this)
            open->takeTransport();
    }
    // The root goes first and by its own way, so that its channels are detached before the
    // remaining children are removed.
    releaseRootTrack();
    removeChildren(QString());
}

// --- Folders and media files -------------------------------------------------

QString ZuMediaProject::projectFolder() const
{
    return m_projectFolder;
}

void ZuMediaProject::setProjectFolder(const QString& folder)
{
    m_projectFolder = folder;
}

// Builds the path and creates nothing on disk: folder "/p", the audio type and user "Bass" give
// "/p/audio/bass". An empty result means there is no usable media folder, so callers have to test
// for it. A project folder that does not exist yet skips the link check, as there is nothing to
// resolve.
QString ZuMediaProject::mediaFilePath(int mediaType, const QString& userName) const
{
    // Without a project folder there is no media folder: nothing goes to
    // the root.
    if (m_projectFolder.isEmpty())
        return QString();
    // The owner's name comes with the document: one part, never a climb.
    const QString user = cleanPathPart(userName.isEmpty() ? owner() : userName).toLower();
    QString path = QStringLiteral("%1/%2").arg(m_projectFolder, mediaSubFolder(mediaType));
    if (!user.isEmpty())
        path += QLatin1Char('/') + user;
    // A folder that links out of the project is none of its media folders.
    if (QFileInfo::exists(m_projectFolder) && !liesWithinFolder(path, m_projectFolder))
        return QString();
    return path;
}

// The lists of the top-level tracks are joined as they come, so a file used on two of them appears
// twice. The three queries below join theirs in the same way.
QStringList ZuMediaProject::mediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kAllTypes))
        files += track->allMediaFiles();
    return files;
}

QStringList ZuMediaProject::existingMediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kAllTypes))
        files += track->existingMediaFiles();
    return files;
}

QStringList ZuMediaProject::missingMediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kAllTypes))
        files += track->missingMediaFiles();
    return files;
}

QStringList ZuMediaProject::mediaFilesOfOwner(const QString& ownerName) const
{
    QStringList files;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kAllTypes))
        files += track->mediaFilesOfOwner(ownerName);
    return files;
}

// The result is empty for an unknown member as well as for one without files; findMemberFolder()
// tells the two apart.
QStringList ZuMediaProject::memberMediaFiles(const QString& memberName, quint64 memberId) const
{
    ZuMediaTrack* folder = findMemberFolder(memberName, memberId);
    return folder ? folder->mediaFilesOfOwner(QString()) : QStringList();
}

// --- Undo points -------------------------------------------------------------

void ZuMediaProject::clearUndo()
{
    // The index goes back with the list, because isModified() reads a non-zero index as a change.
    // The snapshot store stays and serves the points that follow.
    m_undoIndex = 0;
    m_modified = false;
    m_undoPoints.clear();
}

// To be called after the edit, since the snapshot shows the root track as it is now. Points beyond
// the current one are dropped first: after going back from point 3 to point 1, a new edit becomes
// point 2 and the old points 2 and 3 are gone.
void ZuMediaProject::addUndoPoint(const QString& name)
{
    // While suspended the index still moves on though no snapshot is taken, and that alone makes
    // isModified() true. realize() sets the index back to 0 when it ends its own suspension.
    if (m_undoSuspended) {
        ++m_undoIndex;
        emit undoPointAdded();
        return;
    }
    // The first point is the baseline and gets index 0, the one index that does not count as a
    // change.
    if (m_undoPoints.empty()) {
        m_undoIndex = 0;
    } else {
        ++m_undoIndex;
        while (static_cast<int>(m_undoPoints.size()) > m_undoIndex)
            m_undoPoints.pop_back();
    }
    auto point = std::make_unique<ZuUndoPoint>();
    if (m_rootTrack) {
        // Made with the first snapshot and then shared by the points of this project.
        if (!m_undoStore)
            m_undoStore = std::make_unique<ZuNodeSnapshotStore>();
        point->snapshot = m_undoStore->take(m_rootTrack);
    }
    point->name = name;
    m_undoPoints.push_back(std::move(point));
    emit undoPointAdded();
}

void ZuMediaProject::undo()
{
    gotoUndoPoint(m_undoIndex - 1);
}

void ZuMediaProject::redo()
{
    gotoUndoPoint(m_undoIndex + 1);
}

QStringList ZuMediaProject::undoPointNames() const
{
    QStringList names;
    for (const auto& point : m_undoPoints)
        names.append(point->name);
    return names;
}

// Replaces the whole root track by one built from the snapshot, then realises it. An index out of
// range or equal to the current one does nothing, so undo() at the first point and redo() at the
// last change nothing.
void ZuMediaProject::gotoUndoPoint(int index)
{
    if (index < 0 || index >= static_cast<int>(m_undoPoints.size()) || index == m_undoIndex)
        return;
    m_undoIndex = index;
    releaseRootTrack();
    // The rebuilt tree is made of registered node classes, so they have to be known before
    // buildTree() runs.
    registerNodeClasses();
    ZuNode* tree = m_undoPoints[index]->snapshot.buildTree();
    if (auto* track = qobject_cast<ZuMediaTrack*>(tree)) {
        // Building the restored tree is no edit: the flag stays as it was.
        const bool modified = m_modified;
        adoptRootTrack(track);
        addChild(track);
        track->realize();
        m_modified = modified;
    } else {
        releaseTree(tree);
    }
    emit projectChanged();
}

int ZuMediaProject::undoIndex() const
{
    return m_undoIndex;
}

// Being away from point 0 counts as a change, so undoing back to it with the flag off reads as
// unmodified. The flag carries changes that add no undo point, such as a new member folder.
bool ZuMediaProject::isModified() const
{
    return m_undoIndex != 0 || m_modified;
}

void ZuMediaProject::setModified(bool modified)
{
    m_modified = modified;
}

void ZuMediaProject::setSavedElsewhere()
{
    // As a write leaves the history, with no write.
    clearUndo();
    // On the emptied list this point gets index 0. Added to the old history it would get a later
    // index, and the project would read as modified right after being saved.
    addUndoPoint(translated("Clean"));
    m_modified = false;
    m_savedElsewhere = true;
}

bool ZuMediaProject::wasSavedElsewhere() const
{
    return m_savedElsewhere;
}

// Holds while the file path is still the one last read from or written to. Giving the project
// another path makes this false until the next successful write.
bool ZuMediaProject::wasStoredInFile() const
{
    return !m_storedPath.isEmpty() && m_storedPath == filePath();
}

// Compares the root tracks alone: zoom, ids, dates and names of the two projects do not count. A
// missing root on either side gives false, even when both lack one.
bool ZuMediaProject::isEqualTo(ZuMediaProject* other)
{
    if (!other || !m_rootTrack || !other->m_rootTrack)
        return false;
    return m_rootTrack->isEqualTo(other->m_rootTrack);
}

// A flag and not a counter, so suspensions do not nest: a realize() call inside one ends it.
void ZuMediaProject::setUndoSuspended(bool suspended)
{
    m_undoSuspended = suspended;
}

void ZuMediaProject::setHosted(bool hosted)
{
    m_hosted = hosted;
}

bool ZuMediaProject::isHosted() const
{
    return m_hosted;
}

// --- Editor view ---------------------------------------------------------------

void ZuMediaProject::setXZoom(double zoom) { m_xZoom = zoom; }
double ZuMediaProject::xZoom() const { return m_xZoom; }
void ZuMediaProject::setXOffset(double offset) { m_xOffset = offset; }
double ZuMediaProject::xOffset() const { return m_xOffset; }
void ZuMediaProject::setYZoom(double zoom) { m_yZoom = zoom; }
double ZuMediaProject::yZoom() const { return m_yZoom; }
void ZuMediaProject::setYOffset(double offset) { m_yOffset = offset; }
double ZuMediaProject::yOffset() const { return m_yOffset; }

// --- Tracks --------------------------------------------------------------------

ZuMediaTrack* ZuMediaProject::rootNode()
{
    return m_rootTrack;
}

// The mask combines track type bits. Without a root track the list is empty, here and in the
// queries below, so callers need no check of their own.
QList<ZuMediaTrack*> ZuMediaProject::tracks(int mask) const
{
    return m_rootTrack ? m_rootTrack->subTracks(mask) : QList<ZuMediaTrack*>();
}

QList<ZuMediaTrack*> ZuMediaProject::allTracks(int mask) const
{
    return m_rootTrack ? m_rootTrack->allSubTracks(mask) : QList<ZuMediaTrack*>();
}

QList<ZuMediaTrack*> ZuMediaProject::tracksOfType(int mask) const
{
    QList<ZuMediaTrack*> found;
    if (m_rootTrack)
        collectTracksOfType(m_rootTrack, mask, found);
    return found;
}

QList<ZuMediaTrack*> ZuMediaProject::selectedTracks(int mask) const
{
    return m_rootTrack ? m_rootTrack->selectedSubTracks(mask) : QList<ZuMediaTrack*>();
}

QList<ZuMediaTrack*> ZuMediaProject::allSelectedTracks(int mask) const
{
    return m_rootTrack ? m_rootTrack->allSelectedSubTracks(mask) : QList<ZuMediaTrack*>();
}

ZuMediaTrack* ZuMediaProject::createTrack(int kind, ZuObject* ownerObject, quint64 mediaId)
{
    // In a project with an owner id, new tracks go into the current user's member folder instead
    // of the root. When that user has no folder, the method returns null before it touches the
    // tree or the undo history.
    ZuMediaTrack* creator = m_rootTrack;
    if (ownerId() != 0)
        creator = findMemberFolder(m_currentUserName, static_cast<quint64>(m_currentUserId));
    if (!creator)
        return nullptr;
    ZuMediaTrack* track = creator->createSubTrack(kind, ownerObject, mediaId);
    addUndoPoint(translated("Add Track"));
    emit projectChanged();
    return track;
}

void ZuMediaProject::removeTrack(ZuMediaTrack* track)
{
    if (m_rootTrack) {
        // A track at any depth leaves the mixer with its channels.
        if (track && allTracks(ZuMediaTrack::kAllTypes).contains(track))
            track->detachChannels();
        // Comes after the detach, because the track pointer is not to be relied on once the tree
        // has let it go.
        m_rootTrack->removeSubTrack(track);
    }
    addUndoPoint(translated("Remove Track"));
}

void ZuMediaProject::deselectAllTracks()
{
    // The list is complete before the first setSelected(), so the walk does not shift while the
    // selection shrinks.
    for (ZuMediaTrack* track : allSelectedTracks(ZuMediaTrack::kAllTypes))
        track->setSelected(false);
}

// Steps through the flat track list but stays among siblings: when the following entry has another
// parent, the given track comes back. The same happens for the last track and for one that is not
// in the project, so a result equal to the argument means there is no next track.
ZuMediaTrack* ZuMediaProject::nextTrack(ZuMediaTrack* track) const
{
    const QList<ZuMediaTrack*> list = allTracks(ZuMediaTrack::kAllTypes);
    const int at = list.indexOf(track);
    if (at < 0 || at + 1 >= list.size())
        return track;
    ZuMediaTrack* next = list.at(at + 1);
    return next->ownerNode() == track->ownerNode() ? next : track;
}

ZuMediaTrack* ZuMediaProject::findTrackByMediaId(const ZuMediaId& ids) const
{
    // All three ids have to match; among duplicates the first in list order wins.
    for (ZuMediaTrack* track : allTracks(ZuMediaTrack::kAllTypes))
        if (track->mediaIds() == ids)
            return track;
    return nullptr;
}

void ZuMediaProject::selectAllClips()
{
    if (m_rootTrack)
        for (ZuMediaClip* clip : m_rootTrack->allClips())
            clip->setSelected(true);
}

void ZuMediaProject::deselectSelectedClips()
{
    if (m_rootTrack)
        for (ZuMediaClip* clip : m_rootTrack->allSelectedClips())
            clip->setSelected(false);
}

void ZuMediaProject::refreshMedia()
{
    if (m_rootTrack)
        for (ZuMediaClip* clip : m_rootTrack->allClips())
            clip->refreshMedia();
}

// Brings a built tree to the running audio system: settle the rate, suspend audio, realise the
// root, take the transport, clear the selection, resume. The result tells only whether the root
// track was realised; the remaining steps run even when it was not. With keepDeviceRate the driver
// keeps its rate, although the project's differs.
bool ZuMediaProject::realize(bool keepDeviceRate)
{
    setUndoSuspended(true);
    ZuAudioSys* audio = ZuAudioSys::instance();
    // Written so that a rate that is not a number fails the range too.
    if (audio && !(m_sampleRate >= kMinSampleRate && m_sampleRate <= kMaxSampleRate))
        m_sampleRate = audio->sampleRate();
    if (audio) {
        // The driver changes its rate; the audio system takes the rate the
        // driver then runs when it resumes.
        if (!keepDeviceRate && audio->sampleRate() != m_sampleRate)
            audio->setDriverSampleRate(m_sampleRate);
        // Paired with resume() further down. A return added in between would leave the audio
        // system suspended and undo switched off.
        audio->suspend();
    }
    const bool realized = m_rootTrack && m_rootTrack->realize();
    takeTransport();
    if (m_undoPoints.empty())
        addUndoPoint(translated("Clean"));
    if (ZuAudioSoloServer* solo = ZuAudioSoloServer::instance())
        solo->refresh();
    if (m_rootTrack) {
        for (ZuMediaTrack* track : m_rootTrack->allSubTracks(ZuMediaTrack::kAllTypes))
            track->setSelected(false);
        for (ZuMediaClip* clip : m_rootTrack->allClips())
            clip->setSelected(false);
    }
    if (audio)
        audio->resume();
    emit projectRealized();
    if (ZuMediaPool* pool = ZuMediaPool::instance())
        pool->prepareImages();
    // Takes back the steps that suspended undo points added to the index, so that realising does
    // not count as an edit.
    m_undoIndex = 0;
    setUndoSuspended(false);
    return realized;
}

double ZuMediaProject::updateLength()
{
    if (!m_rootTrack)
        return 0.0;
    m_rootTrack->updateLength();
    return m_rootTrack->length();
}

// The node counter as last read or written with the document, not its present value.
int ZuMediaProject::lastNode() const
{
    return m_lastNode;
}

void ZuMediaProject::setCopyImportedMedia(bool copy)
{
    m_mediaCopy = copy;
}

bool ZuMediaProject::copiesImportedMedia() const
{
    return m_mediaCopy;
}

// --- Identifiers ---------------------------------------------------------------

ZuMediaId& ZuMediaProject::mediaIds()
{
    return m_mediaIds;
}

// Sets the project's own ids; tracks and clips keep theirs. setProjectId() is the one that reaches
// them.
void ZuMediaProject::setMediaIds(const ZuMediaId& ids)
{
    m_mediaIds = ids;
}

// An id of 0 asks for a fresh one. The id is copied to the root, its sub-tracks and the clips so
// that they agree with the project; findTrackByMediaId() compares it too, and a track left with
// the old id would no longer be found by the new one.
void ZuMediaProject::setProjectId(qint64 id)
{
    const quint64 projectId = id == 0 ? newUniqueId64() : static_cast<quint64>(id);
    m_mediaIds.projectID = projectId;
    if (!m_rootTrack)
        return;
    m_rootTrack->mediaIds().projectID = projectId;
    for (ZuMediaTrack* track : m_rootTrack->allSubTracks(ZuMediaTrack::kAllTypes))
        track->mediaIds().projectID = projectId;
    for (ZuMediaClip* clip : m_rootTrack->allClips())
        clip->mediaIds().projectID = projectId;
}

// Ids are unsigned inside and signed here. One with its top bit set reads as negative, and
// setProjectId() turns it back into the same 64 bits.
qint64 ZuMediaProject::projectId() const
{
    return static_cast<qint64>(m_mediaIds.projectID);
}

// --- Owner, members, current user ------------------------------------------------

void ZuMediaProject::setOwner(const QString& userName, quint64 userId)
{
    ZuNodeBase::setOwner(userName);
    setOwnerId(userId);
    // An id of 0 or an empty name is just recorded: no folder is made and no track is claimed.
    if (userId == 0 || userName.isEmpty() || !m_rootTrack)
        return;
    // The result is not needed, as false also means that the folder exists already. The lookup
    // that follows finds it in either case.
    addMemberFolder(userName, userId);
    ZuMediaTrack* folder = findMemberFolder(userName, userId);
    if (folder)
        folder->setOwnerFolder(true);
    m_rootTrack->claimOwner(userName, userId);
    // The folder was found by this very name and id, so it has nothing left to claim.
    for (ZuMediaTrack* track : allTracks(ZuMediaTrack::kAllTypes))
        if (track != folder)
            track->claimOwner(userName, userId);
    emit projectChanged();
}

// createTrack() looks for the member folder by this name and id together when the project has an
// owner id, so both have to match the folder's owner.
void ZuMediaProject::setCurrentUser(const QString& userName, qint64 userId)
{
    m_currentUserName = userName;
    m_currentUserId = userId;
}

QString ZuMediaProject::currentUserName() const
{
    return m_currentUserName;
}

qint64 ZuMediaProject::currentUserId() const
{
    return m_currentUserId;
}

// Leaves the user id as it was; a folder lookup then uses the new name with the old id.
void ZuMediaProject::setCurrentUserName(const QString& userName)
{
    m_currentUserName = userName;
}

// Looks only at folders directly below the root, and both name and id have to match. An empty name
// finds nothing, so a folder without an owner is not taken for a member's.
ZuMediaTrack* ZuMediaProject::findMemberFolder(const QString& memberName, quint64 memberId) const
{
    if (memberName.isEmpty())
        return nullptr;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kFolder))
        if (track->owner() == memberName && track->ownerId() == memberId)
            return track;
    return nullptr;
}

// False means that nothing was added: there is no root track, or a folder with this name and id
// exists. The same name with another id is another member and gets a folder of its own.
bool ZuMediaProject::addMemberFolder(const QString& memberName, quint64 memberId)
{
    if (!m_rootTrack)
        return false;
    for (ZuMediaTrack* track : tracks(ZuMediaTrack::kFolder))
        if (track->owner() == memberName && track->ownerId() == memberId)
            return false;
    ZuMediaTrack* folder = m_rootTrack->createSubTrack(ZuMediaTrack::kFolder, nullptr, 0);
    folder->setOwnerId(memberId);
    folder->setOwner(memberName);
    folder->setName(memberName);
    // No undo point is added for the folder, so the flag has to record the change.
    m_modified = true;
    emit projectChanged();
    emit memberStateChanged();
    return true;
}

// Removes the member's folder and, on request, the media files that it names. The files are dealt
// with first, because the folder itself is asked for their names. False means that no such member
// was found and nothing was deleted.
bool ZuMediaProject::removeMember(const QString& memberName, quint64 memberId, bool deleteFiles)
{
    ZuMediaTrack* folder = findMemberFolder(memberName, memberId);
    if (!folder)
        return false;
    if (deleteFiles && !m_projectFolder.isEmpty()) {
        const QDir project(m_projectFolder);
        // Turns a stored path into the real one on disk with links resolved, so that two spellings
        // of one file compare equal. A path that is refused or does not exist gives an empty
        // string.
        const auto canonical = [&](const QString& stored) {
            return isPlainRelativePath(stored) ? QFileInfo(project.filePath(stored)).canonicalFilePath()
                                               : QString();
        };
        // Files clips outside the folder still use stay.
        QSet<QString> used;
        // Paths that do not resolve put an empty string into the set. The loop below drops empty
        // paths before it looks there.
        for (ZuMediaTrack* track : tracks(ZuMediaTrack::kAllTypes))
            if (track != folder)
                for (const QString& stored : track->allMediaFiles())
                    used.insert(canonical(stored));
        // Made canonical like the file paths, or a linked media folder would not compare equal to
        // the start of its files' paths. A missing folder leaves an empty entry, which
        // liesInside() matches with nothing.
        QStringList mediaFolders;
        for (int type : {ZuMediaFile::kAudio, ZuMediaFile::kMidi, ZuMediaFile::kVideo,
                         ZuMediaFile::kInstrument, 0})
            mediaFolders.append(QFileInfo(project.filePath(mediaSubFolder(type))).canonicalFilePath());
        for (const QString& stored : folder->existingMediaFiles()) {
            const QString path = canonical(stored);
            if (path.isEmpty() || used.contains(path) || !QFileInfo(path).isFile())
                continue;
            // With the project in "/p", "/p/audio/bass/a.wav" may go, while "/p/a.wav" stays
            // although a clip of the member names it.
            const bool inside = std::any_of(mediaFolders.cbegin(), mediaFolders.cend(),
                                            [&](const QString& f) { return liesInside(path, f); });
            if (!inside)
                continue;
            QFile::remove(path);
            // The overview drawn from it goes with it.
            for (const QString& peak : ZuAudioImageFile::peakFilePaths(path))
                QFile::remove(peak);
        }
    }
    if (m_rootTrack)
        m_rootTrack->removeSubTrack(folder);
    m_modified = true;
    emit memberStateChanged();
    return true;
}

bool ZuMediaProject::mergeFrom(ZuMediaProject* other, const QString& userName)
{
    if (!other || !m_rootTrack)
        return false;
    registerNodeClasses();
    // The merge reaches both projects through this adapter. Tracks are removed from and copied
    // into this project, whichever side they are compared with.
    ProjectCopies copies(*this, *other);
    ZuMemberMerge::apply(copies, userName);
    emit projectChanged();
    return true;
}

// --- Attributes ------------------------------------------------------------------

QDateTime ZuMediaProject::modificationDate() const
{
    return m_modificationDate;
}

void ZuMediaProject::setModificationDate(const QDateTime& date)
{
    m_modificationDate = date;
}

void ZuMediaProject::setDisplayName(const QString& name)
{
    m_displayName = name;
}

// An empty display name means that none was set: the node name stands in, and writeProperties()
// leaves the attribute out.
QString ZuMediaProject::displayName() const
{
    return m_displayName.isEmpty() ? nodeName() : m_displayName;
}

// Replaces the tracks instead of adding to them. The present ones are removed before the copies
// are made, so the other project has to be a different object.
void ZuMediaProject::copyTracksFrom(ZuMediaProject* other)
{
    if (!other || !m_rootTrack)
        return;
    registerNodeClasses();
    // Channels are detached while the tracks still exist, as in releaseRootTrack().
    m_rootTrack->detachChannels();
    m_rootTrack->removeChildren(QString());
    // The clone is handed this root as its parent, so its return value is not needed.
    for (ZuMediaTrack* track : other->tracks(ZuMediaTrack::kAllTypes))
        track->clone(m_rootTrack);
    emit projectChanged();
}

// --- Transport ---------------------------------------------------------------------

bool ZuMediaProject::holdsTransport() const
{
    return transportHolder == this;
}

void ZuMediaProject::takeTransport()
{
    ZuTransport* transport = ZuTransport::instance();
    // A second call by the holder does nothing. Applying its stored attributes again would throw
    // back what the transport has been set to since.
    if (!transport || transportHolder == this)
        return;
    // The values on show belong to the previous holder. Stored there, they return when it takes
    // the transport again, and writeProperties() writes them if it is saved in the meantime.
    if (ZuMediaProject* previous = transportHolder)
        previous->m_transportAttributes = transport->attributes();
    transportHolder = this;
    // A new project takes the values the last one left.
    if (!m_transportAttributes)
        return;
    transport->applyAttributes(*m_transportAttributes);
    transport->applyStoredState();
}

// --- File --------------------------------------------------------------------------

bool ZuMediaProject::save(const QString& documentType, ZuCryptor* cryptor)
{
    if (!ZuProject::save(documentType, cryptor))
        return false;
    // Cleared only after a successful write, so a failed save leaves the project modified.
    m_modified = false;
    return true;
}

bool ZuMediaProject::writeFile(const QByteArray& bytes, ZuCryptor* cryptor)
{
    if (!ZuProject::writeFile(bytes, cryptor))
        return false;
    // Written elsewhere, the project belongs to the new folder from then on, and its relative
    // media paths refer to that one. The history starts anew at the state just written; a failed
    // write leaves folder, history and stored path untouched.
    m_projectFolder = QFileInfo(filePath()).absolutePath();
    clearUndo();
    addUndoPoint(translated("Clean"));
    m_savedElsewhere = false;
    m_storedPath = filePath();
    return true;
}

// Builds a project from stored bytes and returns it unrealised, without folder or file path, for
// the caller to own. Null stands for empty bytes, an unreadable document or one whose top node is
// no project.
ZuMediaProject* ZuMediaProject::loadFromData(const QByteArray& bytes, ZuCryptor* cryptor)
{
    const QByteArray text = documentText(bytes, cryptor);
    if (text.isEmpty())
        return nullptr;

    // Counts a document once, before it is parsed: trying both tag forms adds nothing more, and a
    // document that fails to parse counts too.
    if (cryptor)
        ++encipheredParseCount;
    registerNodeClasses();
    // Stand-alone documents tag nodes with their class names, hosted ones
    // with the node tag: a document of the other form is read in its form.
    const bool ownForm = classNameTags();
    ZuNodeDocumentReader::Result result = ZuNodeDocumentReader::Result::NoNode;
    ZuNode* top = readTree(text, ownForm, &result);
    // The other form is tried only when the reader found no node at all. A document refused for
    // another reason is not read twice.
    if (!top && result == ZuNodeDocumentReader::Result::NoNode)
        top = readTree(text, !ownForm, &result);
    auto* project = qobject_cast<ZuMediaProject*>(top);
    if (!project) {
        // The document was readable but has something else at its top, such as a lone track. That
        // tree has no owner yet and is freed here.
        releaseTree(top);
        return nullptr;
    }
    // Drops whatever building the tree left in the flag or the index, so that a loaded project
    // starts unmodified.
    project->clearUndo();
    // Never back: ids handed out since would repeat.
    if (project->m_lastNode > nextNodeId())
        setNextNodeId(project->m_lastNode);
    return project;
}

// Lists the media paths that clips store by streaming through the text, without building a node,
// so no class has to be registered. Paths come in document order with repeats kept. The files
// pointer must not be null, and on false its list is empty.
bool ZuMediaProject::readMediaFiles(const QByteArray& bytes, ZuCryptor* cryptor, QStringList* files)
{
    files->clear();
    const QByteArray text = documentText(bytes, cryptor);
    // Refused as the node reader refuses it.
    if (text.isEmpty() || !ZuNodeDocumentCheck::scanText(text, nullptr))
        return false;
    // Every node names its class in its properties element, in either tag
    // form. Clips anywhere count: naming more keeps more files, never fewer.
    const QLatin1String propertiesTag(ZuNodeFormat::kPropertiesTag);
    const QLatin1String classAttribute(ZuNodeFormat::kClassNameAttribute);
    const QLatin1String projectClass(ZuMediaProjectFormat::kProjectClass);
    const QLatin1String clipClass(ZuMediaProjectFormat::kClipClass);
    const QLatin1String mediaFileAttribute(ZuMediaProjectFormat::kMediaFileAttribute);
    bool project = false;
    QXmlStreamReader xml(text);
    // Tags are compared as written, and a prefix that is not declared is no error.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.qualifiedName() != propertiesTag)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // Refers into the attributes above and is good only while they live.
        const QStringRef className = attributes.value(classAttribute);
        if (className == projectClass) {
            project = true;
        } else if (className == clipClass) {
            // Cleaned as a clip cleans what it reads.
            const QStringRef file = attributes.value(mediaFileAttribute);
            if (!file.isEmpty())
                files->append(cleanFileName(file.toString()));
        }
    }
    // The stream meets malformed text only when it gets there, after names may have been gathered.
    // The list is emptied so that part of it is not taken for the whole.
    if (xml.hasError() || !project) {
        files->clear();
        return false;
    }
    return true;
}

quint64 ZuMediaProject::encipheredParses()
{
    return encipheredParseCount.load();
}

ZuMediaProject* ZuMediaProject::loadFromFile(const QString& path, ZuCryptor* cryptor)
{
    ZuMediaProject* project = loadFromData(readFile(path, nullptr), cryptor);
    if (project) {
        // Folder and path are set once the tree is built, so code that runs during reading cannot
        // rely on them.
        project->setProjectFolder(QFileInfo(path).absolutePath());
        project->setFilePath(path);
        project->m_storedPath = path;
    }
    return project;
}

// --- Factory -------------------------------------------------------------------------

ZuNode* ZuMediaProject::createNode(const QString& className)
{
    // Makes bare nodes by class name for the node reader, which owns and fills them; an unknown
    // name gives null. A class added here also has to be added to nodeClassNames(), or it is not
    // registered.
    if (className == kMediaProjectClass)
        return new ZuMediaProject;
    if (className == kMediaTrackClass)
        return new ZuMediaTrack(0);
    if (className == QLatin1String("ZuMediaClip"))
        return new ZuMediaClip(0);
    if (className == QLatin1String("ZuAudioTrackChannel"))
        return new ZuAudioTrackChannel(nullptr);
    if (className == QLatin1String("ZuAudioChannel"))
        return new ZuAudioChannel(0, nullptr);
    if (className == QLatin1String("ZuAudioInserts"))
        return new ZuAudioInserts(nullptr);
    if (className == QLatin1String("ZuAudioInsertPlugin"))
        return new ZuAudioInsertPlugin(nullptr);
    if (className == QLatin1String("ZuMidiTrackChannel"))
        return new ZuMidiTrackChannel;
    if (className == QLatin1String("ZuMidiChannel"))
        return new ZuMidiChannel;
    if (className == QLatin1String("ZuInstrumentTrackChannel"))
        return new ZuInstrumentTrackChannel;
    if (className == kExtensionClass)
        return new ZuMediaProjectExtension;
    if (className == QLatin1String("ZuMediaProjectExtensionPath"))
        return new ZuMediaProjectExtensionPath;
    return nullptr;
}

// Has to hold the same names as createNode(), spelled alike. A name that stands only here would be
// registered with a factory that answers null.
QStringList ZuMediaProject::nodeClassNames()
{
    QStringList names{kMediaProjectClass,
                      kMediaTrackClass,
                      QStringLiteral("ZuMediaClip"),
                      QStringLiteral("ZuAudioTrackChannel"),
                      QStringLiteral("ZuAudioChannel"),
                      QStringLiteral("ZuAudioInserts"),
                      QStringLiteral("ZuAudioInsertPlugin"),
                      QStringLiteral("ZuMidiTrackChannel"),
                      QStringLiteral("ZuMidiChannel"),
                      QStringLiteral("ZuInstrumentTrackChannel"),
                      kExtensionClass,
                      QStringLiteral("ZuMediaProjectExtensionPath")};
    return names;
}

void ZuMediaProject::registerNodeClasses()
{
    // The list is built once per process, while registration is repeated with each call. The
    // methods that build or clone trees can therefore call this without knowing who came first.
    static const QStringList names = nodeClassNames();
    for (const QString& name : names)
        registerNodeClass(name, &ZuMediaProject::createNode);
}

ZuMediaProjectExtension* ZuMediaProject::findOrCreateTrackExtension(ZuMediaProject* project,
                                                                    const QString& userName, quint64 userId)
{
    // Without a project, or without a folder for this name and id, there is nowhere to put an
    // extension and the result is null. One that exists is returned as it is; a new one gets the
    // member as its owner.
    ZuMediaTrack* folder = project ? project->findMemberFolder(userName, userId) : nullptr;
    if (!folder)
        return nullptr;
    for (ZuNode* child : folder->children())
        if (child->name() == kExtensionClass)
            if (auto* extension = qobject_cast<ZuMediaProjectExtension*>(child))
                return extension;
    auto* extension = new ZuMediaProjectExtension;
    extension->setOwner(userName);
    extension->setOwnerId(userId);
    folder->addChild(extension);
    return extension;
}

// --- Node ----------------------------------------------------------------------------

void ZuMediaProject::childAboutToBeRemoved(ZuNode* node)
{
    // Keeps the pointer from dangling, whoever removes the root. The methods here test it for null
    // and then do without a root.
    if (node && node == m_rootTrack)
        m_rootTrack = nullptr;
    ZuProject::childAboutToBeRemoved(node);
}

void ZuMediaProject::afterLoad()
{
    ZuProject::afterLoad();
    m_currentUserName.clear();
    m_currentUserId = 0;
    // This root was made by the constructor. It has to go before the search below, which might
    // otherwise find it instead of the track read from the document.
    if (m_rootTrack && children().contains(m_rootTrack))
        removeChild(m_rootTrack);
    m_rootTrack = nullptr;
    auto* first = qobject_cast<ZuMediaTrack*>(findChild(kMediaTrackClass));
    // The root is known by its name. A document whose first track is named otherwise, or that has
    // no track, gets an empty root.
    if (first && first->nodeName() == kRootTrackName)
        adoptRootTrack(first);
    else
        createRootTrack();
}

bool ZuMediaProject::writeProperties(QDomElement& element, QDomElement& properties)
{
    // Stored so that a later load can raise its node counter: a stored 500 lifts a counter at 120
    // to 500, while a stored 80 leaves it at 120.
    m_lastNode = nextNodeId();
    // What is written is the rate the device runs at now. Without a device the last known rate is
    // kept.
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        if (audio->sampleRate() > 0)
            m_sampleRate = audio->sampleRate();
    writeIntAttribute(properties, kLastNodeAttribute, m_lastNode);
    writeDoubleAttribute(properties, kSampleRateAttribute, m_sampleRate);
    writeDoubleAttribute(properties, kFrameRateAttribute, m_frameRate);
    writeDoubleAttribute(properties, kXZoomAttribute, m_xZoom);
    writeDoubleAttribute(properties, kXOffsetAttribute, m_xOffset);
    writeDoubleAttribute(properties, kYZoomAttribute, m_yZoom);
    writeDoubleAttribute(properties, kYOffsetAttribute, m_yOffset);
    writeInt64Attribute(properties, kProjectIdAttribute, m_mediaIds.projectID);
    writeInt64Attribute(properties, kChannelIdAttribute, m_mediaIds.channelID);
    writeInt64Attribute(properties, kMediaIdAttribute, m_mediaIds.mediaID);
    writeStringAttribute(properties, kModificationDateAttribute,
                         m_modificationDate.toString(kModificationDateFormat));
    if (ZuTransport* transport = ZuTransport::instance()) {
        // A project that never held the transport and read none takes its values.
        if (transportHolder == this || !m_transportAttributes)
            transport->writeProperties(element, properties);
        else
            transport->writeAttributes(properties, *m_transportAttributes);
    }
    // The name is written as the hex digits of its UTF-8 bytes, which need no escaping in XML:
    // "Aé" becomes "41c3a9". readProperties() reverses this.
    if (!m_displayName.isEmpty())
        writeStringAttribute(properties, kDisplayNameAttribute,
                             QString::fromLatin1(m_displayName.toUtf8().toHex()));
    return true;
}

bool ZuMediaProject::readProperties(const QDomElement& element, const QDomElement& properties)
{
    // An attribute that is missing takes the default given with it. The sample rate is kept as
    // read, even when it makes no sense; its range is checked in realize(), where a device can
    // supply another.
    m_lastNode = readIntAttribute(properties, kLastNodeAttribute, 0);
    m_sampleRate = readDoubleAttribute(properties, kSampleRateAttribute, kDefaultSampleRate);
    m_frameRate = readDoubleAttribute(properties, kFrameRateAttribute, kDefaultFrameRate);
    m_xZoom = readDoubleAttribute(properties, kXZoomAttribute, kDefaultXZoom);
    m_xOffset = readDoubleAttribute(properties, kXOffsetAttribute, 0.0);
    m_yZoom = readDoubleAttribute(properties, kYZoomAttribute, kDefaultYZoom);
    m_yOffset = readDoubleAttribute(properties, kYOffsetAttribute, 0.0);
    m_mediaIds.projectID = readInt64Attribute(properties, kProjectIdAttribute, 0);
    m_mediaIds.channelID = readInt64Attribute(properties, kChannelIdAttribute, 0);
    m_mediaIds.mediaID = readInt64Attribute(properties, kMediaIdAttribute, 0);
    // Without a stored date the present time is taken. Text in another format gives an invalid
    // date, not the present one.
    const QString date = readStringAttribute(properties, kModificationDateAttribute, QString());
    m_modificationDate = date.isEmpty() ? QDateTime::currentDateTimeUtc()
                                        : QDateTime::fromString(date, kModificationDateFormat);
    // Kept here: reading a document to look at it changes no transport.
    if (ZuTransport* transport = ZuTransport::instance())
        m_transportAttributes = transport->readAttributes(properties);
    const QString hex = readStringAttribute(properties, kDisplayNameAttribute, QString());
    m_displayName.clear();
    if (!hex.isEmpty()) {
        QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // The name ends at the first zero byte: "41420043" gives "AB".
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        m_displayName = QString::fromUtf8(bytes);
    }
    return true;
}

// --- Slots -----------------------------------------------------------------------------

void ZuMediaProject::trackChanged(ZuMediaTrack*)
{
}

void ZuMediaProject::addTrack()
{
    const QStringList kinds{translated("Audio"), translated("MIDI"), translated("Video")};
    // In the same order as the choices above, since the chosen index picks from both. A new kind
    // needs an entry in each.
    const int kindOf[] = {ZuMediaTrack::kAudio, ZuMediaTrack::kMidi, ZuMediaTrack::kVideo};
    const int chosen = showChoiceBox(QMessageBox::Question, nullptr, translated("Create new Track"),
                                     translated("Select a Track type:"), kinds, QMessageBox::Cancel);
    if (chosen >= 0 && chosen < kinds.size())
        createTrack(kindOf[chosen], nullptr, 0);
    m_modified = true;
}

void ZuMediaProject::removeSelectedTracks()
{
    if (m_rootTrack)
        m_rootTrack->removeSelectedSubTracks();
    // One point covers the whole selection, so a single undo() brings the tracks back together.
    addUndoPoint(translated("Remove Tracks"));
}

void ZuMediaProject::removeSelectedTracksDeep()
{
    if (m_rootTrack)
        m_rootTrack->removeAllSelectedSubTracks();
    addUndoPoint(translated("Remove Tracks"));
}

// --- Root track --------------------------------------------------------------------------

void ZuMediaProject::createRootTrack()
{
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder, ownerObject());
    root->mediaIds().mediaID = newUniqueId64();
    // afterLoad() recognises the root of a stored document by this name, so it has to stay the
    // same between writing and reading.
    root->setName(kRootTrackName);
    adoptRootTrack(root);
    addChild(root);
}

// Sets the pointer and the signal but does not add the track as a child: a root found by
// afterLoad() is one already, and the other callers add it themselves. The unique connection keeps
// a track that is adopted twice from reporting twice.
void ZuMediaProject::adoptRootTrack(ZuMediaTrack* track)
{
    m_rootTrack = track;
    connect(track, &ZuMediaTrack::trackChanged, this, &ZuMediaProject::trackChanged, Qt::UniqueConnection);
}

void ZuMediaProject::releaseRootTrack()
{
    if (!m_rootTrack)
        return;
    // A local copy, because removing the child can clear the member through
    // childAboutToBeRemoved().
    ZuMediaTrack* root = m_rootTrack;
    // Done while the tree is still whole, so that the channels of its tracks can be reached.
    root->detachChannels();
    removeChild(root);
    m_rootTrack = nullptr;
}
