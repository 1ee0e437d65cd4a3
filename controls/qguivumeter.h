#pragma once

#include "framework/qguicontrol.h"

#include <QPixmap>
#include <QWidget>

// A level meter: the lit foreground image shows over the unlit background
// image in proportion to the bound value, from the bottom up (vertical) or
// from the left (wider than high). No peaks, no decay: each repaint shows
// the value as it is. Inside a fader meter the value is a gain (0..2) read
// through the gain curve.
class QGuiVuMeter : public QWidget, public QGuiControl
{
    Q_OBJECT

public:
    // Either image may be empty; the size comes from the foreground when it
    // exists, else from the background.
    QGuiVuMeter(QWidget* parent, const QString& backgroundFile, const QString& foregroundFile);

    // Reads the value as a gain: 1 - (1 - x / 2)^2 of x clamped to 0..2.
    void setGainCurve(bool on) { m_gainCurve = on; }
    bool gainCurve() const { return m_gainCurve; }
    bool isHorizontal() const { return m_horizontal; }
    // The lit share (0..1) of the current value.
    double level() const;

    void updateControl(double value) override;

public slots:
    // Rescales both images from their unscaled copies and fits the size to them.
    void scaleControl(double widthScaler, double heightScaler);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QPixmap m_unscaledBackground;
    QPixmap m_foreground;
    QPixmap m_unscaledForeground;
    QString m_backgroundFile;
    QString m_foregroundFile;
    bool m_horizontal = false;
    bool m_gainCurve = false;
};
