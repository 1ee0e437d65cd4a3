/*
 * Models one clip on a project's timeline: the path of its media file, its place and trim, its
 * fades and its own copies of MIDI events. The path is made relative to the project folder where
 * possible, turned into an absolute path on demand and used to find or open a file object that
 * clips of the same file share by reference count. Large MIDI files are read by a worker, and the
 * waiting clips get the file and its events when the read is handed over. Once a file is attached,
 * validate() holds offset and duration within the media's length. Setters signal changes, while
 * reading from XML fills the fields silently.
 */
#include "media/zumediaclip.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zumediafile.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectformat.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"
#include "midi/zumidifileloader.h"
#include "midi/zumidifilereader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>

#include <algorithm>
#include <memory>

namespace {

const QString kClipClassName = QLatin1String(ZuMediaProjectFormat::kClipClass);
const QColor kDefaultColor(143, 161, 179);
constexpr double kDefaultIntensity = 1.0;
constexpr int kMaxClipColorComponent = 255;
const QString kMidiClipSuffix = QStringLiteral("mid");
const QChar kSeparator = QLatin1Char('/');
const QString kParentFolder = QStringLiteral("..");
const QString kParentPrefix = QStringLiteral("../");
// Copies made beside a read look this often whether it was abandoned.
constexpr int kCopyCancelCheckMask = 0xFFFF;

// A function-local static, so the factory is built on first use and does not depend on the order
// in which files initialise their globals.
ZuMediaClip::ViewFactory& viewFactory()
{
    static ZuMediaClip::ViewFactory factory;
    return factory;
}

// The folder text without trailing separators ("/" stays itself).
QString cleanFolder(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

// The root folder already ends in a separator; adding another would give "//", which no cleaned
// path starts with.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

// The part of an absolute path below the folder, matched by whole path
// components and letter case; empty when the path lies outside it.
QString pathBelow(const QString& path, const QString& folder)
{
    // With folder "/p/song", "/p/song/audio/a.wav" gives "audio/a.wav". "/p/song2/a.wav" gives
    // nothing, because the prefix compared is "/p/song/" with its separator. The folder itself
    // also gives nothing.
    const QString cleaned = QDir::cleanPath(path);
    const QString prefix = withSeparator(folder);
    if (!cleaned.startsWith(prefix))
        return QString();
    return cleaned.mid(prefix.size());
}

// Whether a relative path leaves the folder it is relative to.
bool climbsOut(const QString& relativePath)
{
    // Cleaning moves any climbing to the front: "a/../../b" becomes "../b", so looking at the
    // start is enough. A name such as "..b" does not count as climbing.
    const QString cleaned = QDir::cleanPath(relativePath);
    return cleaned == kParentFolder || cleaned.startsWith(kParentPrefix);
}

// The file objects of the clips by absolute path: clips of one file share
// one object. GUI thread.
QHash<QString, QPointer<ZuMediaFile>>& clipFiles()
{
    // The table owns nothing: a QPointer turns null when its file is destroyed, and sharedClipFile
    // drops such an entry when it next meets it.
    static QHash<QString, QPointer<ZuMediaFile>> files;
    return files;
}

// The answers of the calling thread's media check scope, by path; null
// outside one.
struct MediaChecks
{
    QHash<QString, bool> exists;
    QHash<QString, QString> absolute;
};
// One pointer per thread, so the caches need no lock. MediaCheckScope sets and clears it.
thread_local MediaChecks* t_mediaChecks = nullptr;

// Within a check scope the first answer for a path stands until the scope ends, even if the file
// appears or goes away meanwhile.
bool fileExists(const QString& path)
{
    if (!t_mediaChecks)
        return QFileInfo::exists(path);
    const auto found = t_mediaChecks->exists.constFind(path);
    if (found != t_mediaChecks->exists.cend())
        return found.value();
    const bool exists = QFileInfo::exists(path);
    t_mediaChecks->exists.insert(path, exists);
    return exists;
}

// Cached by the text as given, so two spellings of one file have separate entries that may hold
// the same absolute path.
QString absoluteFilePath(const QString& path)
{
    if (!t_mediaChecks)
        return QFileInfo(path).absoluteFilePath();
    const auto found = t_mediaChecks->absolute.constFind(path);
    if (found != t_mediaChecks->absolute.cend())
        return found.value();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    t_mediaChecks->absolute.insert(path, absolute);
    return absolute;
}

// Finds a live file object for the path and type, or null. It adds no reference: a caller that
// keeps the result must retain it. An entry of another media type is left in place and reported as
// not found.
ZuMediaFile* sharedClipFile(const QString& path, int mediaType)
{
    const auto found = clipFiles().constFind(path);
    if (found == clipFiles().cend())
        return nullptr;
    ZuMediaFile* file = found.value();
    if (!file) {
        clipFiles().remove(path);
        return nullptr;
    }
    return file->mediaType() == mediaType ? file : nullptr;
}

// Clips waiting for a MIDI file a worker reads, by absolute path. GUI thread.
QHash<QString, QList<QPointer<ZuMediaClip>>>& pendingMidiFiles()
{
    static QHash<QString, QList<QPointer<ZuMediaClip>>> pending;
    return pending;
}

// A clip reads a file's header or events and keeps no descriptor open, so
// thousands of clips cannot use up the process's files.
void closeMediaFile(ZuMediaFile* file)
{
    if (file->QFile::isOpen())
        file->close();
}

// Project files may hold any integer, while QColor's setters take components from 0 to 255.
int clipColorComponent(int value)
{
    return std::clamp(value, 0, kMaxClipColorComponent);
}

} // namespace

ZuMediaClip::ZuMediaClip(int mediaType)
    : ZuNode(kClipClassName)
    , m_color(kDefaultColor)
    , m_mediaType(mediaType)
{
}

// Gives back the clip's one reference to the shared file and deletes the event copies, which
// belong to this clip alone.
ZuMediaClip::~ZuMediaClip()
{
    releaseMediaFileObject();
    clearMidiEvents();
}

// The copy has no owner node yet, so it is given the source's project folder before setMediaFile,
// which needs a folder to settle the path. Time, offset and duration must be set before
// appendMidiEvents, which places events by them and may lengthen the copy. The file object is not
// handed over; the copy obtains its own reference through mediaFileObject().
ZuMediaClip* ZuMediaClip::clone()
{
    auto* copy = new ZuMediaClip(m_mediaType);
    copy->m_copyFolder = projectFolder();
    // Marks the folder as known even when it is empty, so projectFolder() does not fall back to
    // the current project for this copy.
    copy->m_hasCopyFolder = true;
    copy->setName(nodeName());
    copy->claimOwner(owner(), ownerId());
    copy->setMediaFile(m_mediaFile);
    copy->m_mediaType = m_mediaType;
    copy->m_time = m_time;
    copy->m_duration = m_duration;
    copy->m_offset = m_offset;
    copy->m_z = m_z;
    copy->m_intensity = m_intensity;
    copy->m_transparency = m_transparency;
    copy->m_fadeIn = m_fadeIn;
    copy->m_fadeOut = m_fadeOut;
    // Set after setMediaFile, which clears the flag and decides it anew.
    copy->m_projectRelative = m_projectRelative;
    copy->setColor(m_color);
    copy->setMediaIds(m_mediaIds);
    copy->appendMidiEvents(m_midiEvents);
    validate();
    return copy;
}

void ZuMediaClip::setMediaType(int mediaType)
{
    m_mediaType = mediaType;
}

int ZuMediaClip::mediaType() const
{
    return m_mediaType;
}

ZuMediaClipView* ZuMediaClip::createView(QWidget* parent, ZuTimelineView* timeline)
{
    const ViewFactory& factory = viewFactory();
    return factory ? factory(this, parent, this, timeline) : nullptr;
}

// Returns the attached file, or attaches one: a shared object if another clip has it open,
// otherwise a newly loaded one. Null means no file, an unusable one, or a MIDI file still being
// read by the worker. Attaching changes the clip and emits its signals, so this is more than a
// getter.
ZuMediaFile* ZuMediaClip::mediaFileObject()
{
    if (m_mediaFileObject)
        return m_mediaFileObject;
    const QString path = absoluteMediaFilePath();
    // A missing file makes no object, which the media pool would list.
    if (!fileExists(path))
        return nullptr;
    // The absolute path is the sharing key, so clips that name one file by relative and absolute
    // paths meet at the same object.
    const QString key = absoluteFilePath(path);
    ZuMediaFile* file = sharedClipFile(key, m_mediaType);
    if (file) {
        // Only a file that others already hold is retained here. A new one passes to the clip as
        // it is, and releaseMediaFileObject gives back one reference in both cases.
        file->retain();
    } else {
        // A large MIDI file is read aside; the clip takes it when it comes.
        if (m_mediaType == ZuMediaFile::kMidi && ZuMidiFileLoader::readsAside(key)) {
            waitForMidiFile(key);
            // Null while the read is running; midiFileRead attaches the file later and the clip's
            // signals tell of it.
            return m_mediaFileObject;
        }
        if (m_mediaType == ZuMediaFile::kAudio)
            file = ZuAudioFile::create(path, nullptr);
        else if (m_mediaType == ZuMediaFile::kMidi)
            file = new ZuMidiFile(path);
        if (!file)
            return nullptr;
        bool usable = file->load();
        // A MIDI file has to pass isValid() as well as load before clips may share it.
        if (usable && m_mediaType == ZuMediaFile::kMidi)
            usable = file->isValid();
        closeMediaFile(file);
        if (!usable) {
            if (auto* midi = qobject_cast<ZuMidiFile*>(file))
                ZuMidiFileLoader::reportFailure(path, midi->readError());
            // The media pool follows the object's destruction.
            delete file;
            return nullptr;
        }
        // Entered only once it has proved usable, so a failed file is not shared and the next call
        // tries it again. This also replaces an entry of another media type under the same path.
        clipFiles().insert(key, file);
    }
    attachMediaFile(file, false);
    return file;
}

// Made and filled on the reading thread; after the read's hand-over, the
// GUI thread's. Copies no clip took go with it.
struct ZuMediaClip::MidiEventCopies
{
    QList<ZuMidiEvent*> events;
    // The latest event time, from the media's start.
    double latest = 0.0;

