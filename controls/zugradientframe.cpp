#include "controls/zugradientframe.h"

namespace {

// GUI thread only.
struct GradientLook
{
    QColor top;
    QColor bottom;
    QColor opaque;
    double factor = 0.0;
};

GradientLook& look()
{
    static GradientLook shared;
    return shared;
}

} // namespace

void ZuGradientFrame::setGradientColors(const QColor& top, const QColor& bottom,
                                        const QColor& opaque, double factor)
{
    look() = GradientLook{top, bottom, opaque, factor};
}

QColor ZuGradientFrame::topColor() { return look().top; }
QColor ZuGradientFrame::bottomColor() { return look().bottom; }
QColor ZuGradientFrame::opaqueColor() { return look().opaque; }
double ZuGradientFrame::gradientFactor() { return look().factor; }
