/*
 * Turns the overlapping clips of a track into a flat list of pieces that do not overlap and that
 * player threads fetch, and keeps the sub-tracks, the channel node and the media files that go
 * with them. Clip edits lead to rebuildPlayList(), which takes the clips' values as layers, orders
 * them, cuts them with playSpans() and swaps the result in under m_mutex; playClipAt() reads it
 * under the same lock. Files that drop out of the list retire and are released when no piece
 * counts on them. Lengths and change signals climb from a track to its parent, while realize()
 * walks down.
 */
#include "media/zumediatrack.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/drawpeakwaveform.h"
#include "audio/files/zumediafile.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "audio/zutransport.h"
#include "framework/zuutilities.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zuplaypiece.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumidievent.h"
#include "midi/zumiditrackchannel.h"
#include "midi/zumiditrackplayer.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultRed = 143;
constexpr int kDefaultGreen = 161;
constexpr int kDefaultBlue = 179;
constexpr int kMaxColorComponent = 255;
// Floor of the search in bringToFront().
constexpr double kLowestZ = -1e8;
// How soon a track looks again at the files no clip plays while a player
// still reads a piece of one.
constexpr int kRetiredFilesCheckMs = 100;
const QColor kRecordingColor(QStringLiteral("#c06060"));

// A static inside the function is built at the first call, so a caller need not care about the
// order in which static objects are initialised. One set of factories serves all tracks.
ZuMediaTrack::ViewFactories& viewFactories()
{
    static ZuMediaTrack::ViewFactories factories;
    return factories;
}

// The exact text "true" counts; a missing attribute, "1" or "True" reads as false. flagText()
// writes the matching form.
bool readFlag(const QDomElement& properties, const QString& name)
{
    return properties.attribute(name) == QLatin1String("true");
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps a colour read from a project file within range: 300 becomes 255 and -5 becomes 0.
int colorComponent(int value)
{
    return std::clamp(value, 0, kMaxColorComponent);
}

// Looks at direct children, in child order. The result is a list of its own, so a caller can
// remove children while walking it.
template <typename T>
QList<T*> childrenOfType(const ZuNode* node)
{
    QList<T*> list;
    for (ZuNode* child : node->children())
        if (auto* typed = qobject_cast<T*>(child))
            list.append(typed);
    return list;
}

template <typename T>
T* firstChildOfType(const ZuNode* node)
{
    for (ZuNode* child : node->children())
        if (auto* typed = qobject_cast<T*>(child))
            return typed;
    return nullptr;
}

// Point queries of the highest value any range update gave a point.
class RangeMaxTree
{
public:
    // A flat segment tree: point p is node p + m_points, and the parent of node n is n / 2. A
    // value put on a node holds for the points below it.
    explicit RangeMaxTree(size_t points)
        : m_points(points), m_nodes(2 * points, -std::numeric_limits<double>::infinity())
    {
    }
    // Raises the points first to last - 1 to at least value.
    void raise(size_t first, size_t last, double value)
    {
        // Both ends climb from the leaves, and a node is raised where the range ends inside its
        // parent. With 4 points, raise(1, 4) starts at nodes 5 and 8: node 5 is raised, then the
        // ends become 3 and 4, node 3 is raised for points 2 and 3, and the ends meet.
        for (first += m_points, last += m_points; first < last; first /= 2, last /= 2) {
            if (first & 1) {
                m_nodes[first] = std::max(m_nodes[first], value);
                ++first;
            }
            if (last & 1) {
                --last;
                m_nodes[last] = std::max(m_nodes[last], value);
            }
        }
    }
    double at(size_t point) const
    {
        // The answer is the highest value on the way from the leaf to node 1; a point that no
        // range reached stays at minus infinity.
        double value = -std::numeric_limits<double>::infinity();
        for (point += m_points; point > 0; point /= 2)
            value = std::max(value, m_nodes[point]);
        return value;
    }

private:
    size_t m_points;
    std::vector<double> m_nodes;
};

// The order that inserting the copies one by one with insertLayer leaves,
// found in n log n: by start, and among equal starts each copy at the end of
// its group, or just before the group's last when the layer findLayerAt
// answers at that start lies in the group and the copy is at least as high.
// That layer is the last one of the highest z in the list's first layer and
// the layers covering the start (NaN z never wins; a first layer of NaN z
// stays). Empty when a start is not a number.
template <typename Layer>
std::vector<Layer> insertionOrder(const std::vector<Layer>& copies)
{
    std::vector<double> starts;
    starts.reserve(copies.size());
    for (const Layer& copy : copies) {
        if (std::isnan(copy.time))
            return {};
        starts.push_back(copy.time);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // A group is the set of copies with one start, numbered by its place among the sorted distinct
    // starts. Binary search finds it, so the whole ordering avoids the walk insertLayer() makes
    // per copy.
    const auto groupOf = [&starts](double time) {
        return size_t(std::lower_bound(starts.begin(), starts.end(), time) - starts.begin());
    };

    // Over each start: the highest z of the layers begun before it that cover it.
    RangeMaxTree before(starts.size());
    std::vector<std::vector<const Layer*>> groups(starts.size());
    // Per group: the highest z of its layers that cover its start.
    std::vector<double> groupTop(starts.size(), -std::numeric_limits<double>::infinity());
    std::vector<bool> groupCovers(starts.size(), false);
    size_t firstGroup = starts.size();
    // Three copies A, B, C with equal start and z, taken in that order, end as B, C, A: B goes
    // before A, then C before the last, which is A again. playSpans() ranks the later of equal z
    // higher, so A plays.
    for (const Layer& copy : copies) {
        const double time = copy.time;
        const size_t g = groupOf(time);
        std::vector<const Layer*>& group = groups[g];
        bool beforeLast = false;
        if (!group.empty()) {
            // layerIndexAt() begins with the list's first layer whether or not it covers the time,
            // so that layer's z takes part here as well. The group is not empty, hence firstGroup
            // already names a filled group.
            const double firstZ = groups[firstGroup].front()->z;
            if (!std::isnan(firstZ)) {
                // Nothing starts before the first group, so the layer found lies in this group. In
                // a later group it does so only when the group's own top reaches the first layer
                // and the earlier ones that cover the start; a tie goes to the group because it
                // stands later in the list.
                if (g == firstGroup) {
                    const double top = groupCovers[g] ? std::max(firstZ, groupTop[g]) : firstZ;
                    beforeLast = copy.z >= top;
                } else if (groupCovers[g] && groupTop[g] >= std::max(firstZ, before.at(g))) {
                    beforeLast = copy.z >= groupTop[g];
                }
            }
        }
        if (beforeLast)
            group.insert(group.end() - 1, &copy);
        else
            group.push_back(&copy);
        firstGroup = std::min(firstGroup, g);

        const double z = copy.z;
        const double end = time + copy.duration;
        // A z that is not a number loses each comparison in layerIndexAt(), so the copy keeps its
        // place but leaves the maxima alone.
        if (std::isnan(z))
            continue;
        // A copy without length does not cover even its own start.
        if (time < end) {
            groupTop[g] = groupCovers[g] ? std::max(groupTop[g], z) : z;
            groupCovers[g] = true;
        }
        // The range holds the starts strictly between this copy's start and its end, because an
        // end is exclusive. With starts 0, 2 and 6, a copy from 0 to 6 gives first 1 and last 2
        // and raises start 2 alone. An end that is not a number gives last 0 and raises nothing.
        const size_t first = size_t(std::upper_bound(starts.begin(), starts.end(), time) - starts.begin());
        const size_t last = size_t(std::lower_bound(starts.begin(), starts.end(), end) - starts.begin());
        if (first < last)
            before.raise(first, last, z);
    }
    std::vector<Layer> order;
    order.reserve(copies.size());
    for (const auto& group : groups) {
        for (const Layer* copy : group)
            order.push_back(*copy);
    }
    return order;
}

} // namespace

ZuMediaTrack::ZuMediaTrack(int type, ZuObject* ownerObject)
    : ZuNode(QLatin1String(ZuMediaProjectFormat::kTrackClass), nullptr, ownerObject)
    , m_color(kDefaultRed, kDefaultGreen, kDefaultBlue)
    , m_type(type)
{
}

ZuMediaTrack::~ZuMediaTrack()
{
    // A tree dropped without removing its children still leaves the mixer.
    if (ZuAudioTrackChannel* channel = audioTrackChannel())
        channel->detach();
    m_layers.clear();
    // The list is taken out under the lock and released after it, so the lock is held for the swap
    // alone.
    QList<ZuPlayPiece*> pieces;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pieces.swap(m_playList);
    }
    for (ZuPlayPiece* piece : qAsConst(pieces))
        releasePiece(piece);
    // The channel has left the mixer: no player reads a piece any more.
    for (const auto* files : {&m_playFiles, &m_retiredFiles}) {
        // A hold stands for one retain() of its file, and playFile() moves a hold between the two
        // maps instead of copying it, so one release per entry balances the count.
        for (const ZuPlayPiece::FileHoldPtr& hold : *files)
            hold->file->release();
    }
    m_playFiles.clear();
    m_retiredFiles.clear();
}

