/*
 * Carries a media project into the host project, track by track. applyMediaProject decides whether
 * the user owns a track, then applyTrack looks for a host track with the same media id and either
 * updates it or creates it. A new track gets its clips, colour, volume and plug-ins, while a found
 * one gets clip changes and plug-ins only. The steps that create, update or move open their own
 * edit through beginEdit and release it when done.
 */
#include "host/media/zumox3hostprojectadapter.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "framework/zuvaluecontainer.h"
#include "host/media/izuhostaudioclip.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhostproject.h"
#include "host/media/izuhostprojectedit.h"
#include "host/project/izuhosttrack.h"
#include "host/access/izuhostvalue.h"
#include "host/access/zumox3hostaccess.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/media/zumox3hostmediatrackadapter.h"
#include "media/zumediaclip.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"

#include <QDir>

namespace {

const char kApplyMox3Prefix[] = "MOX3: ";
const char kApplyTrackSection[] = "IZuHostTrack";
const char kApplyOwnerNameKey[] = "ownername";
const char kApplyOwnerIdKey[] = "ownerid";
const char kApplyHostAudioFolder[] = "/Audio/";
constexpr int kApplyTrackEdit = 0;
constexpr int kApplyClipEdit = 1;
constexpr int kApplyLockSwitch = 0;
constexpr int kApplyPermanentLockSwitch = 1;
constexpr std::uint32_t kApplyStereo = 2;
constexpr std::int32_t kApplyMoveFlag = 0;
// The kinds are bits and can be combined for subTracks. Keep this mask and isPlayingTrackKind in
// step.
constexpr int kApplyPlayingKinds =
    IZuHostProject::kAudioTrack | IZuHostProject::kMidiTrack | IZuHostProject::kInstrumentTrack;

// Compares for equality, so a combination of several kinds is not accepted.
bool isPlayingTrackKind(int kind)
{
    return kind == IZuHostProject::kAudioTrack || kind == IZuHostProject::kMidiTrack
        || kind == IZuHostProject::kInstrumentTrack;
}

void lockTrack(IZuHostTrack* track)
{
    track->setLock(kApplyLockSwitch, true);
    track->setLock(kApplyPermanentLockSwitch, true);
}

// The file name of a stored media path: leading parts go while a "/"
// follows the first character.
QString storedFileName(QString path)
{
    // The search starts at index 1, so a slash in first place does not count: "Audio/take/a.wav"
    // becomes "take/a.wav" and then "a.wav", while "/a.wav" stays as it is. Each cut shortens the
    // path, so the loop ends.
    for (int slash = path.indexOf(QLatin1Char('/'), 1); slash >= 1; slash = path.indexOf(QLatin1Char('/'), 1))
        path = path.mid(slash + 1);
    return path;
}

} // namespace

ZuMox3HostProjectAdapter::ZuMox3HostProjectAdapter(ZuMox3HostAccess* hostAccess, IZuHostProject* project)
    : ZuHostProjectAdapter(QStringLiteral("ZuMox3HostProjectAdapter"), hostAccess)
    , m_hostProject(project)
{
    setObjectName(QStringLiteral("ZuMox3HostProjectAdapter"));
    if (m_hostProject)
        m_hostProject->rebuildTracks();
}

// The edit comes back already begun, and the caller must release it once. A non-null edit also
// proves that m_hostProject is set, which createHostFolder and createHostTrack rely on.
IZuHostProjectEdit* ZuMox3HostProjectAdapter::beginEdit(int kind)
{
    IZuHostProjectEdit* edit = m_hostProject ? m_hostProject->createProjectEdit() : nullptr;
    if (edit)
        edit->begin(kind);
    return edit;
}

IZuHostTrack* ZuMox3HostProjectAdapter::findHostTrack(std::uint64_t id, int kindMask)
{
    // Id 0 means "no id". Searching for it could match a host track that has none either.
    if (!m_hostProject || id == 0)
        return nullptr;
    for (IZuHostTrack* track : m_hostProject->allTracks(kindMask)) {
        // The host's id is signed. The cast keeps its bits, so ids above the signed range still
        // match.
        if (static_cast<std::uint64_t>(track->uniqueId()) == id)
            return track;
    }
    return nullptr;
}