    MidiEventCopies() = default;
    MidiEventCopies(const MidiEventCopies&) = delete;
    MidiEventCopies& operator=(const MidiEventCopies&) = delete;
    ~MidiEventCopies() { qDeleteAll(events); }

    // Stops early, leaving the copies unused, when the read is abandoned.
    void copy(ZuMidiFileReader& reader)
    {
        const QList<ZuMidiEvent*>& from = reader.events();
        events.reserve(from.size());
        for (const ZuMidiEvent* event : from) {
            // With the mask 0xFFFF the check runs at 0, 65536, 131072 and so on copied events,
            // which keeps its cost out of the other rounds.
            if ((events.size() & kCopyCancelCheckMask) == 0 && reader.isCancelled())
                return;
            events.append(new ZuMidiEvent(*event));
            latest = std::max(latest, event->time());
        }
    }
};

// Takes over one reference that the caller has already obtained. The copies, if any are left,
// become the clip's events without another copy; otherwise refreshMedia copies them from the file.
// The late flag tells that the file came from a worker after the clip was already in use.
void ZuMediaClip::attachMediaFile(ZuMediaFile* file, bool late, MidiEventCopies* copies)
{
    const double end = endTime();
    // Must be set before the events are taken, since refreshMedia works on this file and
    // validate() needs its length.
    m_mediaFileObject = file;
    if (copies && !copies->events.isEmpty() && m_mediaType == ZuMediaFile::kMidi) {
        takeMidiEvents(*copies);
    } else {
        refreshMedia();
    }
    validate();
    emit clipChanged(this);
    // Events that came after the track built its play list: it builds it
    // again, unless the clip's new end made it do so already.
    if (late && endTime() == end)
        emit clipParamtersChanged(this);
}

void ZuMediaClip::takeMidiEvents(MidiEventCopies& copies)
{
    // The swaps leave the copies' list empty, so its destructor deletes nothing the clip now owns.
    // The old events are deleted after the lock is released, to hold it only briefly.
    QList<ZuMidiEvent*> old;
    {
        QMutexLocker locker(&m_mutex);
        old.swap(m_midiEvents);
        m_midiEvents.swap(copies.events);
    }
    qDeleteAll(old);
    // As appendMidiEvents leaves it: no earlier than the latest event.
    const double latest = m_time - m_offset + copies.latest;
    if (latest > endTime())
        setEndTime(latest);
}

void ZuMediaClip::waitForMidiFile(const QString& key)
{
    QHash<QString, QList<QPointer<ZuMediaClip>>>& pending = pendingMidiFiles();
    // Must be asked before the operator[] below, which creates the entry. An existing entry means
    // a read is under way, and this clip just joins its list.
    const bool reading = pending.contains(key);
    QList<QPointer<ZuMediaClip>>& waiting = pending[key];
    if (!waiting.contains(this))
        waiting.append(this);
    if (reading)
        return;
    // The first clip's copies are made beside the read: 500,000 events
    // copied on the GUI thread held it for a large part of a second.
    auto copies = std::make_shared<MidiEventCopies>();
    ZuMidiFileLoader::load(
        key, [key, copies](ZuMidiFile* file) { midiFileRead(key, file, *copies); },
        [copies](ZuMidiFileReader& reader) { copies->copy(reader); });
}

void ZuMediaClip::midiFileRead(const QString& key, ZuMidiFile* file, MidiEventCopies& copies)
{
    // Taken out of the table first, also when the read failed, so a later request for this path
    // can start a new read.
    const QList<QPointer<ZuMediaClip>> waiting = pendingMidiFiles().take(key);
    if (!file)
        return;
    ZuMediaFile* media = file;
    MidiEventCopies* own = &copies;
    if (ZuMediaFile* shared = sharedClipFile(key, ZuMediaFile::kMidi)) {
        // Read at once meanwhile (it became small): the clips share that one.
        file->release();
        media = shared;
        media->retain();
        own = nullptr;
    } else {
        clipFiles().insert(key, media);
    }
    // The file comes with one reference: the first clip takes it.
    bool given = false;
    for (const QPointer<ZuMediaClip>& clip : waiting) {
        // While the read ran, a clip may have been deleted, been given a file, or changed its type
        // or path; such a clip must not receive this one.
        if (!clip || clip->m_mediaFileObject || clip->m_mediaType != ZuMediaFile::kMidi
            || QFileInfo(clip->absoluteMediaFilePath()).absoluteFilePath() != key)
            continue;
        // The first clip uses the reference already held and each later one adds its own: three
        // clips mean two calls of retain.
        if (given)
            media->retain();
        given = true;
        // The first clip to take the copies empties the list, so attachMediaFile makes the later
        // clips copy the events from the file instead.
        clip->attachMediaFile(media, true, own);
    }
    // With no taker, the reference held here would keep the file alive for good.
    if (!given)
        media->release();
}

void ZuMediaClip::releaseMediaFileObject()
{
    if (!m_mediaFileObject)
        return;
    ZuMediaFile* file = m_mediaFileObject;
    // Cleared before the release, so code that runs during it finds the clip without a file.
    m_mediaFileObject = nullptr;
    file->release();
}

void ZuMediaClip::setMediaFile(const QString& path)
{
    if (path == m_mediaFile)
        return;
    // Has to be cleared first: makeMediaFileRelative returns at once when the flag is set, and the
    // new path would keep the old one's answer.
    m_projectRelative = false;
    m_mediaFile = cleanFileName(path);
    makeMediaFileRelative();
    emit clipChanged(this);
}

QString ZuMediaClip::mediaFile() const
{
    return m_mediaFile;
}

// Settles the path against the project folder first, which is why it is not const. Without a
// folder, or for a relative path not found in it, the stored text comes back unchanged and may
// still be relative.
QString ZuMediaClip::absoluteMediaFilePath()
{
    makeMediaFileRelative();
    const QString folder = projectFolder();
    if (m_projectRelative && !folder.isEmpty())
        return withSeparator(folder) + m_mediaFile;
    return m_mediaFile;
}

bool ZuMediaClip::isProjectRelative() const
{
    return m_projectRelative;
}

// An absolute path inside the project folder is shortened: with folder "/p", "/p/audio/a.wav" is
// stored as "audio/a.wav". A relative path keeps its text and gains the flag only if the file
// exists below the folder. Until the flag is set each call tries again, so a file or folder that
// turns up later is still picked up.
void ZuMediaClip::makeMediaFileRelative()
{
    if (m_projectRelative || m_mediaFile.isEmpty())
        return;
    const QString folder = projectFolder();
    if (folder.isEmpty())
        return;
    // An absolute path outside the project stays absolute.
    if (QDir::isAbsolutePath(m_mediaFile)) {
        const QString below = pathBelow(m_mediaFile, folder);
        if (!below.isEmpty()) {
            m_mediaFile = below;
            m_projectRelative = true;
        }
        return;
    }
    if (climbsOut(m_mediaFile))
        return;
    m_projectRelative = fileExists(withSeparator(folder) + QDir::cleanPath(m_mediaFile));
}

// Brings the clip in line with its attached file. Audio is loaded again only when it is not valid;
// for MIDI, the clip's events are all replaced by fresh copies, including any added through
// addMidiEvent.
void ZuMediaClip::refreshMedia()
{
    if (ZuMediaFile* file = m_mediaFileObject) {
        if (m_mediaType == ZuMediaFile::kAudio && !file->isValid()) {
            file->load();
            closeMediaFile(file);
        } else if (m_mediaType == ZuMediaFile::kMidi) {
            if (auto* midi = qobject_cast<ZuMidiFile*>(file)) {
                clearMidiEvents();
                appendMidiEvents(midi->events());
            }
        }
    }
    validate();
}

// Lists the children's files before the clip's own, as stored rather than as absolute paths. A
// file used by several clips appears once for each.
QStringList ZuMediaClip::mediaFiles()
{
    QStringList files;
    for (ZuMediaClip* child : childClips())
        files += child->mediaFiles();
    if (!m_mediaFile.isEmpty())
        files.append(m_mediaFile);
    return files;
}

// Tests the absolute path but returns the stored one, so the entries match those of mediaFiles().
QStringList ZuMediaClip::existingMediaFiles()
{
    QStringList files;
    for (ZuMediaClip* child : childClips())
        files += child->existingMediaFiles();
    if (!m_mediaFile.isEmpty() && QFileInfo::exists(absoluteMediaFilePath()))
        files.append(m_mediaFile);
    return files;
}

QStringList ZuMediaClip::missingMediaFiles()
{
    QStringList files;
    for (ZuMediaClip* child : childClips())
        files += child->missingMediaFiles();
    if (!m_mediaFile.isEmpty() && !QFileInfo::exists(absoluteMediaFilePath()))
        files.append(m_mediaFile);
    return files;
}

double ZuMediaClip::time() const
{
    return m_time;
}

double ZuMediaClip::duration() const
{
    return m_duration;
}

double ZuMediaClip::endTime() const
{
    return m_time + m_duration;
}

double ZuMediaClip::offset() const
{
    return m_offset;
}

double ZuMediaClip::z() const
{
    return m_z;
}

double ZuMediaClip::intensity() const
{
    return m_intensity;
}

double ZuMediaClip::transparency() const
{
    return m_transparency;
}

// Until a file is attached the real length is unknown, and the clip's own duration stands in for
// it.
double ZuMediaClip::mediaLength() const
{
    if (m_mediaFileObject)
        return m_mediaFileObject->length();
    return m_duration;
}

double ZuMediaClip::fadeIn() const
{
    return m_fadeIn;
}

double ZuMediaClip::fadeOut() const
{
    return m_fadeOut;
}

void ZuMediaClip::setTime(double time)
{
    if (time == m_time)
        return;
    m_time = time;
    emitMoved();
}

// Sets the time without a signal, unlike setTime; views and play lists do not hear of it from
// here.
void ZuMediaClip::storeTime(double time)
{
    m_time = time;
}

void ZuMediaClip::setDuration(double duration)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (duration == m_duration || !(duration > 0.0))
        return;
    m_duration = duration;
    validate();
    emitMoved();
}

