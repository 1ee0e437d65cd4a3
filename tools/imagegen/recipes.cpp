// Recipes of the backgrounds, tabs and buttons.
#include "recipes.h"

#include "paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace recipe {

namespace {

constexpr int kAboutWaveSteps = 96;

// Where the shell's logo widget sits on the background, and how large it is.
const QRectF kLogoRect(884, 680, 120, 36);

const QColor kAboutTop(90, 90, 90);
const QColor kAboutBottom(50, 50, 50);
const QColor kOpaque(5, 6, 10);
const QColor kAboutAccent(0x20, 0x40, 0x80);
const QColor kMenuBackground(0xf0, 0xf0, 0xf0);
const QColor kArrowColor(60, 60, 60);
const QColor kRecordRed(220, 60, 60);
const QColor kToolFace(48, 55, 62, 150);
const QColor kDimmed = paint::kBorder;

// Recipes draw each frame from (0, 0) whatever its index, so the painter's origin must already be
// at that frame's corner.
QRectF frameRect(const FrameInfo& frame)
{
    return QRectF(QPointF(0, 0), frame.size);
}

// A glyph's box inside a face: square, centred, with a margin.
QRectF glyphBox(const QRectF& rect, double margin)
{
    // The shorter side decides: a 30 x 20 face with a margin of 5 gives a centred box of 10 x 10.
    // The margin must stay below half the shorter side, or the box has no size left.
    const double side = qMin(rect.width(), rect.height()) - 2.0 * margin;
    return QRectF(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
}

QColor glyphColour(Glyph glyph, bool on)
{
    // Only the Record glyph changes colour, and only in the on state.
    if (glyph == Glyph::Record && on)
        return kRecordRed;
    return Qt::black;
}

} // namespace

// Paints back to front: background, glow, ring, wave, frame. Ring, glow and wave are sized from
// the height, so only their horizontal centre follows the width.
Recipe aboutView()
{
    return [](QPainter& p, const FrameInfo& f) {
        const double w = f.size.width();
        const double h = f.size.height();
        QLinearGradient background(0, 0, 0, h);
        background.setColorAt(0.0, kAboutTop);
        background.setColorAt(0.8, kAboutBottom);
        background.setColorAt(1.0, kOpaque);
        p.fillRect(frameRect(f), background);

        const QPointF centre(w / 2.0, h * 0.42);
        const double radius = h * 0.26;
        // The gradient ends fully transparent at the same 1.6 radii where the ellipse ends, so the
        // glow fades out without a visible rim.
        QRadialGradient glow(centre, radius * 1.6);
        glow.setColorAt(0.0, kAboutAccent.lighter(160));
        glow.setColorAt(1.0, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius * 1.6, radius * 1.6);

        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kMenuBackground, 6.0));
        p.drawEllipse(centre, radius, radius);

        QPainterPath wave;
        // The wave runs 0.8 radii to each side of the centre, hence the width of 1.6, and so ends
        // inside the ring.
        const double left = centre.x() - radius * 0.8;
        const double width = radius * 1.6;
        // As in the word mark, sin(pi t) pins both ends to the centre line; here sin(6 pi t) gives
        // three full periods.
        for (int i = 0; i <= kAboutWaveSteps; ++i) {
            const double t = double(i) / kAboutWaveSteps;
            const QPointF point(left + width * t,
                                centre.y() - radius * 0.45 * std::sin(paint::kPi * t) * std::sin(6.0 * paint::kPi * t));
            if (i == 0)
                wave.moveTo(point);
            else
                wave.lineTo(point);
        }
        p.setPen(QPen(kAboutAccent.lighter(190), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wave);

        // The brush is still empty from the ring; with a filled one this rectangle would cover the
        // whole picture. The inset of 1 keeps the two-pixel pen inside the frame.
        p.setPen(QPen(kOpaque, 2.0));
        p.drawRect(frameRect(f).adjusted(1, 1, -1, -1));
    };
}

Recipe menuArrow()
{
    return [](QPainter& p, const FrameInfo& f) {
        // The width serves for both axes, so the frame is expected to be square. A size of 10
        // gives the corners (1, 2.5) and (9, 2.5) and the tip (5, 8).
        const double s = f.size.width();
        p.setPen(Qt::NoPen);
        p.setBrush(kArrowColor);
        const QPointF points[] = {{1.0, 2.5}, {s - 1.0, 2.5}, {s / 2.0, s - 2.0}};
        p.drawPolygon(points, 3);
    };
}

