#pragma once

#include "framework/zuobject.h"

#include <QPoint>
#include <QWidget>

// The clip canvas of the editor page as far as it is built: what the clip
// views call on it. It recognises no gestures, starts no drags and shows
// no drop indicator yet; its drag handlers are reachable by the clip views,
// which hand their drag events on to it.
class ZuMediaWorkspace : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    ZuMediaWorkspace(QWidget* parent, ZuObject* owner);

    // Whether a pan, swipe or pinch runs; clip views ignore the mouse then.
    bool isGestureActive() const;

    // Starts a drag of the selected clips from the global position.
    virtual void startClipDrag(QPoint globalPos);
    // Marks the time and height where an edit or a drop would land.
    virtual void showDropIndicator(double time, int y);
    virtual void hideDropIndicator();

    using QWidget::dragEnterEvent;
    using QWidget::dragMoveEvent;
    using QWidget::dropEvent;
};