void ZuMox3HostProjectAdapter::applyMediaProject(ZuMediaProject* mediaProject, const QString& userName)
{
    if (!mediaProject)
        return;
    if (m_hostProject)
        m_hostProject->setProjectSession(static_cast<std::uint64_t>(mediaProject->projectId()));
    // Remembered even without a host project, so mediaProject() answers in that case too.
    m_mediaProject = mediaProject;
    if (!m_hostProject)
        return;
    for (ZuMediaTrack* track : mediaProject->tracks(ZuMediaTrack::kAllTypes)) {
        const int kind = track->mediaTrackType();
        const bool owned = track->canEdit(userName);
        if (kind == IZuHostProject::kFolderTrack) {
            // Only folders of others are mirrored in the host. The tracks of an owned folder are
            // applied without a folder and so are not moved.
            IZuHostTrack* hostFolder = owned ? nullptr : findOrCreateHostFolder(track, false);
            // Ownership of the folder counts for all its tracks; canEdit is not asked again for
            // each. Owned tracks are applied even when hidden, those of others only when visible.
            for (ZuMediaTrack* sub : track->subTracks(kApplyPlayingKinds)) {
                if (owned)
                    applyTrack(sub, hostFolder, true);
                else if (sub->isVisible())
                    applyTrack(sub, hostFolder, false);
            }
        } else if (isPlayingTrackKind(kind)) {
            if (owned)
                applyTrack(track, nullptr, true);
            else if (track->isVisible())
                applyTrack(track, nullptr, false);
        }
    }
}

void ZuMox3HostProjectAdapter::applyTrack(ZuMediaTrack* mediaTrack, IZuHostTrack* hostFolder, bool owned)
{
    const std::uint64_t id = mediaTrack ? mediaTrack->mediaIds().mediaID : 0;
    // A track without an id could not be found again and would be created anew on every run.
    if (id == 0)
        return;
    // Searched among all kinds, so a host track that carries the id is reused whatever its kind.
    IZuHostTrack* hostTrack = findHostTrack(id, IZuHostProject::kAllTracks);
    // The owned flag matters only on creation; the locks of a track that already exists are left
    // as they are.
    if (hostTrack)
        updateHostTrack(hostTrack, mediaTrack);
    else
        hostTrack = createHostTrack(mediaTrack, owned);
    if (hostTrack && hostFolder)
        moveToFolder(hostTrack, hostFolder);
}

IZuHostTrack* ZuMox3HostProjectAdapter::findOrCreateHostFolder(ZuMediaTrack* mediaTrack, bool owned)
{
    if (!mediaTrack || mediaTrack->mediaTrackType() != IZuHostProject::kFolderTrack
        || mediaTrack->mediaIds().mediaID == 0)
        return nullptr;
    // A folder found by its id is returned untouched: colour, locks and owner are written only
    // when it is created.
    if (IZuHostTrack* folder = findHostTrack(mediaTrack->mediaIds().mediaID, IZuHostProject::kFolderTrack))
        return folder;
    return createHostFolder(mediaTrack, owned);
}

IZuHostTrack* ZuMox3HostProjectAdapter::createHostFolder(ZuMediaTrack* mediaTrack, bool owned)
{
    IZuHostProjectEdit* edit = mediaTrack ? beginEdit(kApplyTrackEdit) : nullptr;
    if (!edit)
        return nullptr;
    IZuHostTrack* folder = m_hostProject->createFolderTrack(mediaTrack->nodeName(), edit, mediaTrack->mediaIds().mediaID);
    if (folder) {
        folder->setColor(mediaTrack->color());
        if (!owned) {
            lockTrack(folder);
            const QString section = QString::fromLatin1(kApplyTrackSection);
            folder->setStringAttribute(section, QString::fromLatin1(kApplyOwnerNameKey), mediaTrack->owner());
            folder->setInt64Attribute(section, QString::fromLatin1(kApplyOwnerIdKey),
                                      static_cast<std::int64_t>(mediaTrack->ownerId()));
        }
    }
    edit->setName(QStringLiteral("Added Audio Track"));
    edit->release();
    applyPlugins(mediaTrack, folder);
    return folder;
}

