/*
 * Carries the tracks of a host project over into a media project and keeps them in step. Host
 * notifications lead to updateTrack, which finds the media track by kind and id, then syncs it or
 * makes it, and sees to it that a track adapter joins the two. A root watch reports when the media
 * project's content is swapped, as by an undo, and the adapters are then re-pointed. m_refreshing
 * stops a refresh from updating twice. Media files are copied separately, into the current user's
 * folders.
 */
#include "host/media/zumox3hostmediaprojectadapter.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "cloud/zulocalpath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhostproject.h"
#include "host/project/izuhosttrack.h"
#include "host/access/izuhostvalue.h"
#include "host/access/zuhostaccess.h"
#include "host/media/zumox3hostmediatrackadapter.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediarootwatch.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QValidator>

namespace {

const char kMediaMox3Prefix[] = "MOX3: ";
const char kMediaTrackSection[] = "IZuHostTrack";
const char kMediaOwnerNameKey[] = "ownername";
const char kMediaOwnerIdKey[] = "ownerid";
constexpr int kMediaTimeDecimals = 4;
constexpr int kMediaAudioEvents = IZuHostMedia::kAudioEvent;
constexpr int kMediaMidiParts = IZuHostMedia::kMidiPart;

// Tracks of other kinds get no media track: both the search and the creation return null for them.
bool isMirroredTrackKind(int kind)
{
    return kind == IZuHostProject::kAudioTrack || kind == IZuHostProject::kMidiTrack
        || kind == IZuHostProject::kFolderTrack || kind == IZuHostProject::kInstrumentTrack;
}

} // namespace

ZuMox3HostMediaProjectAdapter::ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner,
                                                             IZuHostProject* project, QValidator* validator)
    : ZuHostMediaProjectAdapter(QStringLiteral("ZuMox3HostMediaProjectAdapter"), owner, validator)
    , m_hostAccess(hostAccess)
    , m_hostProject(project)
{
    if (m_hostProject)
        m_hostProject->addProjectTask(this);
    // The parameter hides the method of the same name, so this-> is needed to reach the media
    // project rather than the host project.
    watchRoot(this->project());
}

ZuMox3HostMediaProjectAdapter::ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner,
                                                             QValidator* validator)
    : ZuHostMediaProjectAdapter(QStringLiteral("ZuHostMediaProjectAdapter"), owner, validator)
    , m_hostAccess(hostAccess)
    , m_hostProject(hostAccess ? hostAccess->activeProject() : nullptr)
{
    if (m_hostProject)
        m_hostProject->addProjectTask(this);
    watchRoot(project());
}

ZuMox3HostMediaProjectAdapter::~ZuMox3HostMediaProjectAdapter()
{
    // Done first, so the host sends no notifications while the adapters are being released. After
    // projectDetached the pointer is null and there is nothing to unregister.
    if (m_hostProject)
        m_hostProject->removeProjectTask(this);
    m_hostProject = nullptr;
    clearTrackAdapters(nullptr);
}

// --- Shared helpers ------------------------------------------------------------

double ZuMox3HostMediaProjectAdapter::roundedTime(double seconds)
{
    // Goes through text with four decimals and then float, so times that differ by less show as
    // equal. For example, 1.23456 and 1.23459 both become "1.2346" and yield the same number.
    return static_cast<double>(QString::number(seconds, 'f', kMediaTimeDecimals).toFloat());
}

QString ZuMox3HostMediaProjectAdapter::validatedName(QValidator* validator, const QString& name)
{
    QString text = name;
    if (validator) {
        int position = 0;
        // QValidator::validate takes the text by reference and may change it. The returned state
        // is not used; what counts is the text left afterwards.
        validator->validate(text, position);
    }
    return text;
}

QString ZuMox3HostMediaProjectAdapter::mediaFolder(ZuMediaProject* project, int mediaType)
{
    if (!project)
        return QString();
    // The folder depends on the media type and the current user. An empty result means that there
    // is none or that it couldn't be made, and mediaFileTarget then refuses every name.
    const QString folder = project->mediaFilePath(mediaType, project->currentUserName());
    if (folder.isEmpty() || !ensureDirectory(folder))
        return QString();
    return folder;
}

