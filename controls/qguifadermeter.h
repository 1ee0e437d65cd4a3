#pragma once

#include "framework/qguivalue.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// A fader built from image labels (background and handle) with a row of
// level meters beside its track: VU meters reading their values as gains,
// or filmstrip movies. Positions always follow the squared curve. With VU
// meters the fader shows its level as "Volume: %1 dB".
class QGuiFaderMeter : public QWidget
{
    Q_OBJECT

public:
    // A meter frame count below 1 counts as 1. The meters sit at the given
    // cross position (x for a horizontal fader, y for a vertical one), the
    // spacing apart, in list order.
    QGuiFaderMeter(QWidget* parent, const QString& backgroundFile, const QString& handleFile,
                   const QString& meterFile, int meterFrames, QGuiValue* faderValue,
                   const QList<QGuiValue*>& meterValues, bool horizontal, int spacing, int meterX, int meterY,
                   bool vuMeters);

    // Makes "Volume: %1 dB" of the value the tooltip; with showNow, also
    // pops it up at the cursor at once.
    void updateVolumeToolTip(double value, bool showNow);

    QGuiValue* faderValue() const { return m_faderValue.data(); }
    bool isHorizontal() const { return m_horizontal; }
    bool hasVuMeters() const { return m_vuMeters; }
    // The meters, in the order of their values.
    QList<QWidget*> meters() const { return m_meters; }
    // Where the handle label sits now.
    QPoint handlePosition() const;

signals:
    void mouseReleased();

public slots:
    // Places the handle when the fader value changed; other values are ignored.
    void valueChanged(QGuiValue* value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QSize handleSize() const;

    QPointer<QGuiValue> m_faderValue;
    QPixmap m_handle;
    QLabel* m_backgroundLabel = nullptr;
    QLabel* m_handleLabel = nullptr;
    QList<QWidget*> m_meters;
    bool m_horizontal = false;
    bool m_vuMeters = false;
};