int ZuMediaTrack::mediaTrackType() const
{
    return m_type;
}

void ZuMediaTrack::setMediaTrackType(int type)
{
    m_type = type;
}

// A track takes the one media type that matches its own; a folder or an unknown type value takes
// none.
bool ZuMediaTrack::acceptsMediaType(int mediaType) const
{
    switch (m_type) {
    case kAudio:
        return mediaType == ZuMediaFile::kAudio;
    case kVideo:
        return mediaType == ZuMediaFile::kVideo;
    case kMidi:
        return mediaType == ZuMediaFile::kMidi;
    case kInstrument:
        return mediaType == ZuMediaFile::kInstrument;
    default:
        return false;
    }
}

// Changes the track alone. setTrackColor() is the user's edit: it colours the clips too and sets
// an undo point.
void ZuMediaTrack::setColor(const QColor& color)
{
    m_color = color;
    emit trackColorChanged();
}

QColor ZuMediaTrack::color() const
{
    return m_color;
}

// Sub-tracks

QList<ZuMediaTrack*> ZuMediaTrack::subTracks(int mask) const
{
    // Track types work as bit flags, so a mask can join several. A track whose type is 0 matches
    // no mask, not even kAllTypes.
    QList<ZuMediaTrack*> list;
    for (ZuMediaTrack* track : childrenOfType<ZuMediaTrack>(this))
        if (track->mediaTrackType() & mask)
            list.append(track);
    return list;
}

QList<ZuMediaTrack*> ZuMediaTrack::selectedSubTracks(int mask) const
{
    QList<ZuMediaTrack*> list = subTracks(mask);
    list.erase(std::remove_if(list.begin(), list.end(), [](ZuMediaTrack* t) { return !t->selected(); }),
               list.end());
    return list;
}

QList<ZuMediaTrack*> ZuMediaTrack::allSubTracks(int mask) const
{
    // The walk goes through every sub-track type and applies the mask to what it collects, so a
    // track inside a folder is found when folders are masked out. Deeper tracks come first: a
    // folder F holding A, next to a track B, gives A, F, B.
    QList<ZuMediaTrack*> list;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        list += track->allSubTracks(mask);
    list += subTracks(mask);
    return list;
}

QList<ZuMediaTrack*> ZuMediaTrack::allSelectedSubTracks(int mask) const
{
    QList<ZuMediaTrack*> list = allSubTracks(mask);
    list.erase(std::remove_if(list.begin(), list.end(), [](ZuMediaTrack* t) { return !t->selected(); }),
               list.end());
    return list;
}

ZuMediaTrack* ZuMediaTrack::createSubTrack(int type, ZuObject* ownerObject, quint64 mediaId)
{
    // Counted before the new track joins, so the first one is "Track 1". The number follows the
    // count, not the names in use: after one of three tracks is removed, the next is "Track 3".
    const int count = subTracks(kAllTypes).size();
    auto* track = new ZuMediaTrack(type, ownerObject);
    track->setName(QStringLiteral("Track %1").arg(count + 1));
    track->claimOwner(owner(), ownerId());
    // The project and channel ids come from this track; the media id copied along is replaced in
    // the next line, by the given one or by a fresh one for 0.
    track->setMediaIds(m_mediaIds);
    track->mediaIds().mediaID = mediaId != 0 ? mediaId : newUniqueId64();
    addChild(track);
    // Needs the track in the tree: realize() asks for the current user and the hosted state
    // through the project above it.
    track->realize();
    renumberSubTracks();
    updateLength();
    // Connected after realize(), so the changed signal of the track's first rebuild does not come
    // back through subTrackChanged().
    connect(track, &ZuMediaTrack::changed, this, &ZuMediaTrack::subTrackChanged);
    emit trackChanged(this);
    setProjectModified();
    return track;
}

// Does not ask canEdit(), unlike removeTracks(); a caller that acts for a user has to check first.
void ZuMediaTrack::removeSubTrack(ZuMediaTrack* track)
{
    removeChildIfPresent(track);
    renumberSubTracks();
    updateLength();
    setProjectModified();
    emit trackChanged(this);
}

void ZuMediaTrack::removeSelectedSubTracks()
{
    removeTracks(selectedSubTracks(kAllTypes), true);
}

void ZuMediaTrack::removeAllSelectedSubTracks()
{
    removeTracks(allSelectedSubTracks(kAllTypes), true);
}

void ZuMediaTrack::removeTracks(const QList<ZuMediaTrack*>& tracks, bool warn)
{
    if (tracks.isEmpty())
        return;
    bool removed = false;
    bool refused = false;
    // allSubTracks() lists deeper tracks before the folder that holds them, so a selected child is
    // handled while its parent still stands. In the reverse order the list would go on to a track
    // that had already left with its folder.
    for (ZuMediaTrack* track : tracks) {
        if (!track->canEdit(QString())) {
            refused = true;
            continue;
        }
        // The selection may lie several levels down, so the track is removed from its real parent,
        // which must be editable as well.
        auto* parent = qobject_cast<ZuMediaTrack*>(track->ownerNode());
        if (parent && parent->canEdit(QString())) {
            parent->removeChild(track);
            removed = true;
        }
    }
    if (removed) {
        renumberSubTracks();
        updateLength();
        setProjectModified();
        emit trackChanged(this);
    }
    if (refused && warn)
        warnNotOwner(QT_TR_NOOP("Remove Track(s)"),
                     QT_TR_NOOP("Some track(s) can not be removed because you are not the owner."));
}

ZuMediaTrack* ZuMediaTrack::findSubTrackByIndex(int index) const
{
    // renumberSubTracks() counts per type and per parent, so several tracks below this one can
    // share an index; the first in the order of allSubTracks() is returned.
    for (ZuMediaTrack* track : allSubTracks(kAllTypes))
        if (track->index() == index)
            return track;
    return nullptr;
}

void ZuMediaTrack::setOwnerFolder(bool ownerFolder)
{
    m_ownerFolder = ownerFolder;
}

