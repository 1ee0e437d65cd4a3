/*
 * Lays out one cell per table row on a 2100-pixel-wide sheet and returns it as an image. The first
 * pass over the rows has tileFor choose a grid and zoom for each and flows the cells into lines,
 * which gives the sheet's height; the second paints each strip with drawTile and writes its label
 * below. The Tile from the first pass is kept and reused, so the space reserved and the space
 * painted agree. Rows need at least one frame and a non-empty frame size, because tileFor divides
 * by the frame's dimensions.
 */
#include "contactsheet.h"

#include "paint.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kSheetWidth = 2100;
constexpr int kMargin = 16;
constexpr int kGap = 16;
constexpr int kLabelHeight = 30;
constexpr int kTitleHeight = 40;
constexpr int kChecker = 8;
constexpr int kSmallTile = 64; // tiles smaller than this are zoomed
constexpr int kThinFrame = 8; // frames thinner than this are zoomed
constexpr int kMaxZoom = 4;
constexpr int kLargeTile = 640; // tiles wider than this are shown at half size
constexpr int kFramesKeptInLine = 4; // longer strips are wrapped into a grid
constexpr int kMaxTileWidth = 1024;

const QColor kCheckerLight(153, 153, 153);
const QColor kCheckerDark(102, 102, 102);
const QColor kFrameLine(255, 0, 255);

// How a row's frames are laid out on the sheet: a grid of columns x rows,
// each frame scaled, one line pixel between frames and around them.
struct Tile {
    int columns = 1;
    int lines = 1;
    double zoom = 1.0;
    QSize frame;

    QSize shownFrame() const { return QSize(qRound(frame.width() * zoom), qRound(frame.height() * zoom)); }
    QSize size() const
    {
        return QSize(columns * (shownFrame().width() + 1) + 1, lines * (shownFrame().height() + 1) + 1);
    }
};

Tile tileFor(const ImageRow& row)
{
    Tile tile;
    tile.frame = row.frameSize;
    if (row.frames <= kFramesKeptInLine) {
        // Tall frames stand side by side, whatever the strip's direction.
        const bool across = row.strip == Strip::SideBySide || row.frameSize.height() > 2 * row.frameSize.width();
        tile.columns = across ? row.frames : 1;
        tile.lines = across ? 1 : row.frames;
    } else {
        const double aspect = double(row.frameSize.height()) / row.frameSize.width();
        // Picks a column count that makes the grid roughly square: columns * width equals lines *
        // height when columns is sqrt(frames * aspect). For 128 frames of 24 x 24 this is
        // ceil(11.3) = 12 columns and, rounded up below, (128 + 11) / 12 = 11 lines. For 43 frames
        // of 129 x 2 it is ceil(0.8) = 1 column.
        tile.columns = qBound(1, int(std::ceil(std::sqrt(row.frames * aspect))), row.frames);
        while (tile.columns > 1 && tile.columns * row.frameSize.width() > kMaxTileWidth)
            --tile.columns;
        tile.lines = (row.frames + tile.columns - 1) / tile.columns;
    }
    const QSize plain = tile.size();
    const int longest = qMax(plain.width(), plain.height());
    const int thinnest = qMin(row.frameSize.width(), row.frameSize.height());
    // Width is tested first, so a wide tile is halved even if its frames are thin. A single 16 x
    // 16 frame has an 18-pixel tile and gets 64 / 18 = 3; a 9 x 9 one gets 64 / 11 = 5, capped at
    // 4. The thin case rounds up: a 150 x 4 frame gets (8 + 3) / 4 = 2. Enlargements are whole
    // numbers, so source pixels stay equally large.
    if (plain.width() > kLargeTile)
        tile.zoom = 0.5;
    else if (longest < kSmallTile)
        tile.zoom = qBound(1, kSmallTile / longest, kMaxZoom);
    else if (thinnest < kThinFrame)
        tile.zoom = qBound(1, (kThinFrame + thinnest - 1) / thinnest, kMaxZoom);
    return tile;
}

void checkerboard(QPainter& p, const QRect& rect)
{
    static const QBrush brush = [] {
        QImage tile(2 * kChecker, 2 * kChecker, QImage::Format_RGB32);
        tile.fill(kCheckerLight);
        QPainter tp(&tile);
        tp.fillRect(QRect(kChecker, 0, kChecker, kChecker), kCheckerDark);
        tp.fillRect(QRect(0, kChecker, kChecker, kChecker), kCheckerDark);
        return QBrush(tile);
    }();
    // Anchors the pattern to this rectangle; otherwise it would start at a different phase from
    // frame to frame.
    p.setBrushOrigin(rect.topLeft());
    p.fillRect(rect, brush);
}

