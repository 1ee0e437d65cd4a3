#pragma once

#include "framework/qguicontrol.h"

#include <QPixmap>
#include <QWidget>

// One frame of a filmstrip image, chosen by the bound value (0..1 over the
// frames); a click sets the value from the click position along one axis,
// or a fixed value. Frames lie side by side (horizontal strip) or top to
// bottom. With the value's user flag set, display and clicks use a squared
// curve.
class QGuiMovie : public QWidget, public QGuiControl
{
    Q_OBJECT

public:
    // A frame count below 1 counts as 1.
    QGuiMovie(QWidget* parent, const QString& imageFile, int numMaps, bool horizontalStrip, bool mouseOpposite);

    void setMouseDisabled(bool disabled) { m_mouseDisabled = disabled; }
    bool isMouseDisabled() const { return m_mouseDisabled; }
    // A click sets this value wherever it lands; below 0 for none.
    void setFixedMouseValue(double value) { m_fixedMouseValue = value; }
    double fixedMouseValue() const { return m_fixedMouseValue; }
    // The axis clicks measure: x when true, y (bottom up) otherwise.
    void setMouseHorizontal(bool horizontal) { m_mouseHorizontal = horizontal; }
    bool isMouseHorizontal() const { return m_mouseHorizontal; }
    // Moves with a button held are ignored instead of acting as clicks.
    void setDragIgnored(bool ignored) { m_dragIgnored = ignored; }
    bool isDragIgnored() const { return m_dragIgnored; }

    int numMaps() const { return m_numMaps; }
    bool isHorizontalStrip() const { return m_horizontalStrip; }
    // The frame a display position (0..1) selects.
    int frameIndex(double position) const;

    // Whether a value from a click may be set; every value in the base.
    virtual bool acceptValue(double value);
    // The display position: the value, squared-curved under the user flag, clamped to 0..1.
    virtual double frameValue() const;
    // Draws the frame of the strip that the position selects at (0, 0).
    virtual void drawFrame(QPainter* painter, const QPixmap& pixmap, double position);

    void updateControl(double value) override;

signals:
    void buttonPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    const QPixmap& pixmap() const { return m_pixmap; }
    double frameWidth() const { return m_frameWidth; }
    double frameHeight() const { return m_frameHeight; }
    // The click position along the width, 0..1 from the left; -1 for an empty widget.
    double horizontalPosition(const QMouseEvent* event) const;

private:
    // Sets the value a press or a held move at the event's position means.
    void applyMouse(QMouseEvent* event);

    QPixmap m_pixmap;
    double m_frameWidth = 0.0;
    double m_frameHeight = 0.0;
    double m_fixedMouseValue = -1.0;
    int m_numMaps = 1;
    bool m_horizontalStrip = false;
    bool m_mouseDisabled = false;
    bool m_mouseHorizontal = false;
    bool m_mouseOpposite = false;
    bool m_dragIgnored = false;
    bool m_editing = false;
};