bool ZuMediaTrack::isOwnerFolder() const
{
    return m_ownerFolder;
}

// Indexes run from 0 within a type, in child order: audio, MIDI, audio, MIDI become 0, 0, 1, 1.
void ZuMediaTrack::renumberSubTracks()
{
    QList<int> types;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        if (!types.contains(track->mediaTrackType()))
            types.append(track->mediaTrackType());
    for (int type : qAsConst(types)) {
        int index = 0;
        for (ZuMediaTrack* track : subTracks(kAllTypes))
            if (track->mediaTrackType() == type)
                track->setIndex(index++);
    }
}

// Clips

QList<ZuMediaClip*> ZuMediaTrack::clips() const
{
    return childrenOfType<ZuMediaClip>(this);
}

QList<ZuMediaClip*> ZuMediaTrack::allClips() const
{
    QList<ZuMediaClip*> list;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        list += track->allClips();
    list += clips();
    return list;
}

QList<ZuMediaClip*> ZuMediaTrack::selectedClips() const
{
    QList<ZuMediaClip*> list = clips();
    list.erase(std::remove_if(list.begin(), list.end(), [](ZuMediaClip* c) { return !c->selected(); }),
               list.end());
    return list;
}

QList<ZuMediaClip*> ZuMediaTrack::allSelectedClips() const
{
    QList<ZuMediaClip*> list = allClips();
    list.erase(std::remove_if(list.begin(), list.end(), [](ZuMediaClip* c) { return !c->selected(); }),
               list.end());
    return list;
}

void ZuMediaTrack::addClip(ZuMediaClip* clip)
{
    if (!clip)
        return;
    clip->claimOwner(owner(), ownerId());
    clip->setColor(m_color);
    addChild(clip);
    // Unique, so a clip already connected by afterLoad() or an earlier addClip() does not cause
    // two rebuilds per change.
    connect(clip, &ZuMediaClip::clipParamtersChanged, this, &ZuMediaTrack::clipParametersChanged,
            Qt::UniqueConnection);
    clip->makeMediaFileRelative();
    rebuildPlayList();
    setProjectModified();
    emit trackChanged(this);
}

ZuMediaClip* ZuMediaTrack::createClip(int mediaType)
{
    auto* clip = new ZuMediaClip(mediaType);
    addClip(clip);
    return clip;
}

void ZuMediaTrack::removeClip(ZuMediaClip* clip)
{
    if (!clip)
        return;
    removeChild(clip);
    rebuildPlayList();
    setProjectModified();
    emit trackChanged(this);
}

void ZuMediaTrack::bringToFront(ZuMediaClip* clip)
{
    if (!clip)
        return;
    // std::max() returns its first argument when the second is not a number, so a clip with such a
    // z starts from the floor and still gets a usable one. The clip's own z counts too: among z 1,
    // 3 and 2 the clip gets 4, and a second call gives it 5.
    double highest = std::max(kLowestZ, clip->z());
    for (ZuMediaClip* other : clips())
        highest = std::max(highest, other->z());
    clip->setZ(highest + 1);
    rebuildPlayList();
    setProjectModified();
    emit trackChanged(this);
}

// Clips of other tracks and null entries are skipped. When none is left the method returns false
// without a rebuild or a signal, so the project is not marked as modified.
bool ZuMediaTrack::removeClipList(const QList<ZuMediaClip*>& clips)
{
    QList<ZuNode*> own;
    own.reserve(clips.size());
    for (ZuMediaClip* clip : clips) {
        if (clip && clip->ownerNode() == this)
            own.append(clip);
    }
    if (own.isEmpty())
        return false;
    removeChildNodes(own);
    rebuildPlayList();
    setProjectModified();
    emit trackChanged(this);
    return true;
}

bool ZuMediaTrack::removeClips(bool warn)
{
    bool removed = false;
    bool refused = false;
    // Each track's clips go at once: one rebuild per track, not per clip.
    QList<ZuMediaTrack*> tracks;
    QHash<ZuMediaTrack*, QList<ZuMediaClip*>> clipsOf;
    for (ZuMediaClip* clip : allSelectedClips()) {
        auto* track = qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(clip));
        // The right to edit is asked of the track that holds the clip, not of the track the call
        // was made on.
        if (track && track->canEdit(QString())) {
            QList<ZuMediaClip*>& list = clipsOf[track];
            // The first clip of a track also enters the track in the list, which keeps the order
            // of the clips; a QHash has no order to rely on.
            if (list.isEmpty())
                tracks.append(track);
            list.append(clip);
        } else {
            refused = true;
        }
    }
    for (ZuMediaTrack* track : qAsConst(tracks)) {
        if (track->removeClipList(clipsOf.value(track)))
            removed = true;
    }
    // removeClipList() has signalled on the tracks that lost clips. This track signals once more
    // for listeners that watch it and not its sub-tracks.
    if (removed) {
        rebuildPlayList();
        setProjectModified();
        emit trackChanged(this);
    }
    if (refused && warn)
        warnNotOwner(QT_TR_NOOP("Remove clip(s)"),
                     QT_TR_NOOP("Some clip(s) can not be removed because you are not the owner."));
    return removed;
}

void ZuMediaTrack::removeClipsOfType(int mediaType)
{
    QList<ZuMediaClip*> leaving;
    // A media type of 0 takes the clips of every type.
    for (ZuMediaClip* clip : clips()) {
        if (mediaType == 0 || clip->mediaType() == mediaType)
            leaving.append(clip);
    }
    removeClipList(leaving);
}

bool ZuMediaTrack::containsClip(ZuMediaClip* clip) const
{
    return clips().contains(clip);
}

bool ZuMediaTrack::containsClipDeep(ZuMediaClip* clip) const
{
    return allClips().contains(clip);
}

ZuMediaClip* ZuMediaTrack::findClipByMediaIds(const ZuMediaId& ids) const
{
    for (ZuMediaClip* clip : clips())
        if (clip->mediaIds() == ids)
            return clip;
    return nullptr;
}

// Media files

QStringList ZuMediaTrack::allMediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        files += track->allMediaFiles();
    for (ZuMediaClip* clip : clips())
        files += clip->mediaFiles();
    return files;
}

QStringList ZuMediaTrack::mediaFilesOfOwner(const QString& ownerName) const
{
    QStringList files;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        files += track->mediaFilesOfOwner(ownerName);
    // Visibility decides about this track's clips alone, as the sub-tracks have been asked
    // already. A hidden track gives its files to its named owner; an empty name does not match,
    // even on a track without an owner.
    if (m_visible || (!ownerName.isEmpty() && ownerName == owner()))
        for (ZuMediaClip* clip : clips())
            files += clip->mediaFiles();
    return files;
}

QStringList ZuMediaTrack::existingMediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        files += track->existingMediaFiles();
    for (ZuMediaClip* clip : clips())
        files += clip->existingMediaFiles();
    return files;
}

QStringList ZuMediaTrack::missingMediaFiles() const
{
    QStringList files;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        files += track->missingMediaFiles();
    for (ZuMediaClip* clip : clips())
        files += clip->missingMediaFiles();
    return files;
}

// Length, ownership, project

double ZuMediaTrack::length() const
{
    return m_length;
}

