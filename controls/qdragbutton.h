#pragma once

#include "framework/qguivalue.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

// Drag source and drop target of a slot's XML content ("x-slot"): dragging
// out of the button sets the owner's value to 1 and carries the value's
// outgoing document; a drop from another drag button stores the document
// into this value and sets it to 2. Three frames top to bottom (dragged,
// normal, drop target), sized in pixels. Drags run through ZuDragRunner.
class QDragButton : public QAbstractButton
{
    Q_OBJECT

public:
    // The owner's value is not owned; without it the button starts no drag.
    QDragButton(QWidget* parent, const QString& imageFile, QGuiValue* value);

    QGuiValue* slotValue() const { return m_value.data(); }
    // 0 while dragging out, 2 while a valid drag hovers, 1 otherwise.
    int frameIndex() const { return m_frameIndex; }
    bool isDragging() const { return m_dragging; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startDrag();
    void showFrame(int index);

    QPixmap m_pixmap;
    QPointer<QGuiValue> m_value;
    int m_frameIndex = 1;
    bool m_dragging = false;
};