QString ZuMox3HostMediaProjectAdapter::mediaFileTarget(const QString& folder, const QString& name)
{
    // The name must be a single path part. "take1.wav" passes, while "sub/take1.wav" and ".." give
    // an empty target, which callers treat as a reason to skip the file.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString target = folder + QLatin1Char('/') + cleanPathPart(name);
    // Resolved through links: a file that links out is outside.
    return ZuLocalPath::liesBelow(folder, target) ? target : QString();
}

// --- Project tasks -------------------------------------------------------------

void ZuMox3HostMediaProjectAdapter::projectDetached(IZuHostProject* project)
{
    // News about another project is ignored.
    if (!project || project != m_hostProject)
        return;
    // Cleared without removeProjectTask, as the project itself is announcing the parting; the
    // destructor then skips that call too.
    m_hostProject = nullptr;
    clearTrackAdapters(this->project());
}

void ZuMox3HostMediaProjectAdapter::hostProjectChanged(IZuHostProject*) {}

void ZuMox3HostMediaProjectAdapter::projectStored(IZuHostProject*) {}

void ZuMox3HostMediaProjectAdapter::trackChanged(IZuHostTrack* track)
{
    updateTrack(track);
}

void ZuMox3HostMediaProjectAdapter::trackRemoved(IZuHostTrack* track)
{
    removeTrack(track);
}

void ZuMox3HostMediaProjectAdapter::tracksChanged()
{
    // rebuildTracks can report changed tracks while a refresh runs. Those reports are dropped,
    // because refreshFromHost updates all tracks itself right after.
    if (!m_refreshing)
        updateAllTracks();
}

void ZuMox3HostMediaProjectAdapter::refreshFromHost()
{
    m_refreshing = 1;
    if (m_hostProject)
        m_hostProject->rebuildTracks();
    updateAllTracks();
    m_refreshing = 0;
}

void ZuMox3HostMediaProjectAdapter::clearTrackAdapters(ZuMediaProject* next)
{
    // The map is copied and emptied before the releases, so code that runs during a release finds
    // no adapter that is about to go.
    const auto adapters = m_trackAdapters;
    m_trackAdapters.clear();
    for (ZuMox3HostMediaTrackAdapter* adapter : adapters)
        adapter->ZuObject::release();
    watchRoot(next);
}

void ZuMox3HostMediaProjectAdapter::watchRoot(ZuMediaProject* project)
{
    // A watch on the same project is kept. Otherwise the old one is deleted first, so that at most
    // one reports to this adapter.
    if (m_rootWatch && m_rootWatch->project() == project)
        return;
    delete m_rootWatch;
    m_rootWatch = nullptr;
    if (!project)
        return;
    m_rootWatch = new ZuMediaRootWatch(project, this);
    connect(m_rootWatch, &ZuMediaRootWatch::rootChanged, this, &ZuMox3HostMediaProjectAdapter::followMediaTracks);
}

void ZuMox3HostMediaProjectAdapter::followMediaTracks()
{
    // Tracks the undo restored are only re-pointed: the host's state is not
    // written back over what it restored.
    bool dropped = false;
    for (auto it = m_trackAdapters.cbegin(); it != m_trackAdapters.cend(); ++it) {
        ZuMediaTrack* track = findMediaTrack(it.key());
        // A null track is passed on as well, so an adapter doesn't keep pointing at a media track
        // that the project no longer has.
        it.value()->setMediaTrack(track);
        dropped = dropped || !track;
    }
    // Stops when every adapter found its track. It also stops while the adapter is disabled or has
    // no host project to rebuild from.
    if (!dropped || !isEnabled() || !m_hostProject)
        return;
    // A track the undo dropped while the host still has it is made again at
    // once from the host's state, so the project never stands without it
    // (a synchronisation would upload it so). In the host's order, as a
    // refresh makes them.
    for (IZuHostTrack* hostTrack : m_hostProject->allTracks(IZuHostProject::kAllTracks)) {
        // An adapter without a media track marks one that was mirrored before and then dropped.
        // Host tracks that never had an adapter are not taken up here.
        if (m_trackAdapters.contains(hostTrack) && !findMediaTrack(hostTrack))
            updateTrack(hostTrack);
    }
}

// --- Tracks --------------------------------------------------------------------