// Takes the latest end among sub-tracks and clips; the sub-tracks answer with the length they
// stored, so a change has to start at the track where it happened and climb.
void ZuMediaTrack::updateLength()
{
    double length = 0.0;
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        length = std::max(length, track->length());
    for (ZuMediaClip* clip : clips())
        length = std::max(length, clip->endTime());
    const double previous = m_length;
    // Stored before the parent is told, because the parent reads it back through length(). An
    // unchanged length ends the climb: a clip that shrinks from 8 to 6 next to one ending at 10
    // changes nothing above. The track without a parent track hands its length to the transport as
    // the song's end.
    m_length = length;
    if (length == previous)
        return;
    if (auto* parent = qobject_cast<ZuMediaTrack*>(ownerNode()))
        parent->updateLength();
    else if (ZuTransport* transport = ZuTransport::instance())
        transport->setProjectEndTime(length);
}

// A track without an owner can be edited by anyone. An empty user name stands for the project's
// current user; outside a project it stays empty, and an owned track refuses it.
bool ZuMediaTrack::canEdit(const QString& userName) const
{
    if (owner().isEmpty())
        return true;
    QString user = userName;
    if (user.isEmpty())
        if (ZuMediaProject* project = mediaProject(this))
            user = project->currentUserName();
    return owner() == user;
}

void ZuMediaTrack::claimOwner(const QString& ownerName, quint64 ownerId)
{
    // A name or an id alone is enough to keep the present owner. Otherwise the clips of the whole
    // subtree are offered the new owner, while sub-tracks keep their own owner fields.
    if (!owner().isEmpty() || this->ownerId() != 0)
        return;
    setOwner(ownerName);
    setOwnerId(ownerId);
    for (ZuMediaClip* clip : allClips())
        clip->claimOwner(ownerName, ownerId);
    setProjectModified();
}

void ZuMediaTrack::notifyChanged()
{
    emit trackChanged(this);
}

ZuMediaId& ZuMediaTrack::mediaIds()
{
    return m_mediaIds;
}

void ZuMediaTrack::setMediaIds(const ZuMediaId& ids)
{
    m_mediaIds = ids;
}

void ZuMediaTrack::setProjectModified()
{
    if (ZuMediaProject* project = mediaProject(this))
        project->setModified(true);
}

ZuMediaProject* ZuMediaTrack::mediaProject(const ZuNode* node)
{
    // Null for a node outside a project; callers here test for it, so a detached track can be
    // edited without marking anything as modified.
    return node ? qobject_cast<ZuMediaProject*>(node->findAncestor("ZuMediaProject")) : nullptr;
}

// Node

void ZuMediaTrack::setSelected(bool selected)
{
    ZuNode::setSelected(selected);
    // The channel mirrors the selection of an audio or MIDI track. trackChanged follows in either
    // case, also when the value was the same.
    if (m_type == kAudio) {
        if (ZuAudioTrackChannel* channel = audioTrackChannel())
            channel->setSelected(selected);
    } else if (m_type == kMidi) {
        if (ZuMidiTrackChannel* channel = midiTrackChannel())
            channel->setSelected(selected);
    }
    emit trackChanged(this);
}

// readProperties() reads back the same attribute names, so a name has to change in both places,
// and a changed one no longer finds the value in saved projects.
bool ZuMediaTrack::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuNode::writeProperties(element, properties);
    writeIntAttribute(properties, QLatin1String(ZuMediaProjectFormat::kTrackTypeAttribute), m_type);
    writeInt64Attribute(properties, QStringLiteral("mediaIDprojectID"), m_mediaIds.projectID);
    writeInt64Attribute(properties, QStringLiteral("mediaIDchannelID"), m_mediaIds.channelID);
    writeInt64Attribute(properties, QStringLiteral("mediaIDmediaID"), m_mediaIds.mediaID);
    writeIntAttribute(properties, QStringLiteral("red"), m_color.red());
    writeIntAttribute(properties, QStringLiteral("green"), m_color.green());
    writeIntAttribute(properties, QStringLiteral("blue"), m_color.blue());
    properties.setAttribute(QStringLiteral("ownerFolder"), flagText(m_ownerFolder));
    properties.setAttribute(QStringLiteral("visible"), flagText(m_visible));
    properties.setAttribute(QStringLiteral("excluded"), flagText(m_excluded));
    return true;
}

bool ZuMediaTrack::readProperties(const QDomElement& element, const QDomElement& properties)
{
    ZuNode::readProperties(element, properties);
    m_type = readIntAttribute(properties, QLatin1String(ZuMediaProjectFormat::kTrackTypeAttribute), 0);
    m_mediaIds.projectID = readInt64Attribute(properties, QStringLiteral("mediaIDprojectID"), 0);
    m_mediaIds.channelID = readInt64Attribute(properties, QStringLiteral("mediaIDchannelID"), 0);
    m_mediaIds.mediaID = readInt64Attribute(properties, QStringLiteral("mediaIDmediaID"), 0);
    m_color.setRed(colorComponent(readIntAttribute(properties, QStringLiteral("red"), kDefaultRed)));
    m_color.setGreen(colorComponent(readIntAttribute(properties, QStringLiteral("green"), kDefaultGreen)));
    m_color.setBlue(colorComponent(readIntAttribute(properties, QStringLiteral("blue"), kDefaultBlue)));
    m_ownerFolder = readFlag(properties, QStringLiteral("ownerFolder"));
    // A missing attribute keeps the visibility the track already has, whereas a missing
    // ownerFolder or excluded reads as false.
    if (properties.hasAttribute(QStringLiteral("visible")))
        m_visible = readFlag(properties, QStringLiteral("visible"));
    m_excluded = readFlag(properties, QStringLiteral("excluded"));
    return true;
}

void ZuMediaTrack::afterLoad()
{
    ZuNode::afterLoad();
    // Makes for loaded children the links that addClip() and createSubTrack() make for new ones.
    // Without them a moved clip would not rebuild the play list, and a change in a sub-track would
    // not reach this one.
    for (ZuMediaClip* clip : clips()) {
        connect(clip, &ZuMediaClip::clipParamtersChanged, this, &ZuMediaTrack::clipParametersChanged,
                Qt::UniqueConnection);
        clip->makeMediaFileRelative();
    }
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        connect(track, &ZuMediaTrack::changed, this, &ZuMediaTrack::subTrackChanged, Qt::UniqueConnection);
}

void ZuMediaTrack::childAboutToBeRemoved(ZuNode* node)
{
    // Removing a track empties it first, so this runs for its channel too.
    if (auto* channel = qobject_cast<ZuAudioTrackChannel*>(node))
        channel->detach();
    // A clip that leaves is no layer any more, rebuilt or not: noted here,
    // dropped when the layers are read next, so removing many clips stays
    // one pass over the layers.
    if (auto* clip = qobject_cast<ZuMediaClip*>(node)) {
        if (!m_layers.empty())
            m_departedLayers.insert(clip);
    }
    ZuNode::childAboutToBeRemoved(node);
}

const std::vector<ZuMediaTrack::Layer>& ZuMediaTrack::layers() const
{
    // Works on cached members although the method is const, so it belongs to the thread that edits
    // the track. A departed clip may be gone by now; its pointer is compared and not followed.
    if (!m_departedLayers.isEmpty()) {
        m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(),
                                      [this](const Layer& layer) { return m_departedLayers.contains(layer.clip); }),
                       m_layers.end());
        m_departedLayers.clear();
    }
    return m_layers;
}

void ZuMediaTrack::clipParametersChanged(ZuMediaClip*)
{
    rebuildPlayList();
}

void ZuMediaTrack::subTrackChanged()
{
    // Passes a change upwards: the emitted signal runs the same slot in the parent track, up to
    // the top one.
    setProjectModified();
    emit changed();
}

