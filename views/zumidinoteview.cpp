/*
 * Paints a note as a solid block, filling the whole widget with its current colour.
 */
#include "views/zumidinoteview.h"

#include <QPainter>

ZuMidiNoteView::ZuMidiNoteView(const ZuMidiEvent& noteOn, QWidget* parent)
    : QWidget(parent)
    , m_color(Qt::red)
    , m_event(noteOn)
{
}

void ZuMidiNoteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}