IZuHostTrack* ZuMox3HostProjectAdapter::createHostTrack(ZuMediaTrack* mediaTrack, bool owned)
{
    const int kind = mediaTrack ? mediaTrack->mediaTrackType() : 0;
    // A null track or a kind that does not play opens no edit and ends here, before the host
    // project is used.
    IZuHostProjectEdit* edit = isPlayingTrackKind(kind) ? beginEdit(kApplyTrackEdit) : nullptr;
    if (!edit)
        return nullptr;
    const QString name = mediaTrack->nodeName();
    const std::uint64_t id = mediaTrack->mediaIds().mediaID;
    IZuHostTrack* hostTrack = nullptr;
    QString editName;
    if (kind == IZuHostProject::kAudioTrack) {
        hostTrack = m_hostProject->createAudioTrack(name, kApplyStereo, edit, id);
        editName = QStringLiteral("Added Audio Track");
    } else if (kind == IZuHostProject::kMidiTrack) {
        hostTrack = m_hostProject->createMidiTrack(name, edit, id);
        editName = QStringLiteral("Added MIDI Track");
    } else {
        hostTrack = m_hostProject->createInstrumentTrack(name, edit, id);
        editName = QStringLiteral("Added Instrument Track");
    }
    // The edit must be released on this path too; it stays unnamed, as no track was made.
    if (!hostTrack) {
        edit->release();
        return nullptr;
    }
    hostTrack->setOwnerName(mediaTrack->owner());
    if (id != 0) {
        for (ZuMediaClip* clip : mediaTrack->clips())
            placeClip(clip, hostTrack, edit);
    }
    // Locked only after the clips are in, so no clip is placed on a track already locked here.
    if (!owned)
        lockTrack(hostTrack);
    hostTrack->setColor(mediaTrack->color());
    edit->setName(editName);
    edit->release();

    // The volume is copied once, at creation and after the edit is released. Later runs do not
    // write it, so a level changed in the host stays. The host's value is named in lower case, the
    // channel's with a capital.
    IZuHostValue* hostVolume = hostTrack->findValue(QStringLiteral("volume"));
    QGuiValue* volume = channelVolume(mediaTrack);
    if (hostVolume && volume)
        hostVolume->setFloatValue(static_cast<float>(volume->value()));
    applyPlugins(mediaTrack, hostTrack);
    return hostTrack;
}

// Goes by the clips of the media track: those missing in the host are placed, those present are
// moved or resized. Host media without a matching clip is not removed.
void ZuMox3HostProjectAdapter::updateHostTrack(IZuHostTrack* hostTrack, ZuMediaTrack* mediaTrack)
{
    if (!hostTrack || !mediaTrack)
        return;
    for (ZuMediaClip* clip : mediaTrack->clips()) {
        const auto mediaId = static_cast<std::int64_t>(clip->mediaIds().mediaID);
        if (mediaId != 0) {
            IZuHostMedia* hostMedia = nullptr;
            // The loop does not stop at a match, so among media with the same id the last one is
            // updated.
            for (IZuHostMedia* media : hostTrack->media()) {
                if (media->mediaId() == mediaId)
                    hostMedia = media;
            }
            if (IZuHostProjectEdit* edit = beginEdit(kApplyClipEdit)) {
                if (hostMedia) {
                    // The edit gets a name only if start or length really changed, but it is
                    // released either way.
                    if (updateHostMedia(clip, hostMedia, edit))
                        edit->setName(tr("Updated clip"));
                } else {
                    placeClip(clip, hostTrack, edit);
                    edit->setName(tr("Added Meidia Clip"));
                }
                edit->release();
            }
        }
        applyPlugins(mediaTrack, hostTrack);
    }
}

// A clip whose id is already on the track is refused, so applying the same project twice does not
// double it. MIDI clips go to the host track directly; audio clips first need a file path and a
// clip from the pool.
void ZuMox3HostProjectAdapter::placeClip(ZuMediaClip* clip, IZuHostTrack* hostTrack, IZuHostProjectEdit* edit)
{
    if (!m_hostProject || !clip || !hostTrack || !edit || isClipOnTrack(hostTrack, clip))
        return;
    if (clip->mediaType() == ZuMediaFile::kMidi) {
        hostTrack->addMidiClip(clip, edit);
        return;
    }
    if (clip->mediaType() != ZuMediaFile::kAudio)
        return;
    ZuMox3HostMediaPool* pool = m_hostProject->hostMediaPool();
    const QString folder = m_hostProject->projectFolderPath() + QLatin1String(kApplyHostAudioFolder);
    // The project path is tested before ensureDirectory, since with an empty one the folder would
    // be "/Audio/" at the root of the file system.
    if (!pool || m_hostProject->projectFolderPath().isEmpty() || !ensureDirectory(folder))
        return;
    // The name comes with the document: one part inside the host's folder.
    const QString path = ZuMox3HostMediaProjectAdapter::mediaFileTarget(QDir::cleanPath(folder), storedFileName(clip->mediaFile()));
    if (path.isEmpty())
        return;
    // The clip is placed only under a non-zero id, because later runs recognise it by that id.
    const auto mediaId = static_cast<std::int64_t>(clip->mediaIds().mediaID);
    IZuHostAudioClip* hostClip = pool->createClip(path, mediaId);
    if (!hostClip)
        return;
    if (mediaId != 0) {
        hostClip->setStartTime(clip->time());
        hostClip->setEndTime(clip->endTime());
        hostClip->setColor(clip->color());
        hostTrack->addAudioClip(hostClip, edit, mediaId);
    }
    // Gives back the reference from createClip, whether or not the clip was placed.
    hostClip->release();
}

