#pragma once

#include "views/zutableitem.h"

#include <QPointer>

class ZuMediaTrack;

// The model role of a track row's sync type (the first user role plus 1).
constexpr int kCovaTrackSyncRole = Qt::UserRole + 1;
// The sync type's meta type, an integer registered once as
// "CovaTrackSyncType": 1 synchronised, 0 left out.
int covaTrackSyncMetaType();

// One cell of the tracks page: a track and whether it takes part in the
// cloud synchronisation.
class CovaTracksTableItem : public ZuTableItem
{
    Q_OBJECT

public:
    CovaTracksTableItem(QObject* parent, ZuMediaTrack* track);

    int syncType() const { return m_syncType; }
    void setSyncType(int syncType) { m_syncType = syncType; }
    ZuMediaTrack* track() const { return m_track; }

private:
    int m_syncType = 0;
    QPointer<ZuMediaTrack> m_track;
};