void ZuMediaTrack::warnNotOwner(const char* title, const char* text) const
{
    // Callers mark the texts with QT_TR_NOOP and the lookup happens here, so the context name must
    // stay the one under which the texts were extracted.
    showWarningMessage(nullptr, QCoreApplication::translate("ZuMediaTrack", title),
                       QCoreApplication::translate("ZuMediaTrack", text), QMessageBox::Ok);
}

// Play list

void ZuMediaTrack::releasePiece(ZuPlayPiece* piece)
{
    if (piece)
        piece->releasePiece();
}

QList<ZuPlayPiece*> ZuMediaTrack::playList()
{
    // The copy holds plain pointers without a retain, so the next rebuild can release the pieces
    // it names. playClipAt() gives a piece that the caller holds.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playList;
}

QList<ZuMediaClip*> ZuMediaTrack::layerList() const
{
    QList<ZuMediaClip*> clips;
    // layers() has to run before the loop, which reads m_layers directly: the call is what drops
    // clips that have left.
    clips.reserve(int(layers().size()));
    for (const Layer& layer : m_layers)
        clips.append(layer.clip);
    return clips;
}

void ZuMediaTrack::insertLayer(const Layer& layer)
{
    if (m_layers.empty()) {
        m_layers.push_back(layer);
        return;
    }
    int index = -1;
    // index is the last layer that starts at or before the new one, found the layer that answers
    // there. If found starts earlier, the new layer goes behind index. If both start together, it
    // goes before index when its z is at least as high, else behind. Without a layer that early it
    // goes to the front.
    const int found = layerIndexAt(layer.time, &index);
    const auto at = [this](int position) { return m_layers.begin() + position; };
    if (found < 0 || index < 0)
        m_layers.insert(m_layers.begin(), layer);
    else if (m_layers[size_t(found)].time > layer.time)
        m_layers.insert(at(index), layer);
    else if (m_layers[size_t(found)].time < layer.time)
        m_layers.insert(at(index + 1), layer);
    else
        m_layers.insert(at(layer.z >= m_layers[size_t(found)].z ? index : index + 1), layer);
}

void ZuMediaTrack::rebuildPlayList()
{
    const ZuMediaProject* project = mediaProject(this);
    // A hosted project builds no play lists here. The flag stops a second run from inside the
    // first, as the clips and files touched below may call back.
    if ((project && project->isHosted()) || m_rebuilding)
        return;
    m_rebuilding = true;

    // The layers are the clips' values, taken once; no copy of a clip is
    // made, and a piece is a plain record (no node, no signals).
    m_layers.clear();
    m_departedLayers.clear();
    // The files the last rebuild held that no clip plays now retire.
    QHash<ZuMediaFile*, ZuPlayPiece::FileHoldPtr> before;
    // The old holds move to before and m_playFiles starts empty; playFile() takes back the ones
    // still in use, and what remains in before has no clip left.
    before.swap(m_playFiles);
    std::vector<Layer> taken;
    const QList<ZuMediaClip*> clips = this->clips();
    taken.reserve(size_t(clips.size()));
    for (ZuMediaClip* clip : clips) {
        ZuPlayPiece::FileHoldPtr file;
        {
            // A rebuild neither re-reads MIDI files nor lets the clip signal
            // back into the track; the pieces carry the events already held.
            const QSignalBlocker blocker(clip);
            if (clip->mediaType() == ZuMediaFile::kAudio)
                file = playFile(clip, before);
            if (clip->mediaType() != ZuMediaFile::kMidi)
                clip->refreshMedia();
        }
        taken.push_back(Layer{clip, file, clip->time(), clip->duration(), clip->offset(), clip->z()});
        // As a copy of old did: the clip itself is validated afterwards.
        clip->validate();
    }
    m_layers = insertionOrder(taken);
    // insertionOrder() answers empty for a start that is not a number, which shows as a differing
    // size. A track without clips has two equal sizes of 0 and skips this.
    if (m_layers.size() != taken.size()) {
        // A start that is not a number has no place in a sort.
        m_layers.clear();
        for (const Layer& layer : taken)
            insertLayer(layer);
    }
    // The new list is cut outside the lock and swapped in under it.
    QList<ZuPlayPiece*> pieces;
    // The MIDI events a clip's pieces share, taken once per clip, however
    // often other clips split it.
    // A clip without MIDI keeps an empty pointer.
    std::vector<std::optional<std::shared_ptr<const std::vector<ZuMidiEvent>>>> eventsOf(m_layers.size());
    // A clip at 10 with offset 2 that is covered until 13 gets a piece starting at 13 with offset
    // 2 + (13 - 10) = 5, so the sound stays in its place on the timeline. A clip split by another
    // one gives two pieces that share one set of events.
    for (const PlaySpan& span : playSpans(m_layers)) {
        const Layer& layer = m_layers[size_t(span.layer)];
        ZuMediaClip* clip = layer.clip;
        std::optional<std::shared_ptr<const std::vector<ZuMidiEvent>>>& taken = eventsOf[size_t(span.layer)];
        if (!taken) {
            taken.emplace();
            const QList<ZuMidiEvent*> held = clip->midiEvents();
            if (!held.isEmpty()) {
                auto copies = std::make_shared<std::vector<ZuMidiEvent>>();
                copies->reserve(size_t(held.size()));
                for (const ZuMidiEvent* event : held)
                    copies->push_back(*event);
                *taken = std::move(copies);
            }
        }
        const std::shared_ptr<const std::vector<ZuMidiEvent>>& events = *taken;
        // Trimmed where another clip covers it, the start moved into the
        // media by as much as the piece starts later.
        pieces.append(new ZuPlayPiece(*clip, layer.file, span.start, spanDuration(span.start, span.end),
                                      layer.offset + (span.start - layer.time), events));
    }
    {
        // Player threads wait for the swap alone. Afterwards pieces holds the old list, whose own
        // references are dropped below; a piece that a player retained lives on until the player
        // releases it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playList.swap(pieces);
    }
    for (ZuPlayPiece* piece : qAsConst(pieces))
        releasePiece(piece);
    // Comes after the old pieces were released, so files that no player reads are already without
    // pieces and leave at once in releaseRetiredFiles().
    for (auto file = before.begin(); file != before.end(); ++file)
        m_retiredFiles.insert(file.key(), file.value());
    releaseRetiredFiles();

    // Cleared before the signals, so a slot that edits a clip can start a rebuild of its own. The
    // length is updated before changed, which lets a slot of that signal read the current one.
    m_rebuilding = false;
    emit trackListChanged(this);
    updateLength();
    emit changed();
}

ZuPlayPiece::FileHoldPtr ZuMediaTrack::playFile(ZuMediaClip* clip,
                                               QHash<ZuMediaFile*, ZuPlayPiece::FileHoldPtr>& before)
{
    // Opened here, on the thread that owns the media pool: the players only
    // read the clip's own object, which the track holds while pieces may.
    ZuMediaFile* file = clip->mediaFileObject();
    if (!file)
        return {};
    // A file is looked for among those of this rebuild, then those of the last one, then the
    // retired ones, and is retained only when it is in none of them. So two clips with the same
    // file object share one hold, and a file that comes back in use loses its retired state.
    const auto held = m_playFiles.constFind(file);
    if (held != m_playFiles.cend())
        return held.value();
    ZuPlayPiece::FileHoldPtr hold = before.take(file);
    if (!hold)
        hold = m_retiredFiles.take(file);
    if (!hold) {
        file->retain();
        hold = std::make_shared<ZuPlayPiece::FileHold>(file);
    }
    m_playFiles.insert(file, hold);
    return hold;
}

