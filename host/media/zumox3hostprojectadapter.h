#pragma once

#include "host/access/zuhostprojectadapter.h"
#include "media/zumediaproject.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class IZuHostMedia;
class IZuHostProject;
class IZuHostProjectEdit;
class IZuHostTrack;
class QGuiValue;
class ZuMediaClip;
class ZuMox3HostAccess;

// Writes a media project into a host project: a host track per media track
// (found again by its id on every run), the clips placed on it, volume,
// colour, owner and plug-ins; collaborators' tracks are locked and grouped
// in host folders. Every change is a named host edit. GUI thread.
class ZuMox3HostProjectAdapter : public QObject, public ZuHostProjectAdapter
{
    Q_OBJECT

public:
    // The caller owns the adapter; the host project's tracks are re-read.
    ZuMox3HostProjectAdapter(ZuMox3HostAccess* hostAccess, IZuHostProject* project);

    // An empty user name stands for the project's current user.
    void applyMediaProject(ZuMediaProject* mediaProject, const QString& userName) override;

    // The steps of an apply.
    void applyTrack(ZuMediaTrack* mediaTrack, IZuHostTrack* hostFolder, bool owned);
    IZuHostTrack* createHostTrack(ZuMediaTrack* mediaTrack, bool owned);
    IZuHostTrack* createHostFolder(ZuMediaTrack* mediaTrack, bool owned);
    IZuHostTrack* findOrCreateHostFolder(ZuMediaTrack* mediaTrack, bool owned);
    void updateHostTrack(IZuHostTrack* hostTrack, ZuMediaTrack* mediaTrack);
    void placeClip(ZuMediaClip* clip, IZuHostTrack* hostTrack, IZuHostProjectEdit* edit);
    bool isClipOnTrack(IZuHostTrack* hostTrack, ZuMediaClip* clip);
    // Start and length of the host media from the clip, compared after
    // rounding; true when either changed.
    bool updateHostMedia(ZuMediaClip* clip, IZuHostMedia* hostMedia, IZuHostProjectEdit* edit);
    void moveToFolder(IZuHostTrack* hostTrack, IZuHostTrack* hostFolder);
    void applyPlugins(ZuMediaTrack* mediaTrack, IZuHostTrack* hostTrack);
    // The "Volume" of the track's channel, or null.
    QGuiValue* channelVolume(ZuMediaTrack* mediaTrack);

    IZuHostProject* hostProject() const { return m_hostProject; }
    ZuMediaProject* mediaProject() const { return m_mediaProject.data(); }

private:
    // A begun edit of the kind (0 tracks, 1 clips), or null.
    IZuHostProjectEdit* beginEdit(int kind);
    // The host track of the id anywhere in the project, or null.
    IZuHostTrack* findHostTrack(std::uint64_t id, int kindMask);

    QPointer<ZuMediaProject> m_mediaProject;
    IZuHostProject* m_hostProject = nullptr;
};
