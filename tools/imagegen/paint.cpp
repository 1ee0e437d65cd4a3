/*
 * Draws the shared building blocks of the images with QPainter: button faces, gradient panels,
 * captions and the word mark. A flat panel is passed on to the gradient one, and the captions and
 * the word mark take their font from one helper. Each drawing step that changes the painter saves
 * its state first and restores it after, so the caller's pen, brush and font survive. No state is
 * kept between calls, and antialiasing is left as the caller set it.
 */
#include "paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace paint {

namespace {

constexpr int kWaveSteps = 48;
const char kFamily[] = "DejaVu Sans";
const char kProductName[] = "Orvanta";
// Bounds the shrinking in fittedCaption only; a smaller size asked for directly is still used.
constexpr int kSmallestCaption = 7;

} // namespace

QFont captionFont(double pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(kFamily));
    // Qt takes only whole pixel sizes above zero, so 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void face(QPainter& painter, const QRectF& rect, bool on)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, on ? kOnTop : kOffTop);
    gradient.setColorAt(1.0, on ? kOnBottom : kOffBottom);
    painter.save();
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(gradient);
    // The half-pixel inset centres the one-pixel pen inside the edge: a 20-pixel-wide rectangle
    // gets its outline from 0.5 to 19.5, which covers its outermost pixels and nothing beyond.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kFaceRadius, kFaceRadius);
    painter.restore();
}

void panel(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border,
           double radius)
{
    gradientPanel(painter, rect, fill, fill, border, radius);
}

void gradientPanel(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom,
                   const QColor& border, double radius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    painter.save();
    // An invalid border colour, such as QColor(), means no frame at all.
    painter.setPen(border.isValid() ? QPen(border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void caption(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour,
             double pixelSize, bool bold)
{
    painter.save();
    painter.setFont(captionFont(pixelSize, bold));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void fittedCaption(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour,
                   double pixelSize, bool bold, int alignment)
{
    QFont font = captionFont(pixelSize, bold);
    // Measures again after each one-pixel step. A start of 11 can drop to 10, 9, 8 and 7; at 7 the
    // loop ends even if the text is still too wide. Height is not checked.
    while (font.pixelSize() > kSmallestCaption
           && QFontMetricsF(font).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, alignment, text);
    painter.restore();
}

void wordMark(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    painter.save();
    const double h = rect.height();
    const QPointF centre(rect.left() + h / 2.0, rect.center().y());
    // The ring sits in a square of side h at the left end. A height of 36 gives a radius of 13.68
    // and leaves room for the pen.
    const double radius = h * 0.38;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, qMax(1.0, h / 14.0)));
    painter.drawEllipse(centre, radius, radius);

    QPainterPath wave;
    // The bound is inclusive, so 48 steps give 49 points. sin(pi t) brings the wave to the centre
    // line at both ends, while sin(4 pi t) gives two full periods within it.
    for (int i = 0; i <= kWaveSteps; ++i) {
        const double t = double(i) / kWaveSteps;
        const QPointF point(centre.x() - radius * 0.7 + radius * 1.4 * t,
                            centre.y() - radius * 0.45 * std::sin(kPi * t) * std::sin(4.0 * kPi * t));
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    painter.setPen(QPen(kCyan, qMax(1.0, h / 18.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(wave);

    // The name starts where the ring's square ends. Its size follows the height alone and is not
    // fitted, so the rectangle must be wide enough.
    const QRectF textRect(rect.left() + h, rect.top(), rect.width() - h, h);
    painter.setFont(captionFont(h * 0.5, true));
    painter.setPen(colour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kProductName));
    painter.restore();
}

} // namespace paint
