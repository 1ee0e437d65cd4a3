#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class QGuiValue;
class ZuTimelineView;

// The play cursor: a one-pixel line over the editor that stands at the
// transport's position on the ruler's scale. GUI thread.
class ZuTimelineCursor : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    ZuTimelineCursor(ZuTimelineView* ruler, int horizontalOffset, QWidget* parent, ZuObject* owner);

    // Pixels added to the computed x.
    virtual void setXOffset(int offset);
    // The y position; repaints.
    virtual void setTop(int top);
    int xOffset() const { return m_xOffset; }
    int top() const { return m_top; }

public slots:
    // Moves the cursor to the play position, or hides it off the ruler.
    // Repaints go to QWidget::update.
    void update();
    void paintEvent(QPaintEvent* event) override;
    void valueChanged(QGuiValue* v);

private:
    QPointer<ZuTimelineView> m_ruler;
    int m_xOffset = 0;
    int m_top = 0;
};
