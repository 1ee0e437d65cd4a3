/*
 * Registers the sync type's name on first use and ties a table cell to its track.
 */
#include "cova/shell/covatrackstableitem.h"

#include "media/zumediatrack.h"

#include <QMetaType>

int covaTrackSyncMetaType()
{
    static const int type = qRegisterMetaType<int>("CovaTrackSyncType");
    return type;
}

CovaTracksTableItem::CovaTracksTableItem(QObject* parent, ZuMediaTrack* track)
    : ZuTableItem(parent)
    , m_track(track)
{
}
