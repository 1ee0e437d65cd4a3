/*
 * Converts between a fader's display position and handle pixels, in both directions. The handle
 * can travel the track length minus its own length.
 */
#include "controls/fadertrack.h"

#include "controls/controlvalues.h"

#include <QMouseEvent>

#include <algorithm>

QPoint handlePlaceOnTrack(const QSize& track, const QSize& handle, double position, bool horizontal)
{
    if (horizontal)
        return QPoint(int((track.width() - handle.width()) * position), 0);
    const int range = track.height() - handle.height();
    // Pixel rows grow downwards, so the offset is inverted: track 100, handle 20, position 0.25
    // gives 80 - 20 = 60.
    return QPoint(0, range - int(range * position));
}

bool trackPositionAt(const QMouseEvent* event, const QSize& track, const QSize& handle, bool horizontal,
                     double* position)
{
    if (!event || !position)
        return false;
    const QPoint point = roundedPosition(event);
    int range = 0;
    int p = 0;
    if (horizontal) {
        range = track.width() - handle.width();
        p = std::min(range, std::max(0, point.x() - handle.width() / 2));
    } else {
        range = track.height() - handle.height();
        // Same sizes, y 30: 100 - 10 - 30 = 60, and 60 / 80 is 0.75.
        p = std::min(range, std::max(0, track.height() - handle.height() / 2 - point.y()));
    }
    // Also guards the division below.
    if (range <= 0)
        return false;
    *position = double(p) / range;
    return true;
}
