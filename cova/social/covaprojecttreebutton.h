#pragma once

#include "controls/qguionoffbutton.h"

#include <QColor>
#include <QRect>

class CovaProjectTreeView;

// A group button of the project browser: an on/off button that also paints
// a small marker in its group's colours.
class CovaProjectTreeButton : public QGuiOnOffButton
{
    Q_OBJECT

public:
    CovaProjectTreeButton(CovaProjectTreeView* parent, const QString& text, QGuiValue* value,
                          const QString& imagePath, bool momentary, bool stackedFrames);

    // The marker: a rectangle filled top to bottom from the start colour to
    // the end colour, drawn while the flag is set.
    void setMarkerRect(const QRect& rect) { m_markerRect = rect; }
    QRect markerRect() const { return m_markerRect; }
    void setMarkerColors(const QColor& start, const QColor& end);
    QColor markerStartColor() const { return m_markerStartColor; }
    QColor markerEndColor() const { return m_markerEndColor; }
    void setMarker(bool marker) { m_marker = marker; }
    bool hasMarker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_markerRect;
    QColor m_markerStartColor;
    QColor m_markerEndColor;
    bool m_marker = false;
};