bool ZuMox3HostMediaProjectAdapter::updateTrack(IZuHostTrack* hostTrack)
{
    // False is returned for a null track alone; the other paths return true, even when nothing had
    // to be done.
    if (!hostTrack)
        return false;
    ZuMediaTrack* mediaTrack = findMediaTrack(hostTrack);
    // A track that is found is synced and reported as an attribute change; a track made anew is
    // reported as a change of the project.
    if (mediaTrack) {
        syncTrack(hostTrack, hostTrack->media(), mediaTrack);
        emit projectTrackAttributeChanged();
    } else {
        mediaTrack = createMediaTrack(hostTrack, hostTrack->media());
        // Reached for a kind that isn't mirrored, without a media project, or when the project
        // makes no track. No adapter is wanted then.
        if (!mediaTrack)
            return true;
        emit projectChanged();
    }
    // Needed for tracks that were found, for instance in a loaded project. After a creation the
    // matching adapter exists already and the call returns at once.
    ensureTrackAdapter(hostTrack, mediaTrack);
    return true;
}

void ZuMox3HostMediaProjectAdapter::updateAllTracks()
{
    if (!isEnabled() || !m_hostProject)
        return;
    for (IZuHostTrack* track : m_hostProject->allTracks(IZuHostProject::kAllTracks))
        updateTrack(track);
}

ZuMediaTrack* ZuMox3HostMediaProjectAdapter::findMediaTrack(IZuHostTrack* hostTrack)
{
    ZuMediaProject* mediaProject = project();
    if (!mediaProject || !hostTrack)
        return nullptr;
    const int kind = hostTrack->kind();
    if (!isMirroredTrackKind(kind))
        return nullptr;
    // The signed host id is compared as unsigned, with the same cast as at creation. An id of -1
    // becomes 18446744073709551615 on both sides and still matches.
    const auto id = static_cast<quint64>(hostTrack->uniqueId());
    for (ZuMediaTrack* track : mediaProject->allTracks(kind)) {
        if (track->mediaIds().mediaID == id)
            return track;
    }
    return nullptr;
}

ZuMediaTrack* ZuMox3HostMediaProjectAdapter::createMediaTrack(IZuHostTrack* hostTrack, const QList<IZuHostMedia*>&)
{
    ZuMediaProject* mediaProject = project();
    if (!hostTrack || !mediaProject)
        return nullptr;
    const int kind = hostTrack->kind();
    if (!isMirroredTrackKind(kind))
        return nullptr;
    // The host track's id goes along so that findMediaTrack can recognise the new track later.
    // Without it, each update would make another one.
    ZuMediaTrack* mediaTrack = mediaProject->createTrack(kind, this, static_cast<quint64>(hostTrack->uniqueId()));
    if (!mediaTrack)
        return nullptr;

    if (kind == IZuHostProject::kFolderTrack) {
        const QString section = QString::fromLatin1(kMediaTrackSection);
        const QString ownerName = hostTrack->stringAttribute(section, QString::fromLatin1(kMediaOwnerNameKey));
        std::int64_t ownerId = 0;
        // Owner name and id are taken over together, and only when an id is stored; a name alone
        // is ignored.
        if (hostTrack->int64Attribute(section, QString::fromLatin1(kMediaOwnerIdKey), ownerId)) {
            mediaTrack->setOwnerId(static_cast<quint64>(ownerId));
            mediaTrack->setOwner(ownerName);
            mediaTrack->setName(ownerName);
        }
    }
    if (kind == IZuHostProject::kAudioTrack) {
        // The host plays the track; the mirror's channel stays silent.
        ZuAudioTrackChannel* channel = mediaTrack->audioTrackChannel();
        if (ZuTransport* transport = channel ? ZuTransport::instance() : nullptr)
            transport->removeTask(channel);
    }
    mediaTrack->setColor(hostTrack->color());
    // An empty owner name leaves the object name that the new track already has.
    if (!hostTrack->ownerName().isEmpty())
        mediaTrack->setObjectName(hostTrack->ownerName());
    mediaTrack->setName(hostTrack->name());
    // One undo point after colour and names, so these are not recorded as separate steps.
    mediaProject->addUndoPoint(tr("Attributes changed"));
    ensureTrackAdapter(hostTrack, mediaTrack);
    return mediaTrack;
}

