// Recipes of the channel strips, meters, knobs, handles and icons.
#include "recipes.h"

#include "paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace recipe {

namespace {

constexpr double kSegmentPitch = 3.0; // two lit pixels and a gap
constexpr double kKnobSweep = 300.0; // degrees from value 0 to value 1
// Subtracting the sweep turns clockwise: value 0 is at 240 degrees, 0.5 at 90 (straight up) and 1
// at -60, so the open gap of 60 degrees is at the bottom.
constexpr double kKnobStart = 240.0; // value 0, counter-clockwise from 3 o'clock
// QPainter::drawArc takes its angles in sixteenths of a degree.
constexpr int kQtDegrees = 16;
constexpr int kVuSegments = 42;

const QColor kGroove(20, 22, 25);
const QColor kNameField(30, 33, 37);

QRectF frameOf(const FrameInfo& frame)
{
    return QRectF(QPointF(0, 0), frame.size);
}

// Blends each channel, alpha included, in a straight line: t = 0 gives a and t = 1 gives b, and t
// is expected to stay between them. From kPanel to kAccent at 0.55, red goes from 48 to about 90.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void groove(QPainter& p, const QRectF& rect)
{
    // Half the shorter side as radius rounds the ends: a groove of 38 x 3 gets 1.5.
    paint::panel(p, rect, kGroove, paint::kBorder, qMin(rect.width(), rect.height()) / 2.0);
}

// The strip behind a channel panel; selected strips glow in the accent.
void stripFace(QPainter& p, const QRectF& r, bool selected)
{
    if (selected)
        paint::gradientPanel(p, r, mix(paint::kPanel, paint::kAccent, 0.55), paint::kPanel,
                             paint::kAccent, paint::kFaceRadius);
    else
        paint::gradientPanel(p, r, paint::kPanel, paint::kBackground, paint::kBorder, paint::kFaceRadius);
}

void nameField(QPainter& p, const QRectF& rect)
{
    // The invalid colour makes the panel draw no border.
    paint::panel(p, rect, kNameField, QColor(), 2.0);
}

void swatchFrame(QPainter& p, const QRectF& rect)
{
    // Grown by a pixel on every side, so the outline lies just outside the given area. For (214,
    // 4, 28, 11) it runs from x 213 to 243 and from y 3 to 16.
    paint::panel(p, rect.adjusted(-1, -1, 1, 1), Qt::transparent, paint::kBorder, 1.0);
}

// Segments along the long side; lit ones run from the accent at the start
// (left or bottom) to cyan at the end.
void segments(QPainter& p, const QRectF& r, bool lit, double litFraction)
{
    // A square area counts as horizontal.
    const bool horizontal = r.width() >= r.height();
    const double length = horizontal ? r.width() : r.height();
    // This dark ground is what shows in the gaps between segments, so it has to be painted first.
    p.fillRect(r, kGroove);
    // A segment is drawn only if its two pixels fit whole; the gap after it need not. A length of
    // 11 holds four segments, starting at 0, 3, 6 and 9, while a length of 10 holds three.
    for (double s = 0; s + kSegmentPitch - 1.0 <= length; s += kSegmentPitch) {
        const double t = s / length;
        // t is taken at the segment's start and is below 1 for every one, so a fraction of 1.0
        // lights them all and 0 lights none.
        const bool on = lit && t < litFraction;
        const QColor colour = on ? mix(paint::kAccent, paint::kCyan, t) : paint::kPanel;
        // Vertical meters count upwards from the bottom edge, since y grows downwards.
        const QRectF segment = horizontal ? QRectF(r.left() + s, r.top(), kSegmentPitch - 1.0, r.height())
                                          : QRectF(r.left(), r.bottom() - s - (kSegmentPitch - 1.0),
                                                   r.width(), kSegmentPitch - 1.0);
        p.fillRect(segment, colour);
    }
}

} // namespace

Recipe trackStrip()
{
    // The positions below are fixed pixels that match the controls laid over the strip; they do
    // not follow the frame size, so moving a control means changing them here too.
    return [](QPainter& p, const FrameInfo& f) {
        stripFace(p, frameOf(f), f.index == 1);
        groove(p, QRectF(166, 8, 38, 3)); // under the pan fader at (164, 4)
        // The groove's middle is 166 + 38 / 2 = 185, so a mark one pixel wide starts at 184.5.
        p.fillRect(QRectF(184.5, 5, 1, 2), paint::kBorder); // its centre
        nameField(p, QRectF(2, 21, 155, 15));
        swatchFrame(p, QRectF(214, 4, 28, 11));
    };
}