// Keeps the start and changes the duration. An end at or before the start gives no positive
// duration, so setDuration ignores it.
void ZuMediaClip::setEndTime(double endTime)
{
    setDuration(endTime - m_time);
}

void ZuMediaClip::setOffset(double offset)
{
    if (offset == m_offset || !(offset > 0.0))
        return;
    m_offset = offset;
    validate();
    emitMoved();
}

// Sets all three before the one validate(). With media of length 10 and a clip at offset 4 with
// duration 6, going to offset 0 and duration 10 through setDuration first would cut the duration
// back to 6. The signals are emitted even when no value changed.
void ZuMediaClip::setTimes(double time, double duration, double offset)
{
    m_time = time;
    m_duration = duration;
    m_offset = offset;
    validate();
    emitMoved();
}

void ZuMediaClip::setIntensity(double intensity)
{
    if (intensity == m_intensity)
        return;
    m_intensity = intensity;
    // Only clipChanged is sent here; changes of time, layer or fades go through emitMoved, which
    // sends clipParamtersChanged as well.
    emit clipChanged(this);
}

void ZuMediaClip::setTransparency(double transparency)
{
    if (transparency == m_transparency)
        return;
    m_transparency = transparency;
    emit clipChanged(this);
}

void ZuMediaClip::setZ(double z)
{
    if (z == m_z)
        return;
    m_z = z;
    emitMoved();
}