bool ZuMox3HostProjectAdapter::isClipOnTrack(IZuHostTrack* hostTrack, ZuMediaClip* clip)
{
    if (!hostTrack || !clip)
        return false;
    const auto mediaId = static_cast<std::int64_t>(clip->mediaIds().mediaID);
    for (IZuHostMedia* media : hostTrack->media()) {
        // The id alone decides. A clip with id 0 therefore counts as present once some media on
        // the track reports 0.
        if (media->mediaId() == mediaId)
            return true;
    }
    return false;
}

// Both sides are rounded before comparing, so a difference below the rounding step does not count
// as a change on each run.
bool ZuMox3HostProjectAdapter::updateHostMedia(ZuMediaClip* clip, IZuHostMedia* hostMedia, IZuHostProjectEdit*)
{
    if (!clip || !hostMedia)
        return false;
    bool changed = false;
    const double start = ZuMox3HostMediaProjectAdapter::roundedTime(clip->time());
    if (ZuMox3HostMediaProjectAdapter::roundedTime(hostMedia->startTime()) != start) {
        hostMedia->setStartTime(start);
        changed = true;
    }
    const double length = ZuMox3HostMediaProjectAdapter::roundedTime(clip->duration());
    // The host's length is read after the start was set, so any effect of the move on the length
    // is included in the comparison.
    if (ZuMox3HostMediaProjectAdapter::roundedTime(hostMedia->length()) != length) {
        hostMedia->setLength(length);
        changed = true;
    }
    return changed;
}

// Opens an edit of its own, so creating a track and moving it into its folder are two separate
// edits.
void ZuMox3HostProjectAdapter::moveToFolder(IZuHostTrack* hostTrack, IZuHostTrack* hostFolder)
{
    IZuHostProjectEdit* edit = beginEdit(kApplyTrackEdit);
    if (!edit)
        return;
    edit->moveTrack(hostTrack, hostFolder, kApplyMoveFlag);
    edit->setName(QStringLiteral("Moved Audio Track to Folder"));
    edit->release();
}

// Handles audio and instrument tracks; for other kinds nothing is done.
void ZuMox3HostProjectAdapter::applyPlugins(ZuMediaTrack* mediaTrack, IZuHostTrack* hostTrack)
{
    if (!mediaTrack)
        return;
    const int kind = mediaTrack->mediaTrackType();
    if (kind == IZuHostProject::kAudioTrack) {
        ZuAudioTrackChannel* channel = mediaTrack->audioTrackChannel();
        ZuAudioInserts* rack = channel ? channel->insertRack() : nullptr;
        if (!rack || !hostTrack)
            return;
        for (int i = 0; i < rack->slotCount(); ++i) {
            ZuAudioInsertPlugin* insert = rack->findPlugin(i);
            // Rack slots count from 0, the host's inserts from 1: slot 0 goes to insert 1. Empty
            // slots are skipped, which leaves the host's insert at that place as it is.
            if (insert && insert->hasPlugin())
                hostTrack->setInsertEffect(insert->plainPluginName(), i + 1);
        }
    } else if (kind == IZuHostProject::kInstrumentTrack) {
        ZuInstrumentTrackChannel* channel = mediaTrack->instrumentTrackChannel();
        QString name = channel ? channel->instrumentPluginName() : QString();
        const QString prefix = QString::fromLatin1(kApplyMox3Prefix);
        // Only a name with the "MOX3: " prefix is passed on, without it: "MOX3: Piano" sets
        // "Piano". A plain "Piano" leaves the host's instrument alone.
        if (name.isEmpty() || !name.contains(prefix) || !hostTrack)
            return;
        name.remove(prefix);
        hostTrack->setInstrument(name);
    }
}

QGuiValue* ZuMox3HostProjectAdapter::channelVolume(ZuMediaTrack* mediaTrack)
{
    ZuValueContainer* channel = ZuMox3HostMediaTrackAdapter::channelOf(mediaTrack);
    return channel ? channel->valueByName(QStringLiteral("Volume")) : nullptr;
}