Recipe checkMark()
{
    // The points are fixed and ignore the frame. With half the pen's width added they reach x = 11
    // and y = 10.5, so a smaller frame would cut the mark off.
    return [](QPainter& p, const FrameInfo&) {
        p.setPen(QPen(kAboutAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF points[] = {{2.0, 6.5}, {5.0, 9.5}, {10.0, 2.5}};
        p.drawPolyline(points, 3);
    };
}

// Two blades crossing at the centre, the hot spot, with their finger rings.
Recipe scissorsCursor()
{
    return [](QPainter& p, const FrameInfo& f) {
        const double c = f.size.width() / 2.0;
        // The white pass must come first: black at 1.6 over white at 4.0 leaves a rim of 1.2 on
        // each side, which keeps the cursor visible on dark and light ground.
        for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
            const double width = colour == Qt::white ? 4.0 : 1.6;
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // The upper ends stay at y = 3 while the lower ends move with c, so the height of the
            // crossing depends on the frame size. For a width of 32, c is 16 and the blades cross
            // at about y = 15.5; much larger or smaller frames move the crossing away from the
            // centre.
            p.drawLine(QPointF(c - 9.0, 3.0), QPointF(c + 4.0, c + 5.0));
            p.drawLine(QPointF(c + 9.0, 3.0), QPointF(c - 4.0, c + 5.0));
            p.drawEllipse(QPointF(c - 6.0, c + 9.0), 3.5, 3.5);
            p.drawEllipse(QPointF(c + 6.0, c + 9.0), 3.5, 3.5);
        }
    };
}

// A tilted block whose tip lies on the centre.
Recipe eraserCursor()
{
    return [](QPainter& p, const FrameInfo& f) {
        const double c = f.size.width() / 2.0;
        // After this the origin is the frame's centre and the x axis points up and to the right,
        // since negative angles turn counter-clockwise. The transform is not undone here, so the
        // caller has to reset the painter before it draws another frame.
        p.translate(c, c);
        p.rotate(-45.0);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(0xe0, 0x80, 0x90));
        // Starting at x = 0 puts the middle of the block's short edge on the centre. The two parts
        // meet at x = 6 and together are 16 long and 8 wide.
        p.drawRect(QRectF(0.0, -4.0, 6.0, 8.0));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.0, -4.0, 10.0, 8.0));
    };
}

Recipe shellBackground(bool withLogo)
{
    return [withLogo](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0.0, paint::kPanel);
        gradient.setColorAt(0.35, paint::kBackground);
        gradient.setColorAt(1.0, paint::kBackground.darker(120));
        p.fillRect(r, gradient);
        p.setPen(QPen(paint::kBorder, 1.0));
        // At y = 0.5 the one-pixel pen covers exactly the top row of pixels.
        p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
        // The logo's place is fixed and does not scale with the frame, which must be at least 1004
        // x 716 to hold it (884 + 120 and 680 + 36).
        if (withLogo)
            paint::wordMark(p, kLogoRect, paint::kText);
    };
}

Recipe toolStrip()
{
    return [](QPainter& p, const FrameInfo& f) {
        // The panel's corners are rounded, so without this fill the frame's corners would stay
        // unpainted.
        p.fillRect(frameRect(f), paint::kBackground);
        paint::gradientPanel(p, frameRect(f), paint::kPanel.lighter(115), paint::kPanel, paint::kBorder);
    };
}

Recipe area()
{
    return [](QPainter& p, const FrameInfo& f) {
        paint::panel(p, frameRect(f), paint::kBackground, paint::kBorder);
    };
}

Recipe header()
{
    return [](QPainter& p, const FrameInfo& f) {
        paint::gradientPanel(p, frameRect(f), paint::kPanel, paint::kBackground, paint::kBorder);
    };
}

// The scroll bar's track, stretched between its 10-pixel end caps.
Recipe sliderTrack()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        // A groove 6 pixels wide in the middle, ending 2 pixels short of the top and bottom. The
        // corner radius of 3 is half its width, which rounds the ends.
        const QRectF groove(r.center().x() - 3.0, 2.0, 6.0, r.height() - 4.0);
        paint::panel(p, groove, paint::kBackground.darker(115), paint::kBorder, 3.0);
    };
}