namespace {

// A fade fits into the clip beside the other fade. The duration may have
// shrunk below the other fade since it was set, so the result never goes
// below 0.
double clampedFade(double fade, double duration, double otherFade)
{
    if (fade < 0.0)
        fade = 0.0;
    if (fade > duration)
        fade = duration;
    // With duration 8 and another fade of 6, a fade of 5 becomes 2. If the duration has shrunk to
    // 4, the difference is -2 and the last line returns 0.
    if (fade > duration - otherFade)
        fade = duration - otherFade;
    return fade < 0.0 ? 0.0 : fade;
}

} // namespace

void ZuMediaClip::setFadeIn(double fadeIn)
{
    // Compared after clamping, so a request that is cut back to the present value emits nothing.
    const double fade = clampedFade(fadeIn, m_duration, m_fadeOut);
    if (fade == m_fadeIn)
        return;
    m_fadeIn = fade;
    emitMoved();
}

void ZuMediaClip::setFadeOut(double fadeOut)
{
    const double fade = clampedFade(fadeOut, m_duration, m_fadeIn);
    if (fade == m_fadeOut)
        return;
    m_fadeOut = fade;
    emitMoved();
}

bool ZuMediaClip::overlaps(ZuMediaClip* other) const
{
    if (!other)
        return false;
    // Both comparisons are strict, so clips that only touch, such as 0 to 4 and 4 to 8, do not
    // overlap.
    return other->time() < endTime() && other->endTime() > m_time;
}

