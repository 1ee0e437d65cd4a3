#pragma once

#include "framework/zunode.h"
#include "media/zumediaid.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class ZuMediaClipView;
class ZuMediaFile;
class ZuMediaProject;
class ZuMidiEvent;
class ZuMidiFile;
class ZuTimelineView;

// One stretch of one media file on a track: its place and length on the
// timeline, where in the file it starts, stacking, fades, intensity,
// transparency, colour, owner and cloud ids. Times are seconds. The media
// path is kept absolute or relative to the project folder; the media file
// is opened on demand. GUI thread; play-list copies may be read elsewhere,
// where players read them as pieces.
class ZuMediaClip : public ZuNode
{
    Q_OBJECT

public:
    // Makes a clip's view; the view layer hands it down at start-up.
    using ViewFactory =
        std::function<ZuMediaClipView*(ZuObject* owner, QWidget* parent, ZuMediaClip* clip, ZuTimelineView* timeline)>;

    // The media type is one of ZuMediaFile's.
    explicit ZuMediaClip(int mediaType);
    // Releases the media file object and deletes the MIDI events.
    ~ZuMediaClip() override;

    // A detached copy that resolves its media path as this clip does now;
    // owned by the caller.
    virtual ZuMediaClip* clone();
    using ZuNode::clone;
    virtual void setMediaType(int mediaType);
    virtual int mediaType() const;
    // The clip's widget in a track lane, or null without a view factory.
    virtual ZuMediaClipView* createView(QWidget* parent, ZuTimelineView* timeline);

    // Media file.
    // The attached file object, opened (and its header read) on demand and
    // shared by the clips of one file; null when the file cannot be read or
    // the media type has none.
    virtual ZuMediaFile* mediaFileObject();
    virtual void releaseMediaFileObject();
    virtual void setMediaFile(const QString& path);
    // The stored path, relative or absolute.
    virtual QString mediaFile() const;
    virtual QString absoluteMediaFilePath();
    virtual bool isProjectRelative() const;
    // Stores a path inside the project folder relative to it.
    virtual void makeMediaFileRelative();
    // Rereads what the clip takes from its file, then validates.
    virtual void refreshMedia();
    // Stored paths of the child clips, then this clip's.
    virtual QStringList mediaFiles();
    virtual QStringList existingMediaFiles();
    virtual QStringList missingMediaFiles();

    // Timing.
    virtual double time() const;
    virtual double duration() const;
    virtual double endTime() const;
    virtual double offset() const;
    virtual double z() const;
    virtual double intensity() const;
    virtual double transparency() const;
    // The media file's length when one is attached, else the duration.
    virtual double mediaLength() const;
    virtual double fadeIn() const;
    virtual double fadeOut() const;
    virtual void setTime(double time);
    // Stores the time without signal.
    virtual void storeTime(double time);
    // Positive values only.
    virtual void setDuration(double duration);
    virtual void setEndTime(double endTime);
    // Positive values only; setTimes may set 0.
    virtual void setOffset(double offset);
    virtual void setTimes(double time, double duration, double offset);
    virtual void setIntensity(double intensity);
    virtual void setTransparency(double transparency);
    virtual void setZ(double z);
    // Fades are clamped into the clip beside the other fade.
    virtual void setFadeIn(double fadeIn);
    virtual void setFadeOut(double fadeOut);
    // Whether the clips share time; touching clips do not.
    virtual bool overlaps(ZuMediaClip* other) const;
    // Reopens the media of this clip and its child clips.
    virtual bool reloadMedia();
    // While one lives on the calling thread, each media path is looked up
    // on disk once: realising a project asks about the same few files for
    // every clip. Scopes nest; the outermost forgets the answers.
    class MediaCheckScope
    {
    public:
        MediaCheckScope();
        ~MediaCheckScope();
        MediaCheckScope(const MediaCheckScope&) = delete;
        MediaCheckScope& operator=(const MediaCheckScope&) = delete;

    private:
        bool m_outermost;
    };
    virtual QList<ZuMediaClip*> childClips() const;

    // Appearance and ownership.
    virtual void setColor(const QColor& color);
    virtual QColor color() const;
    virtual ZuMediaId& mediaIds();
    virtual void setMediaIds(const ZuMediaId& ids);
    // Takes the owner only while the clip has none.
    virtual void claimOwner(const QString& ownerName, quint64 ownerId);

    // Node.
    void setSelected(bool selected) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

    // Clamps time, duration and offset to the clip's media.
    void validate();
    // Appends a copy under the mutex and lengthens the clip to the event.
    // Event times count from the media's start, so an event lies at the
    // clip's time less its offset plus its own time.
    void addMidiEvent(const ZuMidiEvent& event);
    // Copies of the events in one go: the clip then ends no earlier than
    // the latest, with one change.
    void appendMidiEvents(const QList<ZuMidiEvent*>& events);
    // Deletes the events under the mutex.
    void clearMidiEvents();
    // A copy of the list, taken without the mutex.
    QList<ZuMidiEvent*> midiEvents() const { return m_midiEvents; }

    // The nearest track above the clip, or null.
    static ZuNode* mediaTrack(ZuMediaClip* clip);
    // Suffixes of the media files a project folder may hold.
    static QStringList supportedSuffixes();
    // Media sub-folders of a project folder.
    static QStringList mediaFolderNames();
    // Installed by the view layer; an empty function removes it.
    static void setViewFactory(const ViewFactory& factory);

signals:
    void clipChanged(ZuMediaClip* clip);
    void clipParamtersChanged(ZuMediaClip* clip);
    void clipColorChanged();

private:
    // The folder relative paths refer to: the own project's when the clip is
    // in one, else the folder a copy was made with, else the open project's.
    QString projectFolder() const;
    ZuMediaProject* ownProject() const;
    void emitMoved();
    // Where the event lies on the timeline.
    double timelineTime(const ZuMidiEvent& event) const;
    // Copies of a MIDI file's events made on the thread that read it.
    struct MidiEventCopies;
    // Takes the file as the clip's media; late when it came from a worker.
    // Copies of the file's events, when given, become the clip's own
    // instead of copies made here.
    void attachMediaFile(ZuMediaFile* file, bool late, MidiEventCopies* copies = nullptr);
    // Replaces the events with the copies, which it empties.
    void takeMidiEvents(MidiEventCopies& copies);
    // Joins the clips waiting for a MIDI file a worker reads, starting the
    // read when none runs.
    void waitForMidiFile(const QString& key);
    // A worker's MIDI file (null when it did not read) reaches the clips
    // that wait for it; the first takes the copies made with the read.
    static void midiFileRead(const QString& key, ZuMidiFile* file, MidiEventCopies& copies);

    double m_time = 0.0;
    double m_duration = 0.0;
    double m_offset = 0.0;
    double m_z = 0.0;
    double m_intensity = 1.0;
    double m_transparency = 0.0;
    double m_fadeIn = 0.0;
    double m_fadeOut = 0.0;
    QMutex m_mutex;
    QString m_mediaFile;
    ZuMediaId m_mediaIds;
    QColor m_color;
    QList<ZuMidiEvent*> m_midiEvents;
    QPointer<ZuMediaFile> m_mediaFileObject;
    int m_mediaType = 0;
    bool m_projectRelative = false;
    // A copy resolves against the folder its original used, never against
    // the open project, so it may be read off the GUI thread.
    QString m_copyFolder;
    bool m_hasCopyFolder = false;
};
