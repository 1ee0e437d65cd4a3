#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <limits>

class ZuMediaClip;
class ZuTimelineView;

// The notes of a MIDI clip as a small piano roll: one rectangle per note,
// placed by time at the ruler's "xZoom" and by note number over 128 rows
// of the ruler's "yZoom" height, filled and framed in the clip's colour.
// The image paints the rectangles itself.
class ZuMidiImage : public QWidget
{
    Q_OBJECT

public:
    struct Note
    {
        int number = 0;
        QRect rect;
    };

    ZuMidiImage(ZuMediaClip* clip, ZuTimelineView* ruler, QWidget* parent);

    ZuMediaClip* clip() const { return m_clip; }
    // The note rectangles in the image's coordinates, in the order the
    // notes end.
    const QVector<Note>& notes() const { return m_notes; }

public slots:
    void clipChanged(ZuMediaClip* clip);
    // Rebuilds the note rectangles when the ruler's zoom moved.
    void timelineChanged();
    // Recolours the border and the notes without rebuilding them.
    void clipColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBorderColor();
    void buildNotes(double xZoom, double rowHeight);

    QPointer<ZuMediaClip> m_clip;
    QPointer<ZuTimelineView> m_ruler;
    // The style sheet's border colour; invalid without a clip.
    QColor m_borderColor;
    QColor m_noteColor;
    QVector<Note> m_notes;
    // The zoom the notes were built at; none yet while not finite.
    double m_builtXZoom = std::numeric_limits<double>::quiet_NaN();
    double m_builtRowHeight = std::numeric_limits<double>::quiet_NaN();
};
