/*
 * Draws symbols as vector shapes at any size. drawGlyph is the entry: it maps a 24 x 24 grid onto
 * the largest centred square of the box, then drawOnGrid picks the shapes for one enumerator in
 * grid coordinates. The helpers share the painter's pen and brush as their state, so solid or
 * outline, or a pen set by hand, has to come before the shapes it applies to. drawGlyph saves the
 * painter before changing it and restores it afterwards, so these settings don't reach the caller.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr double kGrid = 24.0;
constexpr double kStroke = 2.0;

void polygon(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolygon(QPolygonF(QVector<QPointF>(points)));
}

void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(QPolygonF(QVector<QPointF>(points)));
}

// An arrow head at the tip, pointing along the direction from -> tip.
void arrowHead(QPainter& p, const QPointF& from, const QPointF& tip)
{
    // The line runs from the tip backwards, so turning it by 35 degrees to either side gives the
    // two barbs. setLength and setAngle keep the first point, the tip, in place. The barbs are 5
    // grid units long however far away the other point is; only its direction counts.
    const QLineF line(tip, from);
    QLineF side1 = line;
    side1.setLength(5.0);
    side1.setAngle(line.angle() + 35.0);
    QLineF side2 = line;
    side2.setLength(5.0);
    side2.setAngle(line.angle() - 35.0);
    polyline(p, {side1.p2(), tip, side2.p2()});
}

void cloudShape(QPainter& p, double dy)
{
    QPainterPath path;
    path.addEllipse(QPointF(8.0, 13.0 + dy), 4.5, 4.5);
    path.addEllipse(QPointF(13.0, 10.0 + dy), 6.0, 6.0);
    path.addEllipse(QPointF(17.5, 13.5 + dy), 4.0, 4.0);
    path.addRect(QRectF(8.0, 13.0 + dy, 9.5, 4.5));
    // The shapes overlap, and a painter path fills by the odd-even rule, so without simplified the
    // overlaps could come out as holes and an outline would show the inner edges. The lowest
    // points of the outer circles, 13 + 4.5 and 13.5 + 4, meet the rectangle's bottom at 17.5,
    // which makes the base flat.
    p.drawPath(path.simplified());
}

// x is the centre line. The shoulders reach 6.5 units to each side, plus half the 2-unit stroke,
// so x has to stay between 7.5 and 16.5 to remain inside the grid; the callers use 8, 9 and 16.
void person(QPainter& p, double x)
{
    p.drawEllipse(QPointF(x, 8.0), 3.5, 3.5);
    QPainterPath body;
    body.moveTo(x - 6.5, 20.0);
    body.cubicTo(x - 6.5, 13.0, x + 6.5, 13.0, x + 6.5, 20.0);
    p.drawPath(body);
}

// Sets pen and brush together, as outline does, so that a case can switch between the two without
// leftovers from the previous style.
void solid(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
}

void outline(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void drawOnGrid(QPainter& p, Glyph glyph, const QColor& c)
{
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Play:
        solid(p, c);
        polygon(p, {{7, 4}, {20, 12}, {7, 20}});
        break;
    case Glyph::Stop:
        solid(p, c);
        p.drawRect(QRectF(6, 6, 12, 12));
        break;
    case Glyph::Rewind:
        solid(p, c);
        polygon(p, {{12, 5}, {3, 12}, {12, 19}});
        polygon(p, {{21, 5}, {12, 12}, {21, 19}});
        break;
    case Glyph::Wind:
        solid(p, c);
        polygon(p, {{3, 5}, {12, 12}, {3, 19}});
        polygon(p, {{12, 5}, {21, 12}, {12, 19}});
        break;
    case Glyph::Record:
        solid(p, c);
        p.drawEllipse(QPointF(12, 12), 7, 7);
        break;
    case Glyph::Cycle:
        outline(p, c);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 30 and spanning 300 ends at 330, which leaves a 60-degree gap on the right for the arrow
        // head.
        p.drawArc(QRectF(4, 5, 16, 14), 30 * 16, 300 * 16);
        arrowHead(p, {17, 4}, {20.5, 8.5});
        break;
    case Glyph::ReturnToZero:
        solid(p, c);
        p.drawRect(QRectF(4, 5, 3, 14));
        polygon(p, {{20, 5}, {9, 12}, {20, 19}});
        break;
    case Glyph::Sync:
        outline(p, c);
        p.drawArc(QRectF(4, 4, 16, 16), 20 * 16, 140 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, 140 * 16);
        arrowHead(p, {7, 6}, {4.5, 10});
        arrowHead(p, {17, 18}, {19.5, 14});
        break;
    case Glyph::Mixer:
        outline(p, c);
        for (double x : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(x, 4), QPointF(x, 20));
        solid(p, c);
        p.drawRect(QRectF(3.5, 13, 5, 3));
        p.drawRect(QRectF(9.5, 7, 5, 3));
        p.drawRect(QRectF(15.5, 11, 5, 3));
        break;
    case Glyph::Metronome:
        outline(p, c);
        polygon(p, {{8, 3}, {16, 3}, {20, 21}, {4, 21}});
        p.drawLine(QPointF(12, 17), QPointF(17, 6));
        break;
    case Glyph::Undo:
    case Glyph::Redo: {
        outline(p, c);
        const bool undo = glyph == Glyph::Undo;
        QPainterPath path;
        // Redo is undo mirrored at x = 12, so each pair of x values adds up to 24, such as 5 and
        // 19 or 22 and 2.
        path.moveTo(undo ? 5 : 19, 10);
        path.lineTo(undo ? 14 : 10, 10);
        path.cubicTo(undo ? 22 : 2, 10, undo ? 22 : 2, 20, undo ? 13 : 11, 20);
        p.drawPath(path);
        arrowHead(p, {undo ? 12.0 : 12.0, 10}, {undo ? 5.0 : 19.0, 10});
        break;
    }
    case Glyph::Save:
        outline(p, c);
        polygon(p, {{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}});
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case Glyph::Folder:
        outline(p, c);
        polygon(p, {{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}});
        p.drawLine(QPointF(3, 11), QPointF(21, 11));
        break;
    case Glyph::Plus:
        outline(p, c);
        p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Minus:
        p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Pointer:
        solid(p, c);
        polygon(p, {{6, 3}, {18, 14}, {12.5, 14.5}, {15.5, 21}, {13, 22}, {10, 15.5}, {6, 19}});
        break;
    case Glyph::Scissors:
        outline(p, c);
        p.drawLine(QPointF(6, 3), QPointF(15, 16));
        p.drawLine(QPointF(18, 3), QPointF(9, 16));
        p.drawEllipse(QPointF(7.5, 18.5), 3.0, 3.0);
        p.drawEllipse(QPointF(16.5, 18.5), 3.0, 3.0);
        break;
    case Glyph::Eraser:
        p.save();
        // Moves the origin to the grid's centre, so the rotation turns the eraser about its own
        // middle: the two rectangles together span -9 to 9.
        p.translate(12, 12);
        p.rotate(-40);
        p.setPen(QPen(c, 1.5));
        p.setBrush(c);
        p.drawRect(QRectF(-9, -4.5, 7, 9));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(-2, -4.5, 11, 9));
        p.restore();
        break;
    case Glyph::Close:
        p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::Cloud:
        solid(p, c);
        cloudShape(p, 0.0);
        break;
    case Glyph::CloudUp:
    case Glyph::CloudDown: {
        outline(p, c);
        // Lifted by 2, the cloud has its base at 15.5 and leaves the shaft visible below it down
        // to 22. Swapping the two points given to arrowHead turns the arrow; the shaft is the same
        // for both.
        cloudShape(p, -2.0);
        const bool up = glyph == Glyph::CloudUp;
        p.drawLine(QPointF(12, 11), QPointF(12, 22));
        arrowHead(p, {12, up ? 22.0 : 11.0}, {12, up ? 11.0 : 22.0});
        break;
    }
    case Glyph::House:
        solid(p, c);
        polygon(p, {{12, 3}, {22, 12}, {19, 12}, {19, 21}, {14, 21}, {14, 15}, {10, 15}, {10, 21},
                    {5, 21}, {5, 12}, {2, 12}});
        break;
    case Glyph::Envelope:
        outline(p, c);
        p.drawRect(QRectF(3, 6, 18, 12));
        polyline(p, {{3, 6}, {12, 13}, {21, 6}});
        break;
    case Glyph::PersonPlus:
    case Glyph::PersonMinus:
        outline(p, c);
        person(p, 9.0);
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
        if (glyph == Glyph::PersonPlus)
            p.drawLine(QPointF(19, 7), QPointF(19, 13));
        break;
    case Glyph::Friends:
        outline(p, c);
        person(p, 8.0);
        person(p, 16.0);
        break;
    case Glyph::Key:
        outline(p, c);
        p.drawEllipse(QPointF(7.5, 12), 4.0, 4.0);
        polyline(p, {{11.5, 12}, {21, 12}, {21, 16}});
        p.drawLine(QPointF(17, 12), QPointF(17, 15));
        break;
    case Glyph::Search:
        outline(p, c);
        p.drawEllipse(QPointF(10, 10), 6.0, 6.0);
        p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Glyph::Chat:
        outline(p, c);
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 3, 3);
        polyline(p, {{8, 16}, {7, 21}, {13, 16}});
        break;
    case Glyph::Download:
    case Glyph::Upload: {
        outline(p, c);
        const bool down = glyph == Glyph::Download;
        p.drawLine(QPointF(12, 3), QPointF(12, 16));
        arrowHead(p, {12, down ? 3.0 : 16.0}, {12, down ? 16.0 : 3.0});
        polyline(p, {{4, 15}, {4, 21}, {20, 21}, {20, 15}});
        break;
    }
    case Glyph::LogIn:
    case Glyph::LogOut: {
        outline(p, c);
        polyline(p, {{13, 4}, {20, 4}, {20, 20}, {13, 20}});
        const bool in = glyph == Glyph::LogIn;
        p.drawLine(QPointF(3, 12), QPointF(15, 12));
        arrowHead(p, {in ? 3.0 : 15.0, 12}, {in ? 15.0 : 3.0, 12});
        break;
    }
    case Glyph::Grip:
        solid(p, c);
        for (double x : {8.0, 16.0})
            for (double y : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(x, y), 2.0, 2.0);
        break;
    case Glyph::Editor:
        outline(p, c);
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 8), QPointF(21, 8));
        break;
    case Glyph::Power:
        outline(p, c);
        // Runs from 120 through 360 to 420, that is 60 degrees, so the gap is at the top, where
        // the vertical stroke stands.
        p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    case Glyph::Check:
        p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        polyline(p, {{4, 13}, {10, 19}, {20, 5}});
        break;
    }
}

} // namespace

void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour)
{
    if (glyph == Glyph::None || box.isEmpty())
        return;
    const double side = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For a 30 x 24 box the side is 24, the origin moves to (15 - 12, 12 - 12) = (3, 0) and the
    // scale is 1. Translation has to come before scaling, since the offset is in box units. Pen
    // widths scale as well: a 2-unit stroke in a 16-pixel box is about 1.3 pixels wide.
    painter.translate(box.center().x() - side / 2.0, box.center().y() - side / 2.0);
    painter.scale(side / kGrid, side / kGrid);
    drawOnGrid(painter, glyph, colour);
    painter.restore();
}
