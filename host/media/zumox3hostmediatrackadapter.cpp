/*
 * Carries the changes of one host track into one media track. The constructor registers as a
 * listener, replays the media already there through mediaAdded and then takes over four channel
 * values; afterwards the same methods run as host callbacks. Clips are matched to host media by
 * the media id that createClip stores and clipOfMedia looks up. Edits of the media track need
 * owned(), which also fails once the track has gone. Names, clip colours, times and values are
 * compared first, so an unchanged one is not written again.
 */
#include "host/media/zumox3hostmediatrackadapter.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "framework/qguivalue.h"
#include "framework/zuvaluecontainer.h"
#include "host/media/izuhostmedia.h"
#include "host/access/izuhostplugin.h"
#include "host/project/izuhostproject.h"
#include "host/project/izuhosttrack.h"
#include "host/access/izuhostvalue.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumiditrackchannel.h"

#include <QFileInfo>

#include <iterator>

namespace {

const char kTrackMox3Prefix[] = "MOX3: ";

// Host value name and the channel value it drives.
struct HostValueLink
{
    const char* hostName;
    const char* channelName;
};
// The order must match held[] in followValues and watched[] in hostValueChanged, since all three
// are walked with the same index. Swapping two rows here alone would, for example, send the host's
// solo into the channel's mute.
constexpr HostValueLink kTrackValueLinks[] = {
    {"record", "Record"},
    {"solo", "Solo"},
    {"mute", "Mute"},
    {"volume", "Volume"},
};

} // namespace

ZuMox3HostMediaTrackAdapter::ZuMox3HostMediaTrackAdapter(ZuObject* owner, IZuHostTrack* hostTrack,
                                                         ZuMediaTrack* mediaTrack, ZuMediaProject* mediaProject,
                                                         QValidator* validator)
    : ZuObject(QStringLiteral("ZuMox3HostMediaTrackAdapter"), owner)
    , m_hostTrack(hostTrack)
    , m_mediaTrack(mediaTrack)
    , m_mediaProject(mediaProject)
    , m_validator(validator)
{
    setObjectName(QStringLiteral("ZuMox3HostMediaTrackAdapter"));
    if (!m_hostTrack || m_hostTrack->kind() == IZuHostProject::kFolderTrack)
        return;
    m_hostTrack->addTrackListener(this);
    // Media already on the track take the same path as later ones: a clip with the media's id gets
    // its times synced, otherwise a clip is made.
    for (IZuHostMedia* media : m_hostTrack->media())
        mediaAdded(media);
    // Signals emitted while the constructor runs reach no receiver, because nobody can have
    // connected to this object yet.
    followValues();
}

ZuMox3HostMediaTrackAdapter::~ZuMox3HostMediaTrackAdapter()
{
    // The list is copied and emptied first, so a change to m_watchedMedia during the loop cannot
    // disturb the iteration.
    const QList<IZuHostMedia*> watched = m_watchedMedia;
    m_watchedMedia.clear();
    for (IZuHostMedia* media : watched)
        media->removeMediaListener(this);
    if (m_hostTrack)
        m_hostTrack->removeTrackListener(this);
}

void ZuMox3HostMediaTrackAdapter::followValues()
{
    if (!m_hostTrack || m_hostTrack->kind() == IZuHostProject::kFolderTrack)
        return;
    IZuHostValue** held[] = {&m_record, &m_solo, &m_mute, &m_volume};
    for (std::size_t i = 0; i < std::size(kTrackValueLinks); ++i) {
        IZuHostValue* value = m_hostTrack->findValue(QString::fromLatin1(kTrackValueLinks[i].hostName));
        // The same value object as before stays connected; connecting again would register this
        // listener twice.
        if (value == *held[i])
            continue;
        if (*held[i])
            (*held[i])->disconnectListener(this);
        *held[i] = value;
        if (!value)
            continue;
        value->connectListener(this);
        // The member must already hold the value here, because hostValueChanged finds the channel
        // name by comparing its argument with the four members.
        hostValueChanged(value);
    }
}

void ZuMox3HostMediaTrackAdapter::valuesChanged()
{
    followValues();
}

void ZuMox3HostMediaTrackAdapter::watch(IZuHostMedia* media)
{
    // Keeps one registration per media, even when mediaAdded comes again for the same one.
    if (m_watchedMedia.contains(media))
        return;
    m_watchedMedia.append(media);
    media->addMediaListener(this);
}

void ZuMox3HostMediaTrackAdapter::unwatch(IZuHostMedia* media)
{
    if (m_watchedMedia.removeAll(media) > 0)
        media->removeMediaListener(this);
}