Recipe mixerStrip()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        stripFace(p, r, f.index == 1);
        groove(p, QRectF(5, 64, 38, 3)); // pan fader at (3, 60)
        p.fillRect(QRectF(23.5, 61, 1, 2), paint::kBorder);
        groove(p, QRectF(16, 83, 3, 172)); // level fader at (0, 73), 35 x 192
        // Nine ticks, 21.5 apart, span 8 x 21.5 = 172, the height of the groove: the first is at y
        // = 83 and the last at 255.
        for (int tick = 0; tick <= 8; ++tick)
            p.fillRect(QRectF(22, 83 + tick * 21.5, 5, 1), paint::kBorder);
        nameField(p, QRectF(1, 260, 49, 16));
        swatchFrame(p, QRectF(1, 280, 48, 15));
    };
}

Recipe meter(bool lit)
{
    return [lit](QPainter& p, const FrameInfo& f) {
        // The full fraction makes the whole meter either lit or unlit; the frame index plays no
        // part.
        segments(p, frameOf(f), lit, 1.0);
    };
}

Recipe segmentMeter()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        p.fillRect(r, kGroove);
        // The row takes 42 x 3 = 126 pixels, the gap after the last segment included. A frame 130
        // wide gives a left margin of 2; one narrower than 126 would push the first segments off
        // its edge.
        const double left = (r.width() - kVuSegments * kSegmentPitch) / 2.0;
        for (int s = 0; s < kVuSegments; ++s) {
            const double t = double(s) / kVuSegments;
            // The index is the number of lit segments: frame 0 shows none and frame 42 all, so the
            // full range takes 43 frames.
            const QColor colour = s < f.index ? mix(paint::kAccent, paint::kCyan, t) : paint::kPanel;
            p.fillRect(QRectF(left + s * kSegmentPitch, 0, kSegmentPitch - 1.0, r.height()), colour);
        }
    };
}

Recipe activityLight()
{
    return [](QPainter& p, const FrameInfo& f) {
        // The inset of 1.5 leaves one clear pixel outside the outline, as half the pen's width
        // takes the other 0.5.
        const QRectF r = frameOf(f).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(paint::kBorder, 1.0));
        // The frame's position is the blend weight: 0 keeps the panel colour and 1 gives full
        // cyan.
        p.setBrush(mix(paint::kPanel, paint::kCyan, f.position()));
        p.drawEllipse(r);
    };
}

Recipe knob(KnobKind kind)
{
    return [kind](QPainter& p, const FrameInfo& f) {
        // Pure white is the knob widget's transparency (it reads no alpha):
        // the knob stands on white as a hard-edged dark disc, and everything
        // blended is drawn inside the disc.
        const QRectF r = frameOf(f);
        p.fillRect(r, Qt::white);
        const QPointF c = r.center();
        const double radius = qMin(r.width(), r.height()) / 2.0;
        // Smoothing must be off for the disc: blended edge pixels would be neither white nor dark,
        // and the widget would show them as a pale rim. It is switched on again once the disc is
        // down.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(paint::kBackground);
        p.drawEllipse(c, radius, radius);
        p.setRenderHint(QPainter::Antialiasing, true);

        // The ring's radius is 3 less than the disc's. With a pen 2 wide it covers radius - 4 to
        // radius - 2, so its smoothed edges never touch the white.
        const QRectF ring(c.x() - radius + 3.0, c.y() - radius + 3.0, 2 * radius - 6.0, 2 * radius - 6.0);
        const double v = f.position();
        const double angle = kKnobStart - kKnobSweep * v;

        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kGroove, 2.0, Qt::SolidLine, Qt::FlatCap));
        // A negative span runs clockwise, from value 0 over the top to value 1.
        p.drawArc(ring, int(kKnobStart * kQtDegrees), int(-kKnobSweep * kQtDegrees));
        // Level fills from the start of the scale, pan from the top in either direction. For pan,
        // a value of 0.25 gives an angle of 165 and a span of +75 to the left, 0.75 gives 15 and
        // -75 to the right, and 0.5 gives no arc.
        const double from = kind == KnobKind::Pan ? 90.0 : kKnobStart;
        p.setPen(QPen(paint::kCyan, 2.0, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, int(from * kQtDegrees), int(std::lround((angle - from) * kQtDegrees)));

        // The cap ends 1.5 pixels inside the ring's inner edge. Using the same number as corner
        // radius below turns its square into a circle.
        const double body = radius - 5.5;
        paint::gradientPanel(p, QRectF(c.x() - body, c.y() - body, 2 * body, 2 * body), paint::kBorder,
                             paint::kPanel, Qt::black, body);
        const double rad = angle * paint::kPi / 180.0;
        p.setPen(QPen(paint::kText, 1.5, Qt::SolidLine, Qt::RoundCap));
        // The sine is subtracted because angles run counter-clockwise while y grows downwards; at
        // 90 degrees the pointer ends straight above the centre.
        p.drawLine(c, QPointF(c.x() + std::cos(rad) * (body - 1.0), c.y() - std::sin(rad) * (body - 1.0)));
    };
}

