#pragma once

#include "audio/izuaudiotrack.h"
#include "framework/zunode.h"
#include "media/zumediaid.h"
#include "media/zumediaprojectformat.h"
#include "media/zuplaypiece.h"
#include "midi/izumiditrack.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

class QPaintDevice;
class QWidget;
class ZuAudioChannel;
class ZuAudioChannelView;
class ZuAudioTrackChannel;
class ZuInstrumentTrackChannel;
class ZuMediaClip;
class ZuMediaFile;
class ZuMediaProject;
class ZuMediaTrackView;
class ZuMidiTrackChannel;
class ZuTimelineView;

// One track of a media project: its clips, its sub-tracks and, for playing
// kinds, the engine's channel node as children. Keeps a play list of
// non-overlapping pieces cut from copies of its clips for the players,
// which read the track through the engine's audio and MIDI track
// interfaces.
// GUI thread, except playClipAt, releasePiece and takePlayPiece.
class ZuMediaTrack : public ZuNode, public IZuAudioTrack, public IZuMidiTrack
{
    Q_OBJECT

public:
    // Track types, single bits.
    static constexpr int kAudio = ZuMediaProjectFormat::kAudioTrack;
    static constexpr int kVideo = ZuMediaProjectFormat::kVideoTrack;
    static constexpr int kMidi = ZuMediaProjectFormat::kMidiTrack;
    static constexpr int kFolder = ZuMediaProjectFormat::kFolderTrack;
    static constexpr int kInstrument = ZuMediaProjectFormat::kInstrumentTrack;
    // A mask that selects every type.
    static constexpr int kAllTypes = ZuMediaProjectFormat::kAllTrackTypes;
    // Live peak entries each cover this many sample frames.
    static constexpr int kFramesPerPeak = 256;

    // What the view layer hands down at start-up to make a track's widgets.
    struct ViewFactories
    {
        std::function<QWidget*(ZuAudioTrackChannel* channel, QWidget* parent)> audioTrackChannelView;
        std::function<QWidget*(ZuMidiTrackChannel* channel, QWidget* parent)> midiTrackChannelView;
        std::function<QWidget*(ZuMediaTrack* folder, QWidget* parent)> folderListView;
        std::function<ZuMediaTrackView*(ZuObject* owner, QWidget* parent, ZuMediaTrack* track,
                                        ZuTimelineView* timeline)>
            trackView;
        std::function<ZuAudioChannelView*(ZuAudioChannel* channel, QWidget* parent)> audioChannelView;
    };

    ZuMediaTrack(int type, ZuObject* ownerObject = nullptr);
    // Deletes the layer copies and releases the play-list pieces.
    ~ZuMediaTrack() override;

    // Type.
    virtual int mediaTrackType() const;
    // Stores the type only; channels and views stay as they are.
    virtual void setMediaTrackType(int type);
    virtual bool acceptsMediaType(int mediaType) const;

    // Appearance.
    virtual void setColor(const QColor& color);
    virtual QColor color() const;

    // Sub-tracks, in child order.
    virtual QList<ZuMediaTrack*> subTracks(int mask) const;
    virtual QList<ZuMediaTrack*> selectedSubTracks(int mask) const;
    // Descendants first: each sub-track's own list, then the direct ones.
    virtual QList<ZuMediaTrack*> allSubTracks(int mask) const;
    virtual QList<ZuMediaTrack*> allSelectedSubTracks(int mask) const;
    // A new sub-track named "Track n", owned by this track as a child.
    virtual ZuMediaTrack* createSubTrack(int type, ZuObject* ownerObject, quint64 mediaId);
    virtual void removeSubTrack(ZuMediaTrack* track);
    virtual void removeSelectedSubTracks();
    virtual void removeAllSelectedSubTracks();
    // Removes the tracks the current user may remove; warns once about the
    // others when asked to.
    virtual void removeTracks(const QList<ZuMediaTrack*>& tracks, bool warn);
    virtual ZuMediaTrack* findSubTrackByIndex(int index) const;
    virtual void setOwnerFolder(bool ownerFolder);
    virtual bool isOwnerFolder() const;
    // Numbers the direct sub-tracks from 0 within each type.
    virtual void renumberSubTracks();