// Scopes may be nested: only the outermost makes the cache and removes it, and inner ones share
// its answers. A scope has to end on the thread that began it, because the pointer is per thread.
ZuMediaClip::MediaCheckScope::MediaCheckScope()
    : m_outermost(!t_mediaChecks)
{
    if (m_outermost)
        t_mediaChecks = new MediaChecks;
}

ZuMediaClip::MediaCheckScope::~MediaCheckScope()
{
    if (m_outermost) {
        delete t_mediaChecks;
        t_mediaChecks = nullptr;
    }
}

// Works from the children up. The relative flag is cleared so that the path is judged anew against
// the present folder, and the file is attached before refreshMedia, which does nothing without
// one. A missing file is not reported: the result is true regardless.
bool ZuMediaClip::reloadMedia()
{
    for (ZuMediaClip* child : childClips())
        child->reloadMedia();
    m_projectRelative = false;
    makeMediaFileRelative();
    mediaFileObject();
    refreshMedia();
    validate();
    return true;
}

// Direct children only; mediaFiles() and reloadMedia() reach deeper levels by calling themselves
// on each child.
QList<ZuMediaClip*> ZuMediaClip::childClips() const
{
    QList<ZuMediaClip*> clips;
    for (ZuNode* child : children()) {
        if (auto* clip = qobject_cast<ZuMediaClip*>(child))
            clips.append(clip);
    }
    return clips;
}