// A cap with a grip line across the direction it slides in: tall handles
// slide sideways, wide ones up and down.
Recipe handle()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        // The corner radius is at most 2 and at most a third of the shorter side, so a handle 3
        // pixels thick gets 1.
        paint::gradientPanel(p, r, paint::kOnTop, paint::kOffBottom, Qt::black,
                             qMin(2.0, qMin(r.width(), r.height()) / 3.0));
        p.setPen(QPen(paint::kBackground, 1.0));
        // A square handle takes the second branch and gets a horizontal line.
        if (r.width() < r.height())
            p.drawLine(QPointF(r.center().x(), 2.0), QPointF(r.center().x(), r.height() - 2.0));
        else
            p.drawLine(QPointF(2.0, r.center().y()), QPointF(r.width() - 2.0, r.center().y()));
    };
}

Recipe faderTrack(const QRectF& grooveRect)
{
    return [grooveRect](QPainter& p, const FrameInfo& f) {
        paint::panel(p, frameOf(f), paint::kPanel, paint::kBorder, 3.0);
        // The groove is given in frame coordinates and drawn as it is, without being fitted to the
        // frame.
        groove(p, grooveRect);
    };
}

Recipe labelBackground()
{
    return [](QPainter& p, const FrameInfo& f) {
        paint::gradientPanel(p, frameOf(f), kGroove, paint::kBackground, paint::kBorder, 2.0);
    };
}

Recipe icon(Glyph glyph, const QColor& colour)
{
    return [glyph, colour](QPainter& p, const FrameInfo& f) {
        drawGlyph(p, glyph, frameOf(f), colour);
    };
}

Recipe iconOnFace(Glyph glyph)
{
    return [glyph](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        paint::face(p, r, false);
        drawGlyph(p, glyph, r.adjusted(4, 4, -4, -4), Qt::black);
    };
}

Recipe stateIcon(Glyph glyph)
{
    return [glyph](QPainter& p, const FrameInfo& f) {
        drawGlyph(p, glyph, frameOf(f), f.index == 1 ? paint::kCyan : paint::kBorder);
    };
}

Recipe presence(bool online)
{
    return [online](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f).adjusted(3, 3, -3, -3);
        p.setPen(QPen(online ? paint::kCyan : paint::kBorder, 1.5));
        // The offline mark is a hollow ring: its transparent brush leaves the middle as it was.
        p.setBrush(online ? paint::kCyan.darker(130) : Qt::transparent);
        p.drawEllipse(r);
    };
}

Recipe branch(bool open)
{
    return [open](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        p.setPen(Qt::NoPen);
        p.setBrush(paint::kText);
        QPolygonF triangle;
        // Open points down, closed points right. In a 12 x 12 frame the open tip is at (6, 10) and
        // the closed one at (10, 6).
        if (open)
            triangle << QPointF(1, 3) << QPointF(r.width() - 1, 3) << QPointF(r.width() / 2, r.height() - 2);
        else
            triangle << QPointF(3, 1) << QPointF(r.width() - 2, r.height() / 2) << QPointF(3, r.height() - 1);
        p.drawPolygon(triangle);
    };
}

// Frame 0 (a sort state other than 0) points down, frame 1 (state 0) up.
Recipe sortButtons()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        p.setPen(Qt::NoPen);
        p.setBrush(paint::kText);
        // The base is always 8 pixels wide around the middle; only the triangle's height follows
        // the frame.
        const double x0 = r.width() / 2 - 4, x1 = r.width() / 2 + 4;
        QPolygonF triangle;
        if (f.index == 0)
            triangle << QPointF(x0, 3) << QPointF(x1, 3) << QPointF(r.width() / 2, r.height() - 3);
        else
            triangle << QPointF(x0, r.height() - 3) << QPointF(x1, r.height() - 3) << QPointF(r.width() / 2, 3);
        p.drawPolygon(triangle);
    };
}

Recipe badge(Glyph glyph)
{
    return [glyph](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameOf(f);
        // Half the height as radius gives a pill shape, or a disc in a square frame, and the
        // invalid colour leaves out the border.
        paint::panel(p, r, paint::kCyan, QColor(), r.height() / 2.0);
        drawGlyph(p, glyph, r.adjusted(2, 1, -2, -1), paint::kBackground);
    };
}

} // namespace recipe