void ZuMediaTrack::releaseRetiredFiles()
{
    for (auto file = m_retiredFiles.begin(); file != m_retiredFiles.end();) {
        // Acquire: the reads of the pieces that are gone are done.
        if (file.value()->pieces.load(std::memory_order_acquire) == 0) {
            file.value()->file->release();
            file = m_retiredFiles.erase(file);
        } else {
            ++file;
        }
    }
    // A player still holds a piece of one of them for a block or two.
    if (!m_retiredFiles.isEmpty() && !m_retiredCheckPending) {
        // One check waits at a time. The flag is cleared before the call, so the call can start
        // the next one while files remain. The track is the timer's context, so a pending check
        // ends with the track.
        m_retiredCheckPending = true;
        QTimer::singleShot(kRetiredFilesCheckMs, this, [this] {
            m_retiredCheckPending = false;
            releaseRetiredFiles();
        });
    }
}

QList<ZuMediaTrack::PlaySpan> ZuMediaTrack::playSpans(const std::vector<Layer>& layers)
{
    // The top layer covers: the higher z, and among equal z the later one of
    // the list.
    using Rank = std::pair<double, int>;
    // The same layers are sorted once by start and once by end, and bounds holds the distinct
    // times of both. A from 0 to 10 with z 0 and B from 4 to 6 with z 1 give bounds 0, 4, 6, 10
    // and the spans A 0 to 4, B 4 to 6, A 6 to 10.
    std::vector<int> byStart;
    std::vector<int> byEnd;
    std::vector<double> bounds;
    for (int i = 0; i < int(layers.size()); ++i) {
        const Layer& layer = layers[size_t(i)];
        // A layer without length covers no instant; one that is not a number
        // cannot be placed.
        if (!(layer.endTime() > layer.time) || std::isnan(layer.z))
            continue;
        byStart.push_back(i);
        byEnd.push_back(i);
        bounds.push_back(layer.time);
        bounds.push_back(layer.endTime());
    }
    const auto of = [&layers](int i) -> const Layer& { return layers[size_t(i)]; };
    std::sort(byStart.begin(), byStart.end(), [&of](int a, int b) { return of(a).time < of(b).time; });
    std::sort(byEnd.begin(), byEnd.end(), [&of](int a, int b) { return of(a).endTime() < of(b).endTime(); });
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // One sweep over the bounds: between two of them the covering layers
    // stay the same.
    QList<PlaySpan> spans;
    // Ordered by z and then by list position, so the last entry is the layer on top. The position
    // also keeps two layers of equal z apart, which the set would otherwise take for one.
    std::set<Rank> covering;
    size_t nextStart = 0;
    size_t nextEnd = 0;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
        const double at = bounds[b];
        for (; nextStart < byStart.size() && of(byStart[nextStart]).time <= at; ++nextStart)
            covering.insert(Rank(of(byStart[nextStart]).z, byStart[nextStart]));
        // A layer ending at this bound leaves before the top is read, because its end is
        // exclusive. It is in the set by then, since it started at an earlier bound.
        for (; nextEnd < byEnd.size() && of(byEnd[nextEnd]).endTime() <= at; ++nextEnd)
            covering.erase(Rank(of(byEnd[nextEnd]).z, byEnd[nextEnd]));
        // A gap between clips gives no span, so the play list can have holes, which playClipAt()
        // handles.
        if (covering.empty())
            continue;
        const int top = covering.rbegin()->second;
        // A bound of a layer underneath does not split the piece on top: if C with a lower z runs
        // from 2 to 3 below A from 0 to 10, A still gets one span from 0 to 10.
        if (!spans.isEmpty() && spans.last().layer == top && spans.last().end == at)
            spans.last().end = bounds[b + 1];
        else
            spans.append(PlaySpan{top, at, bounds[b + 1]});
    }
    return spans;
}

double ZuMediaTrack::spanDuration(double start, double end)
{
    // The piece must end where the next may begin, never past it.
    double duration = end - start;
    // The difference and the sum each round, so start + (end - start) can land just above end.
    // nextafter() goes down by the smallest step a double has, which costs the piece no audible
    // length.
    while (duration > 0 && start + duration > end)
        duration = std::nextafter(duration, 0.0);
    return duration;
}

ZuPlayPiece* ZuMediaTrack::playClipAt(double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read only: the list is never detached here.
    const QList<ZuPlayPiece*>& list = m_playList;
    if (list.isEmpty())
        return nullptr;
    // The pieces follow each other: the last one starting at or before the
    // time, the next one when the time lies in a gap after it, the first
    // when it lies before all.
    const auto after = std::upper_bound(list.cbegin(), list.cend(), seconds,
                                        [](double at, const ZuPlayPiece* piece) { return at < piece->time(); });
    // With pieces from 2 to 4 and from 6 to 8, time 1 gives the first, 3 and 4 the first, 5 the
    // second and 9 the second. A piece returned therefore need not cover the time; the caller has
    // to compare.
    ZuPlayPiece* result = list.constFirst();
    if (after != list.cbegin()) {
        result = *(after - 1);
        if (after != list.cend() && seconds > result->endTime())
            result = *after;
    }
    // Retained while the lock is held. After the lock a rebuild could swap the list and release
    // the piece before the caller has it. The caller gives it back with releasePiece().
    result->retainPiece();
    return result;
}

int ZuMediaTrack::layerIndexAt(double seconds, int* index) const
{
    int counter = -1;
    int result = -1;
    const std::vector<Layer>& all = layers();
    for (int i = 0; i < int(all.size()); ++i) {
        const Layer& layer = all[size_t(i)];
        // Relies on the layers being ordered by start, as insertionOrder() and insertLayer() leave
        // them.
        if (layer.time > seconds)
            break;
        ++counter;
        // The first layer is the answer until a covering one with at least its z replaces it. With
        // layers from 0 to 2 and from 3 to 5 of equal z, time 4 gives result 1 and index 1, but
        // 2.5 gives result 0 although that layer has ended.
        if (result < 0)
            result = i;
        if (seconds < layer.time + layer.duration && layer.z >= m_layers[size_t(result)].z)
            result = i;
    }
    if (index)
        *index = counter;
    return result;
}

ZuMediaClip* ZuMediaTrack::findLayerAt(double seconds, int* index) const
{
    const int found = layerIndexAt(seconds, index);
    return found < 0 ? nullptr : m_layers[size_t(found)].clip;
}

// Finds the layer that takes over from current after the given time; the list must be ordered by
// start, since the loop stops early. With current from 0 to 10 at z 0, a layer from 4 to 6 at z 1
// is the answer for time 2. At z 0 it would stay hidden, and a layer starting at 12 would be the
// answer.
ZuMediaClip* ZuMediaTrack::nextLayerAfter(const QList<ZuMediaClip*>& layers, ZuMediaClip* current,
                                          double seconds) const
{
    if (!current)
        return nullptr;
    ZuMediaClip* result = nullptr;
    for (ZuMediaClip* layer : layers) {
        if (layer == current) {
            // What was found before current in the list counts only if it lasts longer than
            // current.
            if (result && result->endTime() <= current->endTime())
                result = nullptr;
            continue;
        }
        // A layer already running at the given time can follow only by outlasting current; of
        // several, the last in the list is kept.
        if (layer->time() < seconds) {
            if (layer->endTime() > current->endTime())
                result = layer;
            continue;
        }
        if (layer->endTime() <= seconds)
            continue;
        // From here on the layers start after current has ended, so the first one follows unless
        // something was found earlier.
        if (layer->time() >= current->endTime()) {
            if (!result)
                result = layer;
            break;
        }
        // Lies wholly beneath current and is not heard before current ends.
        if (layer->z() <= current->z() && layer->endTime() <= current->endTime())
            continue;
        if (!result) {
            result = layer;
            continue;
        }
        // The candidate starts earlier than this layer and those after it, so it is the next one.
        // At equal starts the higher z wins, and the later layer among equal z.
        if (result->time() < layer->time())
            break;
        if (layer->z() >= result->z())
            result = layer;
    }
    return result;
}

