#pragma once

#include <QtGlobal>

// Cloud identifiers of a media project, a track or a clip.
struct ZuMediaId
{
    quint64 projectID = 0;
    quint64 mediaID = 0;
    quint64 channelID = 0;

    bool operator==(const ZuMediaId& other) const
    {
        return projectID == other.projectID && mediaID == other.mediaID
            && channelID == other.channelID;
    }
    bool operator!=(const ZuMediaId& other) const { return !(*this == other); }
};
