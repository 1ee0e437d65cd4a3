#pragma once

#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"

#include <QDial>
#include <QPixmap>
#include <QPointer>

// A rotary control drawn from a filmstrip (one frame per position, frame 0
// at value 0, the last at 1) on QDial's angle tracking, wheel and steps: the
// dial runs 0..10000 over 300 degrees and the value is its position /
// 10000. Ctrl+click restores the default; the value text can pop up as a
// tooltip.
class QGuiKnob : public QDial, public QGuiControl
{
    Q_OBJECT

public:
    static constexpr int kDialMaximum = 10000;
    static constexpr int kDialPageStep = 1000;

    // The value may be null. A frame count below 1 counts as 1. Without
    // keepAlpha, pure white pixels of the image are transparent.
    QGuiKnob(QWidget* parent, QGuiValue* value, const QString& imageFile, int numMaps, bool keepAlpha);

    // The text shown for a value: two decimals, after "<label>: " when a
    // label is set.
    virtual QString valueText(double value) const;
    void setValueLabel(const QString& label) { m_valueLabel = label; }
    QString valueLabel() const { return m_valueLabel; }
    // Pops the value text up on a Ctrl+click; makes it the tooltip at once.
    void setValueToolTipEnabled(bool enabled);
    bool isValueToolTipEnabled() const { return m_showValueToolTip; }
    // Pops the value text up beside the knob and makes it the tooltip.
    void showValueToolTip(double value);

    void setPanRange(int range) { m_panRange = range; }
    int panRange() const { return m_panRange; }
    int numMaps() const { return m_numMaps; }
    bool keepsAlpha() const { return m_keepAlpha; }
    QString imageFile() const { return m_imageFile; }
    // The bound value; null once it is destroyed.
    QGuiValue* boundValue() const { return m_value.data(); }
    bool isLocked() const { return m_locked; }
    // The filmstrip frame shown for the current value.
    int frameIndex() const;

    void updateControl(double value) override;

public slots:
    // The dial moved: the value follows.
    void dialSetValue(int position);
    // The point on the knob's rim for the current value.
    void value2point(QPoint& point);
    // Repaints on a change of the value.
    void valueChanged(QGuiValue* value);
    void setLocked(bool locked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Keys go to the parent.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts the dial where the value is, telling nobody.
    void followValue(double value);

    QPixmap m_pixmap;
    QString m_imageFile;
    QString m_valueLabel;
    QPointer<QGuiValue> m_value;
    int m_numMaps = 1;
    int m_panRange = 40;
    bool m_keepAlpha = false;
    bool m_showValueToolTip = false;
    bool m_locked = false;
};
