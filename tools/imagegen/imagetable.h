#pragma once

// The one table of the resource bundle's images: every image below
// ":/images/" is one row, and the bundle's file list follows the table.
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

// The frame being drawn: its index, the strip's frame count and the frame's
// size in device-independent pixels.
struct FrameInfo {
    int index = 0;
    int count = 1;
    QSizeF size;

    // 0 for the first frame, 1 for the last (0 for a single frame).
    double position() const { return count > 1 ? double(index) / (count - 1) : 0.0; }
};

// Draws one frame into a painter whose origin is the frame's top-left corner
// and whose unit is one device-independent pixel.
using Recipe = std::function<void(QPainter&, const FrameInfo&)>;

enum class Strip { TopToBottom, SideBySide };

// Whether an "@2x" variant is written: images that their widgets measure in
// image pixels have none, since the variant would double the widget.
enum class Variants { WithDoubled, PixelSized };

struct ImageRow {
    QString name;
    int frames;
    QSize frameSize;
    Strip strip;
    Recipe recipe;
    Variants variants;

    QSize imageSize() const;
};

QVector<ImageRow> imageTable();

// The file name of a row's variant at a scale: "name@2x.png" for 2.
QString scaledName(const QString& name, int scale);
