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

GradientLook& gradientLook()
{
    static GradientLook shared;
    return shared;
}

} // namespace

void ZuGradientFrame::setGradientColors(const QColor& top, const QColor& bottom,
                                        const QColor& opaque, double factor)
{
    gradientLook() = GradientLook{top, bottom, opaque, factor};
}

QColor ZuGradientFrame::topColor() { return gradientLook().top; }
QColor ZuGradientFrame::bottomColor() { return gradientLook().bottom; }
QColor ZuGradientFrame::opaqueColor() { return gradientLook().opaque; }
double ZuGradientFrame::gradientFactor() { return gradientLook().factor; }
