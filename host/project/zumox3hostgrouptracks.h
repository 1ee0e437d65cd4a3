#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QList>

class IZuHostTrack;

// The process-wide list of group tracks; nothing puts tracks into it.
class ZuMox3HostGroupTracks : public ZuSingleton<ZuMox3HostGroupTracks, ZuObject>
{
public:
    explicit ZuMox3HostGroupTracks(ZuObject* owner);

    QList<IZuHostTrack*> groupTracks() const { return m_groupTracks; }

private:
    QList<IZuHostTrack*> m_groupTracks;
};