Recipe tabFace()
{
    return [](QPainter& p, const FrameInfo& f) {
        // Frame 1 is the selected face; any other index gives the unselected one.
        const bool selected = f.index == 1;
        if (selected)
            paint::gradientPanel(p, frameRect(f), paint::kAccent, paint::kAccent.darker(140),
                                 paint::kAccent.lighter(120), paint::kFaceRadius);
        else
            paint::gradientPanel(p, frameRect(f), paint::kPanel, paint::kBackground, paint::kBorder,
                                 paint::kFaceRadius);
    };
}

Recipe tabRow(const QStringList& captions, TabParts parts)
{
    // The captions are captured by value, so the recipe can outlive the list passed in.
    return [captions, parts](QPainter& p, const FrameInfo& f) {
        const int n = captions.size();
        // The width is divided by the number of captions, so the list must not be empty.
        const double w = f.size.width() / n;
        for (int i = 0; i < n; ++i) {
            const QRectF tab(i * w, 0, w, f.size.height());
            // The frame index names the selected tab; an index outside the row selects none.
            const bool selected = i == f.index;
            // The tests here and below each exclude one part, so Both passes the two of them:
            // Captions skips the faces, Background skips the text.
            if (parts != TabParts::Captions) {
                // Each tab after the first starts one pixel later, which leaves a gap between
                // neighbours.
                const QRectF face = tab.adjusted(i == 0 ? 0 : 1, 0, 0, 0);
                if (selected)
                    paint::gradientPanel(p, face, paint::kAccent, paint::kAccent.darker(140),
                                         paint::kAccent.lighter(120), paint::kFaceRadius);
                else
                    paint::gradientPanel(p, face, paint::kPanel, paint::kBackground, paint::kBorder,
                                         paint::kFaceRadius);
            }
            // The selected tab has the bright accent face, so its text is dark; the others are
            // light on dark. Text starts at 11 pixels and shrinks to fit, with 2 pixels kept free
            // on either side.
            if (parts != TabParts::Background)
                paint::fittedCaption(p, tab.adjusted(2, 0, -2, 0), captions.at(i),
                                     selected ? paint::kBackground : paint::kText, 11, true);
        }
    };
}

Recipe faceButton(Glyph off, Glyph on)
{
    return [off, on](QPainter& p, const FrameInfo& f) {
        const bool isOn = f.index == 1;
        const QRectF r = frameRect(f);
        paint::face(p, r, isOn);
        // The on frame falls back to the off glyph when no second one was given.
        const Glyph glyph = isOn && on != Glyph::None ? on : off;
        // The margin is 18% of the height but at least 2: a height of 20 gives 3.6, a height of 10
        // would give 1.8 and gets 2. The colour follows the glyph actually drawn, so a Record
        // glyph passed only as off still turns red in the on frame.
        drawGlyph(p, glyph, glyphBox(r, qMax(2.0, r.height() * 0.18)), glyphColour(glyph, isOn));
    };
}

Recipe captionButton(const QString& text)
{
    return [text](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        paint::face(p, r, f.index == 1);
        // The starting size follows the height, so 18 pixels give 11.16, rounded to 11, before any
        // shrinking to the width.
        paint::fittedCaption(p, r.adjusted(1, 0, -1, 0), text, Qt::black, r.height() * 0.62, true);
    };
}

namespace {

// The glyph and text are placed from x = 0 and y = 0 rather than from r's corner, so r has to
// start at the origin, as the rectangles from frameRect do.
void drawToolButton(QPainter& p, const QRectF& r, Glyph glyph, const QString& text,
                    const QColor& glyphColour, const QColor& textColour)
{
    paint::panel(p, r, kToolFace, paint::kBorder, paint::kFaceRadius);
    // Without text the glyph is centred in the whole button instead of standing at its left.
    if (text.isEmpty()) {
        drawGlyph(p, glyph, glyphBox(r, 5.0), glyphColour);
        return;
    }
    // For a height of 24 the glyph box has a side of 14 and spans x 5 to 19. The text then starts
    // at 22 and ends 3 pixels before the right edge.
    const double side = r.height() - 10.0;
    const QRectF box(5.0, (r.height() - side) / 2.0, side, side);
    drawGlyph(p, glyph, box, glyphColour);
    paint::fittedCaption(p, QRectF(box.right() + 3.0, 0, r.width() - box.right() - 6.0, r.height()),
                         text, textColour, 11, true);
}

} // namespace

