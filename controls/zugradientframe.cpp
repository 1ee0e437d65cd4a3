/*
 * Paints frames with a vertical three-colour gradient and generates a running series of track
 * colours for them. Each frame copies the shared default colours when it is constructed and paints
 * from that copy. The track series is a separate shared pair: nextTrackColors advances it, and
 * applyTrackColors puts the current pair on a frame without advancing it.
 */
#include "controls/zugradientframe.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int kColorStep = 16;
constexpr int kStepsPerRound = 3;
const QColor kResetColorA(48, 48, 48);
const QColor kResetColorB(16, 16, 16);

ZuGradientFrame::Colors& sharedColors()
{
    static ZuGradientFrame::Colors colors{QColor(Qt::white), QColor(240, 240, 240), QColor(225, 225, 225), 0.5};
    return colors;
}

// GUI thread only.
struct TrackColors
{
    // Before the first reset these are default QColors, whose channels read as 0.
    QColor a;
    QColor b;
    int step = 0;
};

TrackColors& trackColors()
{
    static TrackColors shared;
    return shared;
}

// Moves the channels by the given amounts; QColor keeps each within 0..255.
QColor shifted(const QColor& color, int red, int green, int blue)
{
    QColor result = color;
    result.setRed(qBound(0, color.red() + red, 255));
    result.setGreen(qBound(0, color.green() + green, 255));
    result.setBlue(qBound(0, color.blue() + blue, 255));
    return result;
}

void shiftBoth(TrackColors& colors, int red, int green, int blue)
{
    colors.a = shifted(colors.a, red, green, blue);
    colors.b = shifted(colors.b, red, green, blue);
}

} // namespace

ZuGradientFrame::ZuGradientFrame(QWidget* parent)
    : QFrame(parent)
    , m_colors(sharedColors())
{
    setAutoFillBackground(false);
    // Qt does not clear the area before painting, so paintEvent has to cover the whole exposed
    // region.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void ZuGradientFrame::setGradientColors(const QColor& top, const QColor& middle, const QColor& bottom,
                                        double middleStop)
{
    // Reaches only frames constructed later; existing ones keep their copy until setColors.
    sharedColors() = Colors{top, middle, bottom, middleStop};
}

ZuGradientFrame::Colors ZuGradientFrame::gradientColors()
{
    return sharedColors();
}

void ZuGradientFrame::setColors(const Colors& colors)
{
    m_colors = colors;
    update();
}

void ZuGradientFrame::setMiddleStop(double middleStop)
{
    m_colors.middleStop = middleStop;
    update();
}

void ZuGradientFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The gradient ends at half the height and its last colour fills the rest: at height 200 a
    // middle stop of 0.5 lies at y 50, and the bottom colour runs from 100 down.
    QLinearGradient gradient(0, 0, 0, height() / 2);
    gradient.setColorAt(0.0, m_colors.top);
    gradient.setColorAt(m_colors.middleStop, m_colors.middle);
    gradient.setColorAt(1.0, m_colors.bottom);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), gradient);
}

void applyTrackColors(ZuGradientFrame* frame)
{
    if (!frame)
        return;
    const TrackColors& pair = trackColors();
    // Averaging at stop 0.5 makes an even blend from a to b.
    const QColor middle((pair.a.red() + pair.b.red()) / 2, (pair.a.green() + pair.b.green()) / 2,
                        (pair.a.blue() + pair.b.blue()) / 2);
    frame->setColors(ZuGradientFrame::Colors{pair.a, middle, pair.b, 0.5});
}

void nextTrackColors(bool reset)
{
    TrackColors& pair = trackColors();
    if (reset) {
        pair.a = kResetColorA;
        pair.b = kResetColorB;
        pair.step = 0;
    } else if (pair.step >= kStepsPerRound) {
        pair.step = 0;
        shiftBoth(pair, kColorStep, kColorStep, 0);
    }
    // After a reset, colour a goes from (48, 48, 48) to (64, 48, 48), (48, 64, 48) and (48, 48,
    // 64). The next call first adds red and green, giving the grey (64, 64, 64), then red again:
    // (80, 64, 64). Near the top clamping breaks this pattern: 240 plus 16 stops at 255, and minus
    // 16 gives 239.
    switch (pair.step) {
    case 0:
        shiftBoth(pair, kColorStep, 0, 0);
        break;
    case 1:
        shiftBoth(pair, -kColorStep, kColorStep, 0);
        break;
    default:
        shiftBoth(pair, 0, -kColorStep, kColorStep);
        break;
    }
    ++pair.step;
}