void ZuMox3HostMediaProjectAdapter::syncTrack(IZuHostTrack* hostTrack, const QList<IZuHostMedia*>& media,
                                              ZuMediaTrack* mediaTrack)
{
    ZuMediaProject* mediaProject = project();
    // A track that may not be edited is left untouched, clips included.
    if (!hostTrack || !mediaTrack || !mediaProject || !mediaTrack->canEdit(QString()))
        return;
    const QString name = hostTrack->name();
    // Each value is compared before it is set. Without that, every host notification would add an
    // undo point though nothing had changed.
    if (mediaTrack->nodeName() != name) {
        mediaTrack->setName(name);
        mediaProject->addUndoPoint(tr("Name changed"));
    }
    const QColor color = hostTrack->color();
    if (mediaTrack->color() != color) {
        mediaTrack->setColor(color);
        mediaProject->addUndoPoint(tr("Color changed"));
    }
    if (ZuAudioTrackChannel* channel = mediaTrack->audioTrackChannel()) {
        QGuiValue* volume = channel->valueByName(QStringLiteral("Volume"));
        IZuHostValue* hostVolume = hostTrack->findValue(QStringLiteral("volume"));
        // The 0.0 is just a filler for a missing host value. The condition below tests hostVolume
        // again, so it never reaches the mirror.
        const double number = hostVolume ? static_cast<double>(hostVolume->floatValue()) : 0.0;
        if (volume && hostVolume && volume->value() != number) {
            volume->setValue(number);
            mediaProject->addUndoPoint(tr("Changed Volume"));
        }
    }
    if (mediaTrack->mediaTrackType() == IZuHostProject::kInstrumentTrack
        && hostTrack->kind() == IZuHostProject::kInstrumentTrack) {
        ZuInstrumentTrackChannel* channel = mediaTrack->instrumentTrackChannel();
        const QString instrument = hostTrack->hasInstrument() ? hostTrack->instrumentName() : QString();
        if (channel && hostTrack->hasInstrument() && channel->instrumentPluginName() != instrument)
            channel->setInstrumentPluginName(QString::fromLatin1(kMediaMox3Prefix) + instrument);
    }
    // Media ids are looked up in this track's clips only if both tracks carry the same id. Name,
    // colour and volume have been synced by this point either way.
    if (static_cast<quint64>(hostTrack->uniqueId()) != mediaTrack->mediaIds().mediaID)
        return;
    for (IZuHostMedia* hostMedia : media) {
        // Host media without a clip in the mirror are passed over; this loop makes no clips.
        if (ZuMediaClip* clip = ZuMox3HostMediaTrackAdapter::clipOfMedia(mediaTrack, hostMedia->mediaId()))
            syncClip(hostMedia, clip);
    }
}

void ZuMox3HostMediaProjectAdapter::syncClip(IZuHostMedia* hostMedia, ZuMediaClip* clip)
{
    if (!hostMedia || !clip)
        return;
    ZuMox3HostMediaTrackAdapter::syncClipTimes(hostMedia, clip);
    const QColor color = hostMedia->color();
    // An invalid colour means the host gave none, so the clip keeps its own.
    if (color.isValid() && color != clip->color())
        clip->setColor(color);
}

bool ZuMox3HostMediaProjectAdapter::removeTrack(IZuHostTrack* hostTrack)
{
    ZuMox3HostMediaTrackAdapter* adapter = m_trackAdapters.value(hostTrack);
    // An unknown track counts as removed already, so a repeated notice does no harm and emits
    // nothing.
    if (!adapter)
        return true;
    ZuMediaProject* mediaProject = project();
    // The media track is reached through the adapter, so this has to come before the adapter's
    // release. After an undo it may be null, and then only the adapter is removed.
    if (ZuMediaTrack* mediaTrack = adapter->mediaTrack(); mediaTrack && mediaProject)
        mediaProject->removeTrack(mediaTrack);
    m_trackAdapters.remove(hostTrack);
    adapter->ZuObject::release();
    emit projectTrackAttributeChanged();
    emit projectChanged();
    return true;
}

