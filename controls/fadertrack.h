#pragma once

#include <QPoint>
#include <QSize>

class QMouseEvent;

// The track geometry shared by the faders whose handle slides along the
// whole widget (QGuiFader, QGuiFaderMeter). Sizes are in device-independent
// pixels; value 1 puts the handle at the right or top end.

// Where the handle's top-left corner sits for a display position (0..1):
// (trunc((W - hw) * p), 0) on a horizontal track, (0, (H - hh) -
// trunc((H - hh) * p)) on a vertical one.
QPoint handlePlaceOnTrack(const QSize& track, const QSize& handle, double position, bool horizontal);

// The linear position (0..1) under the event's point, each coordinate
// rounded, with the handle's middle under the cursor. False, and the
// position untouched, when the track is no longer than the handle: such a
// track has no position to give.
bool trackPositionAt(const QMouseEvent* event, const QSize& track, const QSize& handle, bool horizontal,
                     double* position);