    // Clips, in child order.
    virtual QList<ZuMediaClip*> clips() const;
    virtual QList<ZuMediaClip*> allClips() const;
    virtual QList<ZuMediaClip*> selectedClips() const;
    virtual QList<ZuMediaClip*> allSelectedClips() const;
    virtual void addClip(ZuMediaClip* clip);
    virtual ZuMediaClip* createClip(int mediaType);
    virtual void removeClip(ZuMediaClip* clip);
    // Removes those of the clips that are its own, all at once: one
    // rebuild, one change. Whether any went.
    bool removeClipList(const QList<ZuMediaClip*>& clips);
    virtual void bringToFront(ZuMediaClip* clip);
    // Removes the selected clips of tracks the current user may edit, the
    // clips of each track at once; whether any went.
    virtual bool removeClips(bool warn);
    // Every clip when mediaType is 0.
    virtual void removeClipsOfType(int mediaType);
    virtual bool containsClip(ZuMediaClip* clip) const;
    virtual bool containsClipDeep(ZuMediaClip* clip) const;
    virtual ZuMediaClip* findClipByMediaIds(const ZuMediaId& ids) const;

    // Stored media paths of the clips, sub-tracks first; duplicates stay.
    virtual QStringList allMediaFiles() const;
    virtual QStringList mediaFilesOfOwner(const QString& ownerName) const;
    virtual QStringList existingMediaFiles() const;
    virtual QStringList missingMediaFiles() const;

    // Play list.
    // Rebuilds the layer list and the play list; nothing for a hosted
    // project or while a rebuild runs.
    virtual void rebuildPlayList();
    // The piece at (or next after) seconds with one reference for the
    // caller, who gives it back with releasePiece. Any thread.
    virtual ZuPlayPiece* playClipAt(double seconds);
    // The clip of the highest layer covering seconds (or of the first
    // layer) and the position of the last layer starting at or before
    // seconds. Layers are the clips' values as the last rebuild took them.
    virtual ZuMediaClip* findLayerAt(double seconds, int* index) const;
    virtual ZuMediaClip* nextLayerAfter(const QList<ZuMediaClip*>& layers, ZuMediaClip* current,
                                        double seconds) const;
    // Trims and splits the caller's clips so that higher ones cover lower ones.
    virtual void resolveOverlaps(QList<ZuMediaClip*>& clips);
    // Drops one reference of a piece from playClipAt. Any thread.
    static void releasePiece(ZuPlayPiece* piece);
    // The current pieces, for inspection; the track holds them. GUI thread.
    QList<ZuPlayPiece*> playList();
    // The clips in layer order as the last rebuild placed them.
    QList<ZuMediaClip*> layerList() const;

    // Engine and views.
    // Opens the clips' media, realises the sub-tracks, makes what the type
    // plays with and rebuilds the play list; false for a hidden track of
    // another user.
    virtual bool realize();
    // The first direct child of the channel class, or null.
    virtual ZuAudioTrackChannel* audioTrackChannel() const;
    virtual ZuMidiTrackChannel* midiTrackChannel() const;
    virtual ZuInstrumentTrackChannel* instrumentTrackChannel() const;
    // Takes the channels of this track and its sub-tracks out of the mixer.
    void detachChannels();
    // Editable by the current user, or visible.
    bool isShown() const;
    // The track's header; null when not shown or without its channel.
    virtual QWidget* createChannelView(QWidget* parent);
    // The track's lane; null when not shown.
    virtual ZuMediaTrackView* createTrackView(ZuObject* owner, QWidget* parent, ZuTimelineView* timeline);
    // A plain widget for an audio track's channel, else null.
    virtual ZuAudioChannelView* createAudioChannelView(QWidget* parent);
    // Draws the take being recorded from where it starts; only for an audio
    // track whose channel records.
    virtual void paintRecording(QPaintDevice* device, double pixelsPerSecond, double height);
    // Installed by the view layer; empty functions make no widgets.
    static void setViewFactories(const ViewFactories& factories);
    // Sums live peak entries into whole columns of entriesPerColumn entries
    // each: per channel, the largest of each byte of an entry pair.
    static QList<QByteArray> peakColumns(const QList<QByteArray>& peaks, int channels,
                                         double entriesPerColumn);

    // Length and ownership.
    virtual double length() const;
    // Recomputes the end of the material; a change travels up to the
    // transport's project end.
    virtual void updateLength();
    // Editable by anyone when unowned, else by its owner only.
    virtual bool canEdit(const QString& userName) const;
    virtual void claimOwner(const QString& ownerName, quint64 ownerId);
    virtual void notifyChanged();
    virtual ZuMediaId& mediaIds();
    virtual void setMediaIds(const ZuMediaId& ids);
    virtual void setProjectModified();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Left out of the cloud synchronisation; saved with the track.
    bool isExcluded() const { return m_excluded; }
    void setExcluded(bool excluded) { m_excluded = excluded; }

