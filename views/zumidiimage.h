#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class ZuMediaClip;
class ZuTimelineView;

// The notes of a MIDI clip as a small piano roll: one rectangle per note,
// placed by time at the ruler's "xZoom" and by note number over 128 rows
// of the ruler's "yZoom" height, framed in the clip's colour.
class ZuMidiImage : public QWidget
{
    Q_OBJECT

public:
    ZuMidiImage(ZuMediaClip* clip, ZuTimelineView* ruler, QWidget* parent);

    ZuMediaClip* clip() const { return m_clip; }

public slots:
    void clipChanged(ZuMediaClip* clip);
    // Rebuilds the note rectangles.
    void timelineChanged();
    // Recolours the border and the notes without rebuilding them.
    void clipColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBorderColor();

    QPointer<ZuMediaClip> m_clip;
    QPointer<ZuTimelineView> m_ruler;
    // The style sheet's border colour; invalid without a clip.
    QColor m_borderColor;
};
