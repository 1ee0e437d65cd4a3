#pragma once

#include "framework/zuobject.h"
#include "host/media/izuhostmedialistener.h"
#include "host/project/izuhosttracklistener.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class IZuHostMedia;
class IZuHostPlugin;
class IZuHostTrack;
class IZuHostValue;
class QValidator;
class ZuMediaClip;
class ZuMediaProject;
class ZuMediaTrack;
class ZuValueContainer;

// Links one host track mirror with the media track that mirrors it: host
// media become clips, plug-ins become inserts or the instrument, and the
// track's "record", "solo", "mute" and "volume" follow into the channel.
// Folder tracks are not followed. GUI thread.
class ZuMox3HostMediaTrackAdapter : public QObject,
                                    public ZuObject,
                                    public IZuHostTrackListener,
                                    public IZuHostMediaListener
{
    Q_OBJECT

public:
    // Nothing is owned; mediaProject receives the undo points (may be null).
    ZuMox3HostMediaTrackAdapter(ZuObject* owner, IZuHostTrack* hostTrack, ZuMediaTrack* mediaTrack,
                                ZuMediaProject* mediaProject, QValidator* validator);
    // Leaves every watched media and the host track.
    ~ZuMox3HostMediaTrackAdapter() override;

    IZuHostTrack* hostTrack() const { return m_hostTrack; }
    ZuMediaTrack* mediaTrack() const { return m_mediaTrack.data(); }
    QList<IZuHostMedia*> watchedMedia() const { return m_watchedMedia; }
    // Follows another media track from now on (null: none), as after an
    // undo that rebuilt the media project's tracks.
    void setMediaTrack(ZuMediaTrack* mediaTrack) { m_mediaTrack = mediaTrack; }

    // IZuHostTrackListener
    void mediaAdded(IZuHostMedia* media) override;
    void mediaRemoved(IZuHostMedia* media) override;
    void pluginLoaded(IZuHostPlugin* plugin, std::int32_t slot) override;
    void pluginRemoved(IZuHostPlugin* plugin, std::int32_t slot) override;
    void colorChanged() override;
    void nameChanged() override;
    // Follows the values the track holds now and takes new ones over.
    void valuesChanged() override;

    // IZuHostMediaListener
    void mediaColorChanged(IZuHostMedia* media) override;

    // The track's clip of the host media: the last one with its media id.
    static ZuMediaClip* clipOfMedia(ZuMediaTrack* track, std::int64_t mediaId);
    // Start and length of the clip from the host media, compared after
    // rounding; true when either changed.
    static bool syncClipTimes(IZuHostMedia* media, ZuMediaClip* clip);
    // The values of the track's channel of its kind (audio, MIDI or
    // instrument channel), or null.
    static ZuValueContainer* channelOf(ZuMediaTrack* track);

public slots:
    // Takes a watched host value over into the channel's value of that name.
    void hostValueChanged(IZuHostValue* hostValue);

signals:
    void trackAttributeChanged();
    void trackColorChanged(ZuMox3HostMediaTrackAdapter* track);

private:
    // Holds the track's "record", "solo", "mute" and "volume" as it has them
    // now; a value newly held is taken over into the channel at once.
    void followValues();
    void watch(IZuHostMedia* media);
    void unwatch(IZuHostMedia* media);
    void createClip(IZuHostMedia* media);
    void addUndoPoint(const QString& name);
    // A collaborator's track keeps what the host does to it.
    bool owned() const;

    QList<IZuHostMedia*> m_watchedMedia;
    IZuHostTrack* m_hostTrack = nullptr;
    IZuHostValue* m_record = nullptr;
    IZuHostValue* m_solo = nullptr;
    IZuHostValue* m_mute = nullptr;
    IZuHostValue* m_volume = nullptr;
    QPointer<ZuMediaTrack> m_mediaTrack;
    QPointer<ZuMediaProject> m_mediaProject;
    QValidator* m_validator = nullptr;
};
