#include "audio/files/drawpeakwaveform.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPaintDevice>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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
constexpr int kMaxPixelBytes = 4;
// Columns written together, so that the rows they touch stay in the cache.
constexpr int kColumnTile = 64;

// Shades in the order they go down: no two spans of one shade overlap, and
// this order settles the pixels they share.
enum Shade { UpperBody, UpperTip, LowerBody, LowerTip, ShadeCount };

struct Layout
{
    double lane = 0.0;
    double gap = 0.0;
    double scale = 0.0;
    int centre(int channel) const { return int(lane * 0.5 + 0.499999 + 1 + channel * (lane + gap)); }
};

Layout layoutFor(double height, int channels)
{
    Layout layout;
    layout.lane = std::max(kMinLanePitch, (height - kMargin) / channels);
    layout.gap = std::max(kMinGap, double(int(layout.lane * kGapFraction + 0.4999)));
    layout.lane -= layout.gap;
    layout.scale = layout.lane * kByteScale;
    return layout;
}

// The vertical line of a shade in one column around the centre y, from row
// first to row last (the lower tip runs upward); false when the column draws
// nothing in that shade.
bool shadeSpan(Shade shade, const unsigned char* column, int i, int y, double scale, int& first, int& last)
{
    const bool upper = shade == UpperBody || shade == UpperTip;
    const int reach = int(column[i * 2 + (upper ? 0 : 1)] * scale + kRoundUp);
    if (reach < 1)
        return false;
    switch (shade) {
    case UpperBody: first = y - reach; last = y - 1; break;
    case UpperTip: first = y - reach; last = y - reach + 1; break;
    case LowerBody: first = y + 1; last = y + reach; break;
    default: first = y + reach; last = y + reach - 1; break;
    }
    return true;
}

// The image a painter draws straight into when nothing between the peaks
// and its pixels changes them: no transform, clip, opacity, antialiasing or
// blending, opaque shades, whole-pixel columns and 16- or 32-bit pixels.
QImage* directTarget(QPainter* painter, const QColor* shades, double x)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || !painter->deviceTransform().isIdentity()
        || painter->hasClipping() || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->testRenderHint(QPainter::Antialiasing) || x != std::floor(x))
        return nullptr;
    for (int s = 0; s < ShadeCount; ++s) {
        if (shades[s].alpha() != 255)
            return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    const int depth = image->depth();
    return depth == 16 || depth == 32 ? image : nullptr;
}

// The bytes a painter leaves for a pen of the colour on an image of the format.
void pixelBytes(QImage::Format format, const QColor& color, uchar* bytes)
{
    QImage probe(1, 1, format);
    probe.fill(Qt::black);
    QPainter painter(&probe);
    painter.setPen(color);
    painter.drawPoint(0, 0);
    painter.end();
    std::memcpy(bytes, probe.constScanLine(0), size_t(probe.depth() / 8));
}

// Writes every column's spans straight into the image's pixels of type
// Pixel, shade after shade, a tile of columns at a time (columns share no
// pixel).
template <typename Pixel>
void drawColumnsDirect(QImage* image, const QColor* shades, const Layout& layout, char** peaks, int channels,
                       int columns, int x)
{
    const int height = image->height();
    const qsizetype stride = image->bytesPerLine();
    uchar* bits = image->bits();
    Pixel values[ShadeCount];
    for (int s = 0; s < ShadeCount; ++s) {
        uchar bytes[kMaxPixelBytes];
        pixelBytes(image->format(), shades[s], bytes);
        std::memcpy(&values[s], bytes, sizeof(Pixel));
    }
    const int from = std::max(0, -x);
    const int to = std::min(columns, image->width() - x);
    for (int tile = from; tile < to; tile += kColumnTile) {
        const int tileEnd = std::min(to, tile + kColumnTile);
        for (int s = 0; s < ShadeCount; ++s) {
            for (int k = 0; k < channels; ++k) {
                const auto* column = reinterpret_cast<const unsigned char*>(peaks[k]);
                if (!column)
                    continue;
                const int y = layout.centre(k);
                for (int i = tile; i < tileEnd; ++i) {
                    int first = 0;
                    int last = 0;
                    if (!shadeSpan(Shade(s), column, i, y, layout.scale, first, last))
                        continue;
                    if (first > last)
                        std::swap(first, last);
                    first = std::max(first, 0);
                    last = std::min(last, height - 1);
                    uchar* at = bits + qsizetype(first) * stride + qsizetype(x + i) * qsizetype(sizeof(Pixel));
                    for (int row = first; row <= last; ++row, at += stride)
                        std::memcpy(at, &values[s], sizeof(Pixel));
                }
            }
        }
    }
}

// Any other painter: the spans as lines, batched by shade.
void drawColumnsAsLines(QPainter* painter, const QColor* shades, const Layout& layout, char** peaks,
                        int channels, int columns, double x)
{
    QVector<QLine> lines[ShadeCount];
    for (auto& list : lines)
        list.reserve(columns * channels);
    for (int k = 0; k < channels; ++k) {
        const auto* column = reinterpret_cast<const unsigned char*>(peaks[k]);
        if (!column)
            continue;
        const int y = layout.centre(k);
        for (int i = 0; i < columns; ++i) {
            const int px = int(x + i);
            for (int s = 0; s < ShadeCount; ++s) {
                int first = 0;
                int last = 0;
                if (shadeSpan(Shade(s), column, i, y, layout.scale, first, last))
                    lines[s].append(QLine(px, first, px, last));
            }
        }
    }
    for (int s = 0; s < ShadeCount; ++s) {
        painter->setPen(shades[s]);
        painter->drawLines(lines[s]);
    }
}

} // namespace

void drawPeakWaveform(QPainter* painter, const QColor& color, float /*reserved*/, double height, char** peaks,
                      int channels, int columns, double x)
{
    if (!painter || !peaks || channels <= 0 || columns <= 0)
        return;
    const QColor shades[ShadeCount] = {color.lighter(kUpperBodyShade), color.lighter(kUpperTipShade),
                                       color.lighter(kLowerBodyShade), color.lighter(kLowerTipShade)};
    const Layout layout = layoutFor(height, channels);

    painter->save();
    painter->setPen(color);
    for (int k = 0; k < channels; ++k) {
        const int y = layout.centre(k);
        painter->drawLine(QPointF(x, y), QPointF(x + columns, y));
    }
    QImage* image = directTarget(painter, shades, x);
    if (image && image->depth() == 16)
        drawColumnsDirect<quint16>(image, shades, layout, peaks, channels, columns, int(x));
    else if (image)
        drawColumnsDirect<quint32>(image, shades, layout, peaks, channels, columns, int(x));
    else
        drawColumnsAsLines(painter, shades, layout, peaks, channels, columns, x);
    painter->restore();
}
