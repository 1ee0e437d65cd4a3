#pragma once

#include <QDropEvent>
#include <QPoint>

// Hands a drag event on to another widget at that widget's own position:
// the handler gets a copy placed at pos, and its answer (accepted, drop
// action) comes back into the event.
template <typename Event, typename Handler>
void forwardDragEvent(Event* event, const QPoint& pos, Handler handler)
{
    Event copy(pos, event->possibleActions(), event->mimeData(), event->mouseButtons(),
               event->keyboardModifiers());
    copy.setDropAction(event->dropAction());
    copy.setAccepted(false);
    handler(&copy);
    event->setDropAction(copy.dropAction());
    event->setAccepted(copy.isAccepted());
}
