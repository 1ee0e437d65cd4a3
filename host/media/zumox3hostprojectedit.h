#pragma once

#include "framework/zuobject.h"
#include "host/media/izuhostprojectedit.h"
#include "host/access/zuhostcounted.h"

class ZuMox3HostProject;

namespace Tarvik {
class FUnknown;
class IHostProject;
class IHostProjectEdit;
}

// One named edit of a host project through the host's edit hook. Without
// the hook or the host objects an operation needs it does nothing.
class ZuMox3HostProjectEdit : public ZuObject, public ZuHostCounted<IZuHostProjectEdit>
{
public:
    // hostObject: asked for the edit hook (both may be null).
    ZuMox3HostProjectEdit(ZuMox3HostProject* mirror, Tarvik::FUnknown* hostObject);
    ~ZuMox3HostProjectEdit() override;

    // IZuHostProjectEdit
    void addTrack(IZuHostTrack* track) override;
    void begin(int kind) override;
    void moveTrack(IZuHostTrack* track, IZuHostTrack* folder, int flag) override;
    // Moves the event that plays the clip's host clip to the clip's start
    // and end in the first track's context and re-inserts it.
    void placeAudioEvent(IZuHostAudioClip* clip, IZuHostTrack* track, IZuHostTrack* otherTrack) override;
    void setName(const QString& name) override;

    bool hasEditHook() const { return m_editHook != nullptr; }
    // The host's edit hook (no reference added), or null.
    Tarvik::IHostProjectEdit* editHook() const { return m_editHook; }
    // The edit hook behind an edit of the module, or null.
    static Tarvik::IHostProjectEdit* editHookOf(IZuHostProjectEdit* edit);

protected:
    ZuObject* countedObject() override { return this; }

private:
    // The host object of a track mirror (no reference), or null.
    static Tarvik::FUnknown* hostTrackOf(IZuHostTrack* track);

    static constexpr int kLastKind = 2;

    Tarvik::FUnknown* m_container = nullptr;
    Tarvik::IHostProjectEdit* m_editHook = nullptr;
    Tarvik::IHostProject* m_hostProject = nullptr;
};
