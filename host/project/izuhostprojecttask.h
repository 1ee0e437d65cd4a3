#pragma once

class IZuHostProject;
class IZuHostTrack;

// An object told about a host project mirror's changes.
class IZuHostProjectTask
{
public:
    // The host closes the project; the task is off the list already.
    virtual void projectDetached(IZuHostProject* project) = 0;
    virtual void hostProjectChanged(IZuHostProject* project) = 0;
    virtual void projectStored(IZuHostProject* project) = 0;
    virtual void trackChanged(IZuHostTrack* track) = 0;
    // Before the track's mirror is removed.
    virtual void trackRemoved(IZuHostTrack* track) = 0;
    virtual void tracksChanged() = 0;

protected:
    ~IZuHostProjectTask() = default;
};
