#pragma once

// A track of the host's project as the module sees it. The track tree
// gives it its operations; until then it only names the type.
class IZuHostTrack
{
protected:
    virtual ~IZuHostTrack() = default;
};