void ZuMox3HostMediaProjectAdapter::ensureTrackAdapter(IZuHostTrack* hostTrack, ZuMediaTrack* mediaTrack)
{
    if (!hostTrack)
        return;
    if (ZuMox3HostMediaTrackAdapter* old = m_trackAdapters.value(hostTrack)) {
        // The adapter stays when it already serves this media track. A null media track also
        // leaves it in place, so a working link isn't replaced by an empty one.
        if (!mediaTrack || old->mediaTrack() == mediaTrack)
            return;
        // The media track was made anew (an undo had dropped it): a new
        // adapter takes the host's media over into it.
        m_trackAdapters.remove(hostTrack);
        old->ZuObject::release();
    }
    auto* adapter = new ZuMox3HostMediaTrackAdapter(this, hostTrack, mediaTrack, project(), validator());
    m_trackAdapters.insert(hostTrack, adapter);
    // The adapter's signals are connected anew for each adapter, since a replacement starts
    // without any connections.
    connect(adapter, &ZuMox3HostMediaTrackAdapter::trackAttributeChanged, this,
            &ZuMox3HostMediaProjectAdapter::trackAttributeChanged);
    connect(adapter, &ZuMox3HostMediaTrackAdapter::trackColorChanged, this,
            &ZuMox3HostMediaProjectAdapter::trackColorChanged);
}

void ZuMox3HostMediaProjectAdapter::trackAttributeChanged()
{
    // An edited attribute counts as a change of the project too, so both signals go out.
    emit projectTrackAttributeChanged();
    emit projectChanged();
}

void ZuMox3HostMediaProjectAdapter::trackColorChanged(ZuMox3HostMediaTrackAdapter* adapter)
{
    IZuHostTrack* hostTrack = adapter ? adapter->hostTrack() : nullptr;
    // A null adapter gives a null host track, for which the search returns null. The condition
    // below then stops before hostTrack is used.
    ZuMediaTrack* mediaTrack = findMediaTrack(hostTrack);
    ZuMediaProject* mediaProject = project();
    // Equal colours end here, so a colour that came from the mirror itself adds no second undo
    // point.
    if (!mediaTrack || !mediaProject || !mediaTrack->canEdit(QString()) || mediaTrack->color() == hostTrack->color())
        return;
    mediaTrack->setColor(hostTrack->color());
    mediaProject->addUndoPoint(tr("Changed color"));
}

// --- Media files ---------------------------------------------------------------

void ZuMox3HostMediaProjectAdapter::collectMediaFiles(int kind)
{
    ZuMediaProject* mediaProject = project();
    // One call handles one kind, either audio events or MIDI parts; other kinds do nothing.
    if ((kind != kMediaAudioEvents && kind != kMediaMidiParts) || !mediaProject || !m_hostProject)
        return;
    for (IZuHostTrack* track : m_hostProject->topLevelTracks(IZuHostProject::kAllTracks)) {
        for (IZuHostMedia* media : track->media()) {
            if (media->mediaKind() != kind)
                continue;
            if (kind == kMediaMidiParts) {
                const QString folder = mediaFolder(mediaProject, ZuMediaFile::kMidi);
                // For a MIDI part the whole filePath serves as the file name. If it still holds a
                // separator after validation, mediaFileTarget refuses it and the part is skipped.
                const QString target = mediaFileTarget(folder, validatedName(validator(), media->filePath()));
                if (target.isEmpty())
                    continue;
                QFileInfo existing(target);
                // An old MIDI file is replaced on each run, and if it can't be removed the part is
                // skipped. The link test is needed because exists() is false for a link whose
                // target is gone.
                if ((existing.exists() || existing.isSymLink()) && !QFile::remove(target))
                    continue;
                // The undo point is added only after a successful copy, so a failed one leaves no
                // trace in the undo history.
                if (media->copyFileTo(target))
                    mediaProject->addUndoPoint(tr("MIDI File created"));
            } else {
                const QString folder = mediaFolder(mediaProject, ZuMediaFile::kAudio);
                // Only the last part of the audio path is used: "/a/b/kick.wav" gives "kick.wav",
                // which lands directly in the audio folder if validation and cleaning leave it
                // unchanged.
                const QString name = validatedName(validator(), QFileInfo(media->filePath()).fileName());
                const QString target = mediaFileTarget(folder, name);
                if (target.isEmpty())
                    continue;
                QFileInfo existing(target);
                // Unlike MIDI, audio that is already there is kept and not copied again. Two
                // events with the same file name therefore share the first copy, and a dangling
                // link also counts as present.
                if (!existing.exists() && !existing.isSymLink() && media->copyFileTo(target))
                    mediaProject->addUndoPoint(tr("Audio File created"));
            }
        }
    }
}