void drawTile(QPainter& p, const QPoint& at, const ImageRow& row, const QImage& image, const Tile& tile)
{
    const QSize size = tile.size();
    // Floods the whole tile with the line colour first; the frames painted over it leave one pixel
    // uncovered around each, and these are the separating lines.
    p.fillRect(QRect(at, size), kFrameLine);
    for (int i = 0; i < row.frames; ++i) {
        const QRect source = row.strip == Strip::TopToBottom
                                 ? QRect(0, i * row.frameSize.height(), row.frameSize.width(), row.frameSize.height())
                                 : QRect(i * row.frameSize.width(), 0, row.frameSize.width(), row.frameSize.height());
        const int column = i % tile.columns;
        const int line = i / tile.columns;
        const QSize shown = tile.shownFrame();
        const QRect target(at.x() + 1 + column * (shown.width() + 1), at.y() + 1 + line * (shown.height() + 1),
                           shown.width(), shown.height());
        checkerboard(p, target);
        // Reductions are smoothed, while enlargements repeat the nearest pixel so that single
        // pixels of the image stay visible.
        p.setRenderHint(QPainter::SmoothPixmapTransform, tile.zoom < 1.0);
        p.drawImage(target, image, source);
    }
    // Cells of the grid beyond the last frame stay empty.
    const QSize shown = tile.shownFrame();
    // With 26 frames in 6 columns and 5 lines, cells 26 to 29 are cleared. The extra pixel of
    // width and height also removes the lines to the right and below, while those bordering the
    // last frames remain.
    for (int i = row.frames; i < tile.columns * tile.lines; ++i)
        p.fillRect(QRect(at.x() + 1 + (i % tile.columns) * (shown.width() + 1),
                         at.y() + 1 + (i / tile.columns) * (shown.height() + 1), shown.width() + 1, shown.height() + 1),
                   paint::kBackground);
}

QString labelFor(const ImageRow& row, const Tile& tile)
{
    QString text = QStringLiteral("%1  %2x%3").arg(row.name).arg(row.frameSize.width()).arg(row.frameSize.height());
    if (row.frames > 1)
        text += QStringLiteral(" x%1 %2").arg(row.frames).arg(row.strip == Strip::TopToBottom ? "down" : "across");
    if (row.variants == Variants::PixelSized)
        text += QStringLiteral("  (no @2x)");
    if (tile.zoom != 1.0)
        text += QStringLiteral("  [shown x%1]").arg(tile.zoom);
    return text;
}

} // namespace

QImage contactSheet(const QVector<ImageRow>& rows, const QVector<QImage>& images)
{
    const QFont font = paint::captionFont(11);
    const QFontMetrics metrics(font);

    // Flow the cells into lines first, to know the sheet's height.
    struct Cell {
        QPoint at;
        Tile tile;
        int width;
    };
    QVector<Cell> cells;
    int x = kMargin;
    int y = kMargin + kTitleHeight;
    int lineHeight = 0;
    for (const ImageRow& row : rows) {
        const Tile tile = tileFor(row);
        const int width = qMax(tile.size().width(), metrics.horizontalAdvance(labelFor(row, tile)));
        const int height = tile.size().height() + kLabelHeight;
        // A cell that starts a line is placed there however wide it is, so no line is left empty
        // before it.
        if (x > kMargin && x + width > kSheetWidth - kMargin) {
            x = kMargin;
            y += lineHeight + kGap;
            lineHeight = 0;
        }
        cells.append({QPoint(x, y), tile, width});
        x += width + kGap;
        lineHeight = qMax(lineHeight, height);
    }

    QImage sheet(kSheetWidth, y + lineHeight + kMargin, QImage::Format_RGB32);
    sheet.fill(paint::kBackground);
    QPainter p(&sheet);
    p.setFont(paint::captionFont(16, true));
    p.setPen(paint::kText);
    p.drawText(QRect(kMargin, kMargin, kSheetWidth, kTitleHeight), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Skin images: %1").arg(rows.size()));
    p.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const Cell& cell = cells.at(i);
        drawTile(p, cell.at, rows.at(i), images.at(i), cell.tile);
        p.setPen(paint::kText);
        p.drawText(QRect(cell.at.x(), cell.at.y() + cell.tile.size().height() + 4, cell.width, kLabelHeight),
                   Qt::AlignLeft | Qt::AlignTop, labelFor(rows.at(i), cell.tile));
    }
    return sheet;
}
