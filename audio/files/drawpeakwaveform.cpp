#include "audio/files/drawpeakwaveform.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QVector>

#include <algorithm>

namespace {

constexpr int kUpperBodyShade = 115;
constexpr int kLowerBodyShade = 85;
constexpr int kUpperTipShade = 175;
constexpr int kLowerTipShade = 150;
// Lanes are separated by 1/16 of their pitch.
constexpr double kGapFraction = 0.0625;
constexpr double kMinLanePitch = 2.0;
constexpr double kMinGap = 1.0;
// Outside margin of the lanes, one pixel above and one below.
constexpr double kMargin = 2.0;
// A byte of 255 reaches just under half a lane.
constexpr double kByteScale = 1.0 / 512.0;
constexpr double kRoundUp = 0.4999999;

} // namespace

void drawPeakWaveform(QPainter* painter, const QColor& color, float /*reserved*/, double height, char** peaks,
                      int channels, int columns, double x)
{
    if (!painter || !peaks || channels <= 0 || columns <= 0)
        return;
    const QColor upperBody = color.lighter(kUpperBodyShade);
    const QColor lowerBody = color.lighter(kLowerBodyShade);
    const QColor upperTip = color.lighter(kUpperTipShade);
    const QColor lowerTip = color.lighter(kLowerTipShade);

    double lane = std::max(kMinLanePitch, (height - kMargin) / channels);
    const double gap = std::max(kMinGap, double(int(lane * kGapFraction + 0.4999)));
    lane -= gap;
    const double scale = lane * kByteScale;
    auto centre = [&](int channel) { return int(lane * 0.5 + 0.499999 + 1 + channel * (lane + gap)); };

    painter->save();
    painter->setPen(color);
    for (int k = 0; k < channels; ++k) {
        const int y = centre(k);
        painter->drawLine(QPointF(x, y), QPointF(x + columns, y));
    }
    // Batched by shade; no two lines of one shade overlap, and the shades
    // go down in the order that settles the pixels they share.
    QVector<QLine> lines[4];
    enum { UpperBody, UpperTip, LowerBody, LowerTip };
    for (auto& list : lines)
        list.reserve(columns * channels);
    for (int k = 0; k < channels; ++k) {
        const auto* column = reinterpret_cast<const unsigned char*>(peaks[k]);
        if (!column)
            continue;
        const int y = centre(k);
        for (int i = 0; i < columns; ++i) {
            const int px = int(x + i);
            const int up = int(column[i * 2] * scale + kRoundUp);
            if (up >= 1) {
                lines[UpperBody].append(QLine(px, y - up, px, y - 1));
                lines[UpperTip].append(QLine(px, y - up, px, y - up + 1));
            }
            const int down = int(column[i * 2 + 1] * scale + kRoundUp);
            if (down >= 1) {
                lines[LowerBody].append(QLine(px, y + 1, px, y + down));
                lines[LowerTip].append(QLine(px, y + down, px, y + down - 1));
            }
        }
    }
    const QColor shades[4] = {upperBody, upperTip, lowerBody, lowerTip};
    for (int s = 0; s < 4; ++s) {
        painter->setPen(shades[s]);
        painter->drawLines(lines[s]);
    }
    painter->restore();
}