void ZuMediaClip::setColor(const QColor& color)
{
    m_color = color;
    emit clipColorChanged();
}

QColor ZuMediaClip::color() const
{
    return m_color;
}

ZuMediaId& ZuMediaClip::mediaIds()
{
    return m_mediaIds;
}

void ZuMediaClip::setMediaIds(const ZuMediaId& ids)
{
    m_mediaIds = ids;
}

// Takes effect only while the clip has neither an owner name nor an owner id, so a claim does not
// replace an earlier owner.
void ZuMediaClip::claimOwner(const QString& ownerName, quint64 ownerId)
{
    if (!owner().isEmpty() || this->ownerId() != 0)
        return;
    setOwner(ownerName);
    setOwnerId(ownerId);
}

void ZuMediaClip::setSelected(bool selected)
{
    const bool previous = this->selected();
    ZuNode::setSelected(selected);
    if (previous != selected)
        emit clipChanged(this);
}

bool ZuMediaClip::writeProperties(QDomElement&, QDomElement& properties)
{
    // Done before writing, so the path and the projectRelativePath attribute describe the same
    // state.
    makeMediaFileRelative();
    writeDoubleAttribute(properties, QStringLiteral("time"), m_time, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("offset"), m_offset, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("duration"), m_duration, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("intensity"), m_intensity, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("transparency"), m_transparency, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("z"), m_z, kExactDecimals);
    writeStringAttribute(properties, QLatin1String(ZuMediaProjectFormat::kMediaFileAttribute), m_mediaFile);
    writeStringAttribute(properties, QStringLiteral("projectRelativePath"),
                         m_projectRelative ? QStringLiteral("true") : QStringLiteral("false"));
    writeIntAttribute(properties, QStringLiteral("mediaType"), m_mediaType);
    writeDoubleAttribute(properties, QStringLiteral("fadeIn"), m_fadeIn, kExactDecimals);
    writeDoubleAttribute(properties, QStringLiteral("fadeOut"), m_fadeOut, kExactDecimals);
    writeInt64Attribute(properties, QStringLiteral("mediaIDprojectID"), m_mediaIds.projectID);
    writeInt64Attribute(properties, QStringLiteral("mediaIDchannelID"), m_mediaIds.channelID);
    writeInt64Attribute(properties, QStringLiteral("mediaIDmediaID"), m_mediaIds.mediaID);
    writeIntAttribute(properties, QStringLiteral("red"), m_color.red());
    writeIntAttribute(properties, QStringLiteral("green"), m_color.green());
    writeIntAttribute(properties, QStringLiteral("blue"), m_color.blue());
    return true;
}

