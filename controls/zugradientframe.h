#pragma once

#include <QColor>

// The shared look of the controls' gradient frames: three colours and the
// factor of the gradient, set once at start-up.
class ZuGradientFrame
{
public:
    // Sets the shared colours (top, bottom, opaque) and the factor.
    static void setGradientColors(const QColor& top, const QColor& bottom,
                                  const QColor& opaque, double factor);

    static QColor topColor();
    static QColor bottomColor();
    static QColor opaqueColor();
    static double gradientFactor();
};