    // Node.
    void setSelected(bool selected) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;
    void afterLoad() override;
    // A channel that leaves the track leaves the mixer too.
    void childAboutToBeRemoved(ZuNode* node) override;

    // The nearest project above the node, or null.
    static ZuMediaProject* mediaProject(const ZuNode* node);

    // IZuPlayList: the play list, the name, the length and the clips' files.
    QObject* playListObject() override;
    QString playListName() const override;
    double playListLength() const override;
    QList<ZuMediaFile*> playListFiles() override;
    // Follows trackListChanged.
    void watchPlayList(QObject* receiver, const std::function<void()>& changed) override;
    // playClipAt. Any thread.
    IZuPlayPiece* takePlayPiece(double seconds) override;

    // IZuAudioTrack and IZuMidiTrack
    QColor trackColor() const override;
    // Colours the track and its clips; one undo point.
    void setTrackColor(const QColor& color) override;
    // Editable by the current user.
    bool canEditTrack() const override;
    // A new name is one undo point.
    void renameTrack(const QString& name) override;
    void selectTrack(bool selected) override;
    // Tells the lane through trackChanged.
    void livePeaksChanged() override;
    // The take becomes a selected clip with new media ids; one undo point
    // in the open project. What lies before 0 is skipped through the
    // clip's offset; a take wholly before 0 makes no clip.
    void addRecordedTake(const QString& path, double startSeconds, double durationSeconds) override;
    // IZuMidiTrack: the node takes the name.
    void takeChannelName(const QString& name) override;

signals:
    void trackChanged(ZuMediaTrack* track);
    void trackListChanged(ZuMediaTrack* track);
    void trackColorChanged();
    void changed();

public slots:
    void clipParametersChanged(ZuMediaClip* clip);
    void subTrackChanged();

private:
    // One clip's values as a rebuild took them; the clip is not owned and
    // leaves the list when it leaves the track.
    struct Layer
    {
        ZuMediaClip* clip;
        // What its pieces read; held by the track (playFile).
        ZuPlayPiece::FileHoldPtr file;
        double time;
        double duration;
        double offset;
        double z;
        double endTime() const { return time + duration; }
    };
    // Where one layer plays: from start to end, in seconds.
    struct PlaySpan
    {
        int layer;
        double start;
        double end;
    };

    // Places a layer as the rule for one clip at a time does.
    void insertLayer(const Layer& layer);
    int layerIndexAt(double seconds, int* index) const;
    // The layers without those of clips that left since the rebuild.
    const std::vector<Layer>& layers() const;
    // The clip's file object for its pieces, opened on this (the GUI)
    // thread and held by the track while it plays a clip of it; taken over
    // from the files of the rebuild before when it held it then.
    ZuPlayPiece::FileHoldPtr playFile(ZuMediaClip* clip, QHash<ZuMediaFile*, ZuPlayPiece::FileHoldPtr>& before);
    // Lets go of the files no clip plays whose pieces are all gone; looks
    // again later while a player still holds one.
    void releaseRetiredFiles();
    // At every instant the layer on top (the higher z; among equal z the
    // later one of the list) plays: the spans in time order, one per stretch
    // of one layer, none overlapping.
    static QList<PlaySpan> playSpans(const std::vector<Layer>& layers);
    // end - start, lowered until start + it does not pass end.
    static double spanDuration(double start, double end);
    void warnNotOwner(const char* title, const char* text) const;

    // Guards the play list. A standard mutex, so the thread sanitizer sees it.
    mutable std::mutex m_mutex;
    QColor m_color;
    // Clips that left since the rebuild are dropped from the layers when
    // they are next read, all in one pass.
    mutable std::vector<Layer> m_layers;
    mutable QSet<const ZuMediaClip*> m_departedLayers;
    QList<ZuPlayPiece*> m_playList;
    // The file objects pieces read, one reference each: those of the clips
    // the last rebuild took, and those of clips gone, until no piece reads
    // them.
    QHash<ZuMediaFile*, ZuPlayPiece::FileHoldPtr> m_playFiles;
    QHash<ZuMediaFile*, ZuPlayPiece::FileHoldPtr> m_retiredFiles;
    bool m_retiredCheckPending = false;
    ZuMediaId m_mediaIds;
    int m_type = 0;
    double m_length = 0.0;
    bool m_ownerFolder = false;
    bool m_visible = true;
    bool m_excluded = false;
    bool m_rebuilding = false;
};