// Sets the fields directly, without signals and without validate(), as the media's length is not
// known yet. The stored projectRelativePath is not read: the flag starts false and is worked out
// again from the folder and the disk.
bool ZuMediaClip::readProperties(const QDomElement&, const QDomElement& properties)
{
    // An attribute that is present but no number reads as its default too.
    auto number = [&](const char* name, double fallback) {
        const QString key = QString::fromLatin1(name);
        bool ok = false;
        properties.attribute(key).toDouble(&ok);
        return ok ? readDoubleAttribute(properties, key, fallback) : fallback;
    };
    // A stored "300" becomes 255 and "-5" becomes 0, while text that is no integer gives the
    // default component.
    auto component = [&](const char* name, int fallback) {
        const QString key = QString::fromLatin1(name);
        bool ok = false;
        properties.attribute(key).toInt(&ok);
        return clipColorComponent(ok ? readIntAttribute(properties, key, fallback) : fallback);
    };
    m_time = number("time", 0.0);
    m_offset = number("offset", 0.0);
    m_duration = number("duration", 0.0);
    m_transparency = number("transparency", 0.0);
    m_intensity = number("intensity", kDefaultIntensity);
    m_z = number("z", 0.0);
    m_fadeIn = number("fadeIn", 0.0);
    m_fadeOut = number("fadeOut", 0.0);
    m_mediaFile = readStringAttribute(properties, QLatin1String(ZuMediaProjectFormat::kMediaFileAttribute), QString());
    if (!m_mediaFile.isEmpty())
        m_mediaFile = cleanFileName(m_mediaFile);
    m_mediaType = readIntAttribute(properties, QStringLiteral("mediaType"), 0);
    m_mediaIds.projectID = readInt64Attribute(properties, QStringLiteral("mediaIDprojectID"), 0);
    m_mediaIds.channelID = readInt64Attribute(properties, QStringLiteral("mediaIDchannelID"), 0);
    m_mediaIds.mediaID = readInt64Attribute(properties, QStringLiteral("mediaIDmediaID"), 0);
    m_color.setRed(component("red", kDefaultColor.red()));
    m_color.setGreen(component("green", kDefaultColor.green()));
    m_color.setBlue(component("blue", kDefaultColor.blue()));
    // The owning track decides once the tree is built.
    m_projectRelative = false;
    // An unnamed clip is called after its file without the last suffix: "take.1.wav" gives
    // "take.1".
    if (nodeName().isEmpty() && !m_mediaFile.isEmpty())
        setName(QFileInfo(m_mediaFile).completeBaseName());
    return true;
}