void ZuMediaTrack::resolveOverlaps(QList<ZuMediaClip*>& list)
{
    // The list changes inside the loop, so the walk uses a copy and skips clips that have been
    // taken out, which may be gone.
    const QList<ZuMediaClip*> snapshot = list;
    for (ZuMediaClip* clip : snapshot) {
        if (!list.contains(clip))
            continue;
        ZuMediaClip* cover = nullptr;
        for (ZuMediaClip* other : QList<ZuMediaClip*>(list)) {
            if (other != clip && other->overlaps(clip) && other->z() >= clip->z()) {
                cover = other;
                break;
            }
        }
        if (!cover)
            continue;
        // Wholly covered: the clip leaves the list, and the reference the list held is released
        // with it.
        if (cover->time() <= clip->time() && cover->endTime() >= clip->endTime()) {
            list.removeAll(clip);
            clip->release();
        } else if (cover->endTime() < clip->endTime()) {
            // The part of the clip up to the cover's end. A clip from 4 to 10 with offset 0 under
            // a cover from 2 to 6 has moved = 2 and becomes 6 to 10 with duration 4 and offset 2.
            const double moved = cover->endTime() - clip->time();
            if (cover->time() < clip->time()) {
                clip->setTime(cover->endTime());
                clip->setDuration(clip->duration() - moved);
                clip->setOffset(clip->offset() + moved);
            } else {
                // The cover lies inside, so the clip splits: 0 to 10 under a cover from 4 to 6
                // keeps 0 to 4, and the tail gets 6 to 10 with offset 6. The tail is cut first
                // because it needs the duration that setEndTime() shortens.
                ZuMediaClip* tail = clip->clone();
                tail->setTime(cover->endTime());
                tail->setDuration(clip->duration() - moved);
                tail->setOffset(clip->offset() + moved);
                const int at = list.indexOf(cover);
                list.insert(at < 0 ? 0 : at + 1, tail);
                clip->setEndTime(cover->time());
            }
        } else {
            clip->setEndTime(cover->time());
        }
    }
}

// Engine and views

bool ZuMediaTrack::isShown() const
{
    // A hidden track stays shown to its owner, and to everyone when it has none.
    return canEdit(QString()) || m_visible;
}

// Brings the track, its sub-tracks and its channel into playing state and can be called again, as
// it creates only what is missing. A track that is not shown returns false, without a channel made
// or a play list built here.
bool ZuMediaTrack::realize()
{
    if (!isShown())
        return false;
    const ZuMediaClip::MediaCheckScope checks;
    for (ZuMediaClip* clip : clips())
        clip->reloadMedia();
    for (ZuMediaTrack* track : subTracks(kAllTypes))
        track->realize();
    ZuNode* channelNode = nullptr;
    if (m_type == kAudio) {
        // The channel is a child node of the track, so one that is already there is kept with its
        // state.
        ZuAudioTrackChannel* channel = audioTrackChannel();
        if (!channel) {
            channel = new ZuAudioTrackChannel(this);
            addChild(channel);
        }
        if (!channel->trackPlayer()) {
            auto* player = new ZuAudioTrackPlayer(this);
            player->setName(nodeName());
            channel->setTrackPlayer(player);
        }
        // The mixer lists a channel once however often it is realised.
        channel->attach();
        channelNode = channel;
    } else if (m_type == kMidi) {
        ZuMidiTrackChannel* channel = midiTrackChannel();
        if (!channel) {
            channel = new ZuMidiTrackChannel();
            addChild(channel);
        }
        if (!channel->trackPlayer()) {
            auto* player = new ZuMidiTrackPlayer(this);
            player->setName(nodeName());
            channel->setTrackPlayer(player);
        }
        channel->resolveSources();
        channelNode = channel;
    } else if (m_type == kInstrument) {
        ZuInstrumentTrackChannel* channel = instrumentTrackChannel();
        if (!channel) {
            channel = new ZuInstrumentTrackChannel();
            addChild(channel);
        }
        channel->resolveSources();
        channelNode = channel;
    }
    // Folder and video tracks have no channel and leave this null.
    if (channelNode) {
        channelNode->setName(nodeName());
        channelNode->setIndex(index());
    }
    rebuildPlayList();
    renumberSubTracks();
    return true;
}

ZuAudioTrackChannel* ZuMediaTrack::audioTrackChannel() const
{
    return firstChildOfType<ZuAudioTrackChannel>(this);
}

ZuMidiTrackChannel* ZuMediaTrack::midiTrackChannel() const
{
    return firstChildOfType<ZuMidiTrackChannel>(this);
}

ZuInstrumentTrackChannel* ZuMediaTrack::instrumentTrackChannel() const
{
    return firstChildOfType<ZuInstrumentTrackChannel>(this);
}

// Takes the audio channels of the subtree out of the mixer but leaves them in the tree; realize()
// attaches them again.
void ZuMediaTrack::detachChannels()
{
    for (ZuMediaTrack* track : allSubTracks(kAllTypes))
        if (ZuAudioTrackChannel* channel = track->audioTrackChannel())
            channel->detach();
    if (ZuAudioTrackChannel* channel = audioTrackChannel())
        channel->detach();
}

// Null when the track is not shown, has no channel yet because realize() has not run, or has no
// factory set; instrument and video tracks get no view here.
QWidget* ZuMediaTrack::createChannelView(QWidget* parent)
{
    if (!isShown())
        return nullptr;
    const ViewFactories& factories = viewFactories();
    if (m_type == kAudio) {
        ZuAudioTrackChannel* channel = audioTrackChannel();
        return channel && factories.audioTrackChannelView ? factories.audioTrackChannelView(channel, parent)
                                                          : nullptr;
    }
    if (m_type == kMidi) {
        ZuMidiTrackChannel* channel = midiTrackChannel();
        return channel && factories.midiTrackChannelView ? factories.midiTrackChannelView(channel, parent)
                                                         : nullptr;
    }
    if (m_type == kFolder && factories.folderListView) {
        QWidget* view = factories.folderListView(this, parent);
        if (view)
            view->show();
        return view;
    }
    return nullptr;
}

ZuMediaTrackView* ZuMediaTrack::createTrackView(ZuObject* owner, QWidget* parent, ZuTimelineView* timeline)
{
    const ViewFactories& factories = viewFactories();
    if (!isShown() || !factories.trackView)
        return nullptr;
    return factories.trackView(owner, parent, this, timeline);
}

ZuAudioChannelView* ZuMediaTrack::createAudioChannelView(QWidget* parent)
{
    const ViewFactories& factories = viewFactories();
    ZuAudioTrackChannel* channel = m_type == kAudio ? audioTrackChannel() : nullptr;
    if (!channel || !factories.audioChannelView)
        return nullptr;
    return factories.audioChannelView(channel, parent);
}

void ZuMediaTrack::setViewFactories(const ViewFactories& factories)
{
    viewFactories() = factories;
}

