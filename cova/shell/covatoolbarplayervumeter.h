#pragma once

#include <QPointer>
#include <QWidget>

class QGuiValue;

// The stereo level meter of the compact player tool bar: two bars following
// the left and right level values (linear, 1.0 full scale) in dB above the
// floor.
class CovaToolbarPlayerVuMeter : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kFloorDb = -60.0;
    static constexpr double kRangeDb = 60.0;

    // The values may be null and are not owned.
    CovaToolbarPlayerVuMeter(QWidget* parent, QGuiValue* left, QGuiValue* right);

    // The bars as fractions of the range; 0 at or below the floor.
    double leftBar() const { return m_leftBar; }
    double rightBar() const { return m_rightBar; }
    // A linear level as a bar fraction.
    static double barOf(double level);

public slots:
    void valueChanged(QGuiValue* value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QGuiValue> m_left;
    QPointer<QGuiValue> m_right;
    double m_leftBar = 0.0;
    double m_rightBar = 0.0;
};