bool ZuMox3HostMediaTrackAdapter::owned() const
{
    // True implies that the media track still exists, so callers may use m_mediaTrack after this
    // check alone.
    return m_mediaTrack && m_mediaTrack->canEdit(QString());
}

void ZuMox3HostMediaTrackAdapter::addUndoPoint(const QString& name)
{
    if (m_mediaProject)
        m_mediaProject->addUndoPoint(name);
}

ZuMediaClip* ZuMox3HostMediaTrackAdapter::clipOfMedia(ZuMediaTrack* track, std::int64_t mediaId)
{
    // Id 0 counts as no id; otherwise media without one would match any clip whose id is also 0.
    if (!track || mediaId == 0)
        return nullptr;
    ZuMediaClip* found = nullptr;
    for (ZuMediaClip* clip : track->clips()) {
        if (clip->mediaIds().mediaID == static_cast<quint64>(mediaId))
            found = clip;
    }
    return found;
}

bool ZuMox3HostMediaTrackAdapter::syncClipTimes(IZuHostMedia* media, ZuMediaClip* clip)
{
    bool changed = false;
    // Both sides are rounded before comparing, so tiny differences do not move the clip: a host
    // start of 1.00004 and a clip time of 1.0 both become 1.0000 and count as equal.
    const double start = ZuMox3HostMediaProjectAdapter::roundedTime(media->startTime());
    if (start != ZuMox3HostMediaProjectAdapter::roundedTime(clip->time())) {
        clip->setTime(start);
        changed = true;
    }
    const double length = ZuMox3HostMediaProjectAdapter::roundedTime(media->length());
    // A length that rounds to zero, such as 0.00004, is not taken over; the clip keeps its
    // duration.
    if (length != ZuMox3HostMediaProjectAdapter::roundedTime(clip->duration()) && length > 0.0) {
        clip->setDuration(length);
        changed = true;
    }
    return changed;
}

void ZuMox3HostMediaTrackAdapter::mediaAdded(IZuHostMedia* media)
{
    if (!media || !m_mediaTrack)
        return;
    // Watched even when the track is not owned: the media callbacks check ownership themselves at
    // the time of each change.
    watch(media);
    if (!owned())
        return;
    if (ZuMediaClip* clip = clipOfMedia(m_mediaTrack, media->mediaId()))
        syncClipTimes(media, clip);
    else
        createClip(media);
}

void ZuMox3HostMediaTrackAdapter::createClip(IZuHostMedia* media)
{
    if (!m_mediaTrack || !m_mediaProject)
        return;
    const int kind = media->mediaKind();
    const bool audio = kind == IZuHostMedia::kAudioClip || kind == IZuHostMedia::kAudioEvent;
    const int mediaType = audio ? ZuMediaFile::kAudio : ZuMediaFile::kMidi;
    // For audio only the last path part counts, so /a/b/take.wav gives take.wav inside the
    // project's media folder. For MIDI the whole text is taken as the name and goes through the
    // validator.
    QString name = audio ? QFileInfo(media->filePath()).fileName() : media->filePath();
    if (!audio)
        name = ZuMox3HostMediaProjectAdapter::validatedName(m_validator, name);
    const QString folder = ZuMox3HostMediaProjectAdapter::mediaFolder(m_mediaProject, mediaType);
    const QString path = ZuMox3HostMediaProjectAdapter::mediaFileTarget(folder, name);
    // Without a target file neither a clip nor an undo point is made; the media stays watched.
    if (path.isEmpty())
        return;

    auto* clip = new ZuMediaClip(mediaType);
    clip->setOwner(m_mediaTrack->owner());
    clip->setOwnerId(m_mediaTrack->ownerId());
    clip->setMediaFile(path);
    clip->mediaIds().projectID = static_cast<quint64>(m_mediaProject->projectId());
    // This id is the only link back to the host media: without it, removal, colour and time
    // changes would not find the clip.
    clip->mediaIds().mediaID = static_cast<quint64>(media->mediaId());
    clip->setTime(media->startTime());
    clip->setDuration(media->length());
    clip->setName(media->name());
    m_mediaTrack->addClip(clip);
    // The track gives a new clip its own colour; the host media's wins.
    const QColor color = media->color();
    if (color.isValid())
        clip->setColor(color);
    addUndoPoint(tr("Added MIDI Clip"));
}

void ZuMox3HostMediaTrackAdapter::mediaRemoved(IZuHostMedia* media)
{
    if (!media || !m_mediaTrack)
        return;
    // Done before the ownership check, so the listener also leaves media of a track that may not
    // be edited.
    unwatch(media);
    if (!owned())
        return;
    if (ZuMediaClip* clip = clipOfMedia(m_mediaTrack, media->mediaId())) {
        m_mediaTrack->removeClip(clip);
        addUndoPoint(QStringLiteral("Removed Clip"));
    }
}

