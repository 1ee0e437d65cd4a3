/*
 * Overrides both input handlers without calling QScrollArea's, so its own scrolling never runs and
 * Qt offers the ignored event to the parent.
 */
#include "views/tracklistscrollarea.h"

#include <QKeyEvent>
#include <QWheelEvent>

TrackListScrollArea::TrackListScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

void TrackListScrollArea::wheelEvent(QWheelEvent* event)
{
    ignoreEvent(event);
}

void TrackListScrollArea::keyPressEvent(QKeyEvent* event)
{
    ignoreEvent(event);
}

void TrackListScrollArea::ignoreEvent(QEvent* event)
{
    event->ignore();
}