Recipe toolButton(Glyph glyph, const QString& text)
{
    return [glyph, text](QPainter& p, const FrameInfo& f) {
        drawToolButton(p, frameRect(f), glyph, text, paint::kCyan, paint::kText);
    };
}

// Frame by the value the buddy list writes: none, not friends, invited,
// friends.
Recipe buddyStates()
{
    return [](QPainter& p, const FrameInfo& f) {
        struct State {
            Glyph glyph;
            const char* text;
        };
        static const State states[] = {
            {Glyph::PersonPlus, "Add Friend"},
            {Glyph::PersonPlus, "Add Friend"},
            {Glyph::Envelope, "Invited"},
            {Glyph::Friends, "Friends"},
        };
        // The clamp keeps the index inside the table: anything above 3 shows the last state.
        const State& state = states[qBound(0, f.index, 3)];
        // Frames 0 and 1 share glyph and text and differ only in colour, with frame 0 dimmed.
        const bool idle = f.index == 0;
        drawToolButton(p, frameRect(f), state.glyph, QString::fromLatin1(state.text),
                       idle ? kDimmed : paint::kCyan, idle ? kDimmed : paint::kText);
    };
}

Recipe threeFrameButton(Glyph glyph, ThreeFrames kind)
{
    return [glyph, kind](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        const QRectF box = glyphBox(r, 2.0);
        // DisabledOffOn and Flip share one drawing: frame 0 is a flat panel with a grey glyph,
        // frame 1 the off face and frame 2 the on face. Record turns red in frame 2 alone.
        switch (kind) {
        case ThreeFrames::DisabledOffOn:
        case ThreeFrames::Flip:
            // disabled or inactive, off or active, on or pressed
            if (f.index == 0) {
                paint::panel(p, r, paint::kPanel, paint::kBorder, paint::kFaceRadius);
                drawGlyph(p, glyph, box, paint::kBorder);
            } else {
                paint::face(p, r, f.index == 2);
                drawGlyph(p, glyph, box, f.index == 2 && glyph == Glyph::Record ? kRecordRed : Qt::black);
            }
            break;
        // Frame 0 gets the bright on face; frames 1 and 2 share the off face.
        case ThreeFrames::Drag:
            // dragged away, normal, drop target
            paint::face(p, r, f.index == 0);
            // The transparent fill leaves the face as it is and adds only a cyan outline, so this
            // must follow the face that it overlays.
            if (f.index == 2)
                paint::panel(p, r, Qt::transparent, paint::kCyan, paint::kFaceRadius);
            drawGlyph(p, glyph, box, Qt::black);
            break;
        }
    };
}

Recipe checkBox()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        paint::panel(p, r, paint::kBackground.darker(110), paint::kBorder, 3.0);
        // The mark is drawn in frame 1 only, inset by 2 pixels to stay clear of the border.
        if (f.index == 1)
            drawGlyph(p, Glyph::Check, r.adjusted(2, 2, -2, -2), paint::kCyan);
    };
}

Recipe logoButton()
{
    return [](QPainter& p, const FrameInfo& f) {
        // Only the ring and the name change colour; wordMark draws the wave in cyan in both
        // frames.
        paint::wordMark(p, frameRect(f), f.index == 1 ? paint::kCyan : paint::kText);
    };
}

Recipe busyLight()
{
    return [](QPainter& p, const FrameInfo& f) {
        const QRectF r = frameRect(f);
        const bool busy = f.index == 1;
        paint::panel(p, r, paint::kBackground, paint::kBorder, 3.0);
        const double d = r.height() - 6.0;
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(busy ? paint::kCyan : paint::kBorder);
            // Three circles with two gaps of 2 take 3d + 4 pixels, and half of that is subtracted
            // from the middle. In a 40 x 16 frame d is 10, so they start at 3, 15 and 27 and the
            // last ends at 37, which leaves 3 pixels on each side.
            p.drawEllipse(QRectF(r.width() / 2.0 - 1.5 * d - 2.0 + i * (d + 2.0), 3.0, d, d));
        }
    };
}

Recipe infoText()
{
    return [](QPainter& p, const FrameInfo& f) {
        paint::fittedCaption(p, frameRect(f), QStringLiteral("Info:"), paint::kCyan, 11, true,
                             Qt::AlignLeft | Qt::AlignVCenter);
    };
}

} // namespace recipe