void ZuMediaTrack::paintRecording(QPaintDevice* device, double pixelsPerSecond, double height)
{
    // Written as a negated comparison, so a scale that is not a number is refused as well.
    if (m_type != kAudio || !device || !(pixelsPerSecond > 0))
        return;
    ZuAudioTrackChannel* channel = audioTrackChannel();
    if (!channel || !channel->isRecording())
        return;
    ZuAudioSys* audio = ZuAudioSys::instance();
    const double rate = audio ? audio->sampleRate() : 0.0;
    if (!(rate > 0))
        return;
    // The columns are computed under the peak lock and painted after it, so the mixer thread does
    // not wait for the drawing. At 48000 frames a second and 100 pixels a second a pixel stands
    // for 480 frames, divided by the frames of one peak entry.
    QList<QByteArray> columns;
    {
        // The mixer thread appends to the peaks while the take runs.
        std::lock_guard<std::mutex> lock(channel->peakMutex());
        const QList<QByteArray>& peaks = channel->livePeaks();
        columns = peakColumns(peaks, std::min(channel->outputChannelCount(), int(peaks.size())),
                              rate / pixelsPerSecond / kFramesPerPeak);
    }
    const int count = columns.isEmpty() ? 0 : int(columns.first().size() / 2);
    if (count < 1)
        return;
    // The pointers lead into the columns' own bytes and hold as long as the columns are not
    // changed before the drawing.
    QVector<char*> arrays;
    for (QByteArray& column : columns)
        arrays.append(column.data());
    // The take is drawn where it starts on the timeline.
    const double start = std::max(0.0, channel->recordStartSeconds()) * pixelsPerSecond;
    QPainter painter(device);
    drawPeakWaveform(&painter, kRecordingColor, 0.0f, height, arrays.data(), arrays.size(), count, start);
}

QList<QByteArray> ZuMediaTrack::peakColumns(const QList<QByteArray>& peaks, int channels, double entriesPerColumn)
{
    QList<QByteArray> columns;
    channels = std::min(channels, int(peaks.size()));
    if (channels < 1 || !(entriesPerColumn > 0))
        return columns;
    // An entry is two bytes, the upper and then the lower peak. The first channel sets the number
    // of entries; a shorter channel is skipped where it has none.
    const int entries = int(peaks.first().size() / 2);
    const double wanted = entries / entriesPerColumn;
    if (entries < 1 || wanted < 1)
        return columns;
    const int width = int(wanted);
    QVector<unsigned char> upper(channels, 0);
    QVector<unsigned char> lower(channels, 0);
    for (int c = 0; c < channels; ++c)
        columns.append(QByteArray(width * 2, '\0'));
    double counter = 0.0;
    int written = 0;
    for (int e = 0; e < entries && written < width; ++e) {
        for (int c = 0; c < channels; ++c) {
            const QByteArray& data = peaks.at(c);
            if (e * 2 + 1 >= data.size())
                continue;
            // Compared as unsigned: where char is signed, a byte of 200 would count as -56 and
            // lose against silence.
            upper[c] = std::max(upper[c], static_cast<unsigned char>(data.at(e * 2)));
            lower[c] = std::max(lower[c], static_cast<unsigned char>(data.at(e * 2 + 1)));
        }
        // The remainder is carried over, so uneven ratios do not drift. At 2.5 entries per column,
        // 10 entries fill 4 columns from 3, 2, 3 and 2 entries.
        counter += 1.0;
        if (counter < entriesPerColumn)
            continue;
        for (int c = 0; c < channels; ++c) {
            columns[c][written * 2] = char(upper[c]);
            columns[c][written * 2 + 1] = char(lower[c]);
            upper[c] = 0;
            lower[c] = 0;
        }
        counter -= entriesPerColumn;
        ++written;
    }
    // Columns that were planned but not reached are cut off; left in, their zero bytes would be
    // drawn as silence.
    for (QByteArray& column : columns)
        column.truncate(written * 2);
    return columns;
}

// Engine interface

QObject* ZuMediaTrack::playListObject()
{
    return this;
}

QString ZuMediaTrack::playListName() const
{
    return nodeName();
}

double ZuMediaTrack::playListLength() const
{
    return length();
}

// Lists the files clip by clip, without a retain, so a file object that two clips share comes
// twice.
QList<ZuMediaFile*> ZuMediaTrack::playListFiles()
{
    QList<ZuMediaFile*> files;
    for (ZuMediaClip* clip : clips()) {
        if (ZuMediaFile* file = clip->mediaFileObject())
            files.append(file);
    }
    return files;
}

void ZuMediaTrack::watchPlayList(QObject* receiver, const std::function<void()>& changed)
{
    // The receiver is the connection's context, so the callback ends with it. A rebuild signals
    // after the swap but before updateLength(), so a direct callback sees the new pieces while
    // playListLength() can still be the old value.
    connect(this, &ZuMediaTrack::trackListChanged, receiver, [changed](ZuMediaTrack*) { changed(); });
}

// The piece comes retained from playClipAt(), so the caller owes a release for it.
IZuPlayPiece* ZuMediaTrack::takePlayPiece(double seconds)
{
    return playClipAt(seconds);
}

QColor ZuMediaTrack::trackColor() const
{
    return color();
}

void ZuMediaTrack::setTrackColor(const QColor& color)
{
    setColor(color);
    for (ZuMediaClip* clip : clips())
        clip->setColor(color);
    if (ZuMediaProject* project = mediaProject(this))
        project->addUndoPoint(QStringLiteral("Color changed"));
}

bool ZuMediaTrack::canEditTrack() const
{
    return canEdit(QString());
}

void ZuMediaTrack::renameTrack(const QString& name)
{
    // Naming the channel after its track is no edit of the project.
    if (nodeName() == name)
        return;
    setName(name);
    if (ZuMediaProject* project = mediaProject(this))
        project->addUndoPoint(QStringLiteral("Track Name Changed"));
}

// The way back from the channel to the track: no undo point is set, unlike in renameTrack().
void ZuMediaTrack::takeChannelName(const QString& name)
{
    if (nodeName() != name)
        setName(name);
}

void ZuMediaTrack::selectTrack(bool selected)
{
    setSelected(selected);
}

void ZuMediaTrack::livePeaksChanged()
{
    notifyChanged();
}

void ZuMediaTrack::addRecordedTake(const QString& path, double startSeconds, double durationSeconds)
{
    // A take that began before the song's start (the driver latencies from
    // its first block) starts at 0 and skips what lies before it.
    const double skipped = startSeconds < 0.0 ? -startSeconds : 0.0;
    // A take starting at -0.02 with 5 seconds becomes a clip at 0 with duration 4.98 and offset
    // 0.02. One that ended before the song's start, or whose duration is not a number, makes no
    // clip.
    if (!(durationSeconds > skipped))
        return;
    auto* clip = new ZuMediaClip(ZuMediaFile::kAudio);
    if (ZuMediaProject* project = mediaProject(this)) {
        clip->mediaIds().projectID = project->mediaIds().projectID;
        clip->mediaIds().mediaID = newUniqueId64();
    }
    const QString name = QFileInfo(path).completeBaseName();
    clip->setName(name);
    clip->setTimes(startSeconds + skipped, durationSeconds - skipped, skipped);
    clip->setMediaFile(path);
    clip->setSelected(true);
    // Added once name, times and file are set, so the rebuild in addClip() sees the finished clip.
    addClip(clip);
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // The undo point goes to the handler's open project; without a handler or an open project the
    // clip is kept and no point is set.
    if (ZuMediaProject* current = handler ? handler->currentProject() : nullptr)
        current->addUndoPoint(QStringLiteral("Record clip %1").arg(name));
}