// Corrects the fields in place and emits nothing; callers signal afterwards. It must not use
// setDuration or setOffset, which call it in turn.
void ZuMediaClip::validate()
{
    if (m_time < 0.0)
        m_time = 0.0;
    if (m_duration < 0.0) {
        m_duration = 0.0;
        return;
    }
    if (m_offset < 0.0)
        m_offset = 0.0;
    // The upper limits need the media's length. Without a file, mediaLength() would return the
    // clip's own duration and the checks below would cut the clip against itself.
    if (!m_mediaFileObject)
        return;
    const double length = mediaLength();
    if (!(length > 0.0))
        return;
    // The offset lies at or past the end of the media, so the clip shows the whole of it: length
    // 10 with offset 12 gives offset 0 and duration 10.
    if (length <= m_offset) {
        m_duration = length;
        m_offset = 0.0;
    }
    // The clip runs past the end of the media: length 10, offset 4 and duration 8 leave a duration
    // of 6.
    if (length < m_offset + m_duration) {
        m_duration = length - m_offset;
        if (m_duration < 0.0) {
            m_duration = length;
            m_offset = 0.0;
        }
    }
}

// Event times count from the start of the media, and the offset is the part trimmed off the front.
// For a clip at 10 with offset 2, an event at 5 falls at 13, and one at 1 falls at 9, before the
// clip begins.
double ZuMediaClip::timelineTime(const ZuMidiEvent& event) const
{
    return m_time - m_offset + event.time();
}

void ZuMediaClip::addMidiEvent(const ZuMidiEvent& event)
{
    {
        // The lock ends before setEndTime, whose signals may lead receivers back into methods that
        // take the same mutex.
        QMutexLocker locker(&m_mutex);
        m_midiEvents.append(new ZuMidiEvent(event));
    }
    const double at = timelineTime(event);
    if (at > endTime())
        setEndTime(at);
}

void ZuMediaClip::appendMidiEvents(const QList<ZuMidiEvent*>& events)
{
    QList<ZuMidiEvent*> copies;
    copies.reserve(events.size());
    // Starts from the present end, so events can lengthen the clip but not shorten it.
    double latest = endTime();
    for (const ZuMidiEvent* event : events) {
        copies.append(new ZuMidiEvent(*event));
        latest = std::max(latest, timelineTime(*event));
    }
    {
        // The copies are made before locking, so the lock covers just the joining of the lists.
        // The caller's events stay the caller's.
        QMutexLocker locker(&m_mutex);
        m_midiEvents.append(copies);
    }
    // One change for all of them, as the latest would leave it.
    if (latest > endTime())
        setEndTime(latest);
}

void ZuMediaClip::clearMidiEvents()
{
    // Deletes under the lock, so code holding the mutex while it walks the list does not lose
    // events under its hands. Event pointers kept from earlier are invalid afterwards.
    QMutexLocker locker(&m_mutex);
    qDeleteAll(m_midiEvents);
    m_midiEvents.clear();
}

ZuNode* ZuMediaClip::mediaTrack(ZuMediaClip* clip)
{
    return clip ? clip->findAncestor("ZuMediaTrack") : nullptr;
}

QStringList ZuMediaClip::supportedSuffixes()
{
    return ZuAudioFile::fileSuffixes() << kMidiClipSuffix;
}

QStringList ZuMediaClip::mediaFolderNames()
{
    return {QStringLiteral("audio"), QStringLiteral("midi"), QStringLiteral("video"),
            QStringLiteral("instruments")};
}

void ZuMediaClip::setViewFactory(const ViewFactory& factory)
{
    viewFactory() = factory;
}

// The project that contains the clip decides, even if its folder is empty. A clone outside any
// project uses the folder of its source, and any other loose clip uses the handler's current
// project.
QString ZuMediaClip::projectFolder() const
{
    if (ZuMediaProject* project = ownProject())
        return cleanFolder(project->projectFolder());
    if (m_hasCopyFolder)
        return m_copyFolder;
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        if (ZuMediaProject* project = handler->currentProject())
            return cleanFolder(project->projectFolder());
    }
    return QString();
}

ZuMediaProject* ZuMediaClip::ownProject() const
{
    for (ZuNode* node = ownerNode(); node; node = node->ownerNode()) {
        if (auto* project = qobject_cast<ZuMediaProject*>(node))
            return project;
    }
    return nullptr;
}

// For changes that affect playback or layout: clipChanged comes first, then clipParamtersChanged,
// on which the track builds its play list again.
void ZuMediaClip::emitMoved()
{
    emit clipChanged(this);
    emit clipParamtersChanged(this);
}
