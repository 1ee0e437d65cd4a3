/*
 * Turns a pan position into its caption: C at the exact centre, otherwise L or R with the number
 * of steps from it, after the value label if there is one.
 */
#include "controls/zuguipanknob.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCentre = 0.5;
// Numbers far outside 0..1 are read at these bounds, so the arithmetic stays in range.
constexpr double kLowestValue = -1.0;
constexpr double kHighestValue = 2.0;

} // namespace

ZuGuiPanKnob::ZuGuiPanKnob(QWidget* parent, QGuiValue* value, const QString& imageFile, int numMaps,
                           bool keepAlpha)
    : QGuiKnob(parent, value, imageFile, numMaps, keepAlpha)
{
}

QString ZuGuiPanKnob::valueText(double number) const
{
    // NaN would pass through clamp and fail both comparisons below, so it is read as the centre.
    const double value = std::isnan(number) ? kCentre : std::clamp(number, kLowestValue, kHighestValue);
    const int range = panRange();
    const int half = range / 2;
    QString text;
    if (value == kCentre) {
        text = QStringLiteral("C");
    } else if (value < kCentre) {
        // With a range of 100, 0.25 gives 50 - 25, "L25"; 0 gives the full half and plain "L".
        const int c = half - int(value * range);
        text = c == half ? QStringLiteral("L") : QStringLiteral("L%1").arg(c);
    } else {
        const int c = int(value * range) - half;
        text = c == half ? QStringLiteral("R") : QStringLiteral("R%1").arg(c);
    }
    if (valueLabel().isEmpty())
        return text;
    return QStringLiteral("%1: %2").arg(valueLabel(), text);
}
