#pragma once

#include "host/access/izuhostbase.h"

#include <QString>

class IZuHostAudioClip;
class IZuHostTrack;

// One named change of the host's project.
class IZuHostProjectEdit : public IZuHostBase
{
public:
    // Inserts the track's host object into the project's container.
    virtual void addTrack(IZuHostTrack* track) = 0;
    // Kinds 0 (tracks), 1 (clips) and 2; others do nothing.
    virtual void begin(int kind) = 0;
    // Moves the track's host object into the folder's container.
    virtual void moveTrack(IZuHostTrack* track, IZuHostTrack* folder, int flag) = 0;
    // Places the clip's audio event between the clip's times.
    virtual void placeAudioEvent(IZuHostAudioClip* clip, IZuHostTrack* track, IZuHostTrack* otherTrack) = 0;
    virtual void setName(const QString& name) = 0;

protected:
    ~IZuHostProjectEdit() = default;
};
