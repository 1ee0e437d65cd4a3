#pragma once

#include "host/project/izuhostprojecttask.h"
#include "host/access/zuhostmediaprojectadapter.h"

#include <QList>
#include <QMap>

#include <cstdint>

class IZuHostMedia;
class IZuHostProject;
class IZuHostTrack;
class ZuHostAccess;
class ZuMediaClip;
class ZuMediaRootWatch;
class ZuMediaTrack;
class ZuMox3HostMediaTrackAdapter;

// Keeps the media project in step with a host project mirror: a media
// track per host track (found by the host track's id), its name, colour,
// volume and instrument, and one track adapter per track for the clips and
// channel values. Every change is a named undo point of the media project.
// GUI thread.
class ZuMox3HostMediaProjectAdapter : public ZuHostMediaProjectAdapter, public IZuHostProjectTask
{
    Q_OBJECT

public:
    // project may be null (then the adapter follows nothing).
    ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner, IZuHostProject* project,
                                  QValidator* validator);
    // Follows the host access root's active project.
    ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner, QValidator* validator);
    // Leaves its project's task list and drops the track adapters.
    ~ZuMox3HostMediaProjectAdapter() override;

    // ZuHostMediaProjectAdapter
    void refreshFromHost() override;
    void clearTrackAdapters(ZuMediaProject* next) override;
    // 64 copies the audio events' files (never over an existing file), 128
    // writes the MIDI parts' files (replacing); any other kind nothing.
    void collectMediaFiles(int kind) override;

    // IZuHostProjectTask
    // The project is going: forgets it and drops the track adapters.
    void projectDetached(IZuHostProject* project) override;
    void hostProjectChanged(IZuHostProject* project) override;
    void projectStored(IZuHostProject* project) override;
    void trackChanged(IZuHostTrack* track) override;
    void trackRemoved(IZuHostTrack* track) override;
    void tracksChanged() override;

    // Host tracks to media tracks.
    bool updateTrack(IZuHostTrack* hostTrack);
    void updateAllTracks();
    bool removeTrack(IZuHostTrack* hostTrack);
    ZuMediaTrack* findMediaTrack(IZuHostTrack* hostTrack);
    ZuMediaTrack* createMediaTrack(IZuHostTrack* hostTrack, const QList<IZuHostMedia*>& media);
    // Only for a track the current user owns.
    void syncTrack(IZuHostTrack* hostTrack, const QList<IZuHostMedia*>& media, ZuMediaTrack* mediaTrack);
    void syncClip(IZuHostMedia* hostMedia, ZuMediaClip* clip);
    // Makes the host track's adapter; makes it anew when the media track
    // was replaced.
    void ensureTrackAdapter(IZuHostTrack* hostTrack, ZuMediaTrack* mediaTrack);

    IZuHostProject* hostProject() const { return m_hostProject; }
    ZuHostAccess* hostAccess() const { return m_hostAccess; }
    // The adapter of a host track, or null.
    ZuMox3HostMediaTrackAdapter* trackAdapter(IZuHostTrack* hostTrack) const { return m_trackAdapters.value(hostTrack); }
    int trackAdapterCount() const { return m_trackAdapters.size(); }

    // Shared by the host adapters.
    // Seconds as compared between host and media project: printed with 4
    // decimals and read back as a 32-bit float.
    static double roundedTime(double seconds);
    // The name as the validator leaves it (unchanged without one).
    static QString validatedName(QValidator* validator, const QString& name);
    // The current user's media folder of the type, made when missing;
    // empty when there is none.
    static QString mediaFolder(ZuMediaProject* project, int mediaType);
    // The file of a name from the host or a document inside the folder;
    // empty when the name is no single path part or the file would lie
    // outside the folder.
    static QString mediaFileTarget(const QString& folder, const QString& name);

public slots:
    void trackAttributeChanged();
    void trackColorChanged(ZuMox3HostMediaTrackAdapter* adapter);

private:
    // Watches the media project's root: an undo or redo builds new media
    // tracks, which the track adapters then follow.
    void watchRoot(ZuMediaProject* project);
    void followMediaTracks();

    QMap<IZuHostTrack*, ZuMox3HostMediaTrackAdapter*> m_trackAdapters;
    ZuMediaRootWatch* m_rootWatch = nullptr;
    ZuHostAccess* m_hostAccess = nullptr;
    IZuHostProject* m_hostProject = nullptr;
    unsigned char m_refreshing = 0;
};