void ZuMox3HostMediaTrackAdapter::pluginLoaded(IZuHostPlugin* plugin, std::int32_t slot)
{
    if (!plugin || !m_mediaTrack || !m_mediaProject || !owned())
        return;
    const QString name = QString::fromLatin1(kTrackMox3Prefix) + plugin->name();
    // The slot matters only for audio tracks, where it picks the insert; an instrument track has a
    // single plug-in name that each load replaces. Other track types ignore the plug-in.
    switch (m_mediaTrack->mediaTrackType()) {
    case IZuHostProject::kAudioTrack: {
        ZuAudioTrackChannel* channel = m_mediaTrack->audioTrackChannel();
        ZuAudioInserts* rack = channel ? channel->insertRack() : nullptr;
        ZuAudioInsertPlugin* insert = rack ? rack->findPlugin(slot) : nullptr;
        // An insert already in the slot is renamed; a new one is requested only when the slot has
        // none.
        if (!insert && rack)
            insert = rack->obtainPlugin(slot);
        if (!insert)
            return;
        insert->setPluginName(name);
        addUndoPoint(tr("Added FX Insert"));
        break;
    }
    case IZuHostProject::kInstrumentTrack:
        if (ZuInstrumentTrackChannel* channel = m_mediaTrack->instrumentTrackChannel()) {
            channel->setInstrumentPluginName(name);
            addUndoPoint(tr("Added Instrument"));
        }
        break;
    default:
        break;
    }
}

void ZuMox3HostMediaTrackAdapter::pluginRemoved(IZuHostPlugin*, std::int32_t) {}

void ZuMox3HostMediaTrackAdapter::colorChanged()
{
    if (!m_hostTrack)
        return;
    // The colour is not written here: receivers get this adapter and can read both tracks from it.
    emit trackColorChanged(this);
    emit trackAttributeChanged();
}

void ZuMox3HostMediaTrackAdapter::nameChanged()
{
    if (!m_hostTrack || !m_mediaTrack || !m_mediaProject || !owned())
        return;
    const QString name = m_hostTrack->name();
    if (m_mediaTrack->nodeName() == name)
        return;
    m_mediaTrack->setName(name);
    addUndoPoint(tr("Changed Name"));
    emit trackAttributeChanged();
}

void ZuMox3HostMediaTrackAdapter::mediaColorChanged(IZuHostMedia* media)
{
    if (!media || !m_mediaTrack || !owned())
        return;
    ZuMediaClip* clip = clipOfMedia(m_mediaTrack, media->mediaId());
    const QColor color = media->color();
    // An invalid colour means the host media has none to give, so the clip keeps its own.
    if (!clip || !color.isValid() || color == clip->color())
        return;
    clip->setColor(color);
    // The project is asked from the track, not taken from m_mediaProject; without one the colour
    // still changes and the signal still goes out.
    if (ZuMediaProject* project = ZuMediaTrack::mediaProject(m_mediaTrack))
        project->addUndoPoint(tr("Changed Color"));
    emit trackAttributeChanged();
}

ZuValueContainer* ZuMox3HostMediaTrackAdapter::channelOf(ZuMediaTrack* track)
{
    if (!track)
        return nullptr;
    // Media track types use the same numbers as the host project's track kinds, so those constants
    // serve as cases here.
    switch (track->mediaTrackType()) {
    case IZuHostProject::kAudioTrack:
        return track->audioTrackChannel();
    case IZuHostProject::kMidiTrack:
        return track->midiTrackChannel();
    case IZuHostProject::kInstrumentTrack:
        return track->instrumentTrackChannel();
    default:
        return nullptr;
    }
}

void ZuMox3HostMediaTrackAdapter::hostValueChanged(IZuHostValue* hostValue)
{
    if (!m_mediaTrack || !hostValue || !owned())
        return;
    const IZuHostValue* const watched[] = {m_record, m_solo, m_mute, m_volume};
    for (std::size_t i = 0; i < std::size(kTrackValueLinks); ++i) {
        if (watched[i] != hostValue)
            continue;
        ZuValueContainer* channel = channelOf(m_mediaTrack);
        QGuiValue* value = channel ? channel->valueByName(QString::fromLatin1(kTrackValueLinks[i].channelName)) : nullptr;
        if (!value)
            return;
        const double number = static_cast<double>(hostValue->floatValue());
        // Equal values end here without a signal. A changed one is set and signalled, but adds no
        // undo point in this method.
        if (number == value->value())
            return;
        value->setValue(number);
        emit trackAttributeChanged();
    }
}
