#pragma once

#include "midi/zumidievent.h"

#include <QColor>
#include <QWidget>

// One note of a MIDI clip's image: a rectangle filled with its colour.
class ZuMidiNoteView : public QWidget
{
    Q_OBJECT

public:
    // Keeps a copy of the note-on event; red until recoloured.
    ZuMidiNoteView(const ZuMidiEvent& noteOn, QWidget* parent);

    void setColor(const QColor& color) { m_color = color; }
    QColor color() const { return m_color; }
    const ZuMidiEvent& noteOn() const { return m_event; }

public slots:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    ZuMidiEvent m_event;
};
