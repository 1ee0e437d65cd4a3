#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QGuiValue;

// A self-painted fader whose track is a level meter: the meter image fills
// upward (or rightward) with the meter value, the handle follows the fader
// value through the chosen scale curve, and the tooltip shows the level
// as "%1 dB".
class ZuFaderMeter : public QWidget
{
    Q_OBJECT

public:
    // Scale curves: mouse position p to value v, and back for display.
    enum ScaleType {
        Linear = 0,   // v = p
        Log = 1,      // v = p^3
        InverseLog = 2, // v = cbrt(p)
        Square = 3,   // v = 1 - sqrt(1 - p)
    };

    // A negative meter offset moves the meter image right or down by its
    // size; a positive one moves nothing. An invalid handle rectangle takes
    // the handle image's size.
    ZuFaderMeter(QWidget* parent, QGuiValue* faderValue, QGuiValue* meterValue, const QString& handleFile,
                 const QString& meterFile, int meterXOffset, int meterYOffset, const QRect& handleRect);

    void setScaleType(int type) { m_scaleType = type; }
    int scaleType() const { return m_scaleType; }
    // The value a linear track position means, and the position a value is shown at.
    double valueFromPosition(double position) const;
    double positionFromValue(double value) const;

    // Makes "%1 dB" of the fader value the tooltip.
    void updateToolTip();

    bool isVertical() const;
    QRect meterRect() const { return m_meterRect; }
    QRect handleRect() const { return m_handleRect; }
    // Where the handle's middle was last drawn (the tooltip's anchor).
    QPoint handleCentre() const { return m_handleCentre; }

public slots:
    // Repaints on a change of either value.
    void valueChanged(QGuiValue* value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMeter(QPainter& painter);
    void paintHandle(QPainter& painter);

    QPointer<QGuiValue> m_faderValue;
    QPointer<QGuiValue> m_meterValue;
    QPixmap m_handle;
    QPixmap m_meter;
    QRect m_handleRect;
    QRect m_meterRect;
    QPoint m_handleCentre;
    int m_scaleType = Linear;
    int m_meterXOffset = 0;
    int m_meterYOffset = 0;
};
