/*
 * Turns an image name into a pixmap fit for the screen and derives changed versions of it. A name
 * is first resolved to an existing file, then looked up in QPixmapCache, and decoded only on a
 * miss. Scaled versions share that cache under keys of their own, while the alpha functions build
 * a new pixmap at each call. The device pixel ratio is carried through every step, so that widgets
 * can lay images out by logical size.
 */
#include "controls/controlimages.h"

#include "framework/zuutilities.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPixmapCache>

#include <cmath>

namespace {

constexpr double kTripleRatio = 3.0;
constexpr double kDoubleRatio = 2.0;
const QString kTripleSuffix = QStringLiteral("@3x");
const QString kDoubleSuffix = QStringLiteral("@2x");
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRgbMask = 0xFFFFFF;
constexpr int kOpaque = 255;

// The name with the suffix before its last "."; empty when it has none.
QString variantName(const QString& fileName, const QString& suffix)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

// The ratio a resolved file name stands for.
double ratioOfFile(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    if (stem.endsWith(kTripleSuffix))
        return kTripleRatio;
    if (stem.endsWith(kDoubleSuffix))
        return kDoubleRatio;
    return 1.0;
}

QString factorText(double factor)
{
    // The shortest text that reads back as the same double, so two different factors can't share a
    // cache key.
    return QString::number(factor, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString imageFileForPixelRatio(const QString& fileName)
{
    return imageFileForPixelRatio(fileName, displayScaleFactor());
}

QString imageFileForPixelRatio(const QString& fileName, double ratio)
{
    if (!fileName.contains(QLatin1Char('.')))
        return fileName;
    // Exactly 3 is needed here: a ratio of 2.5 or 3.5 goes straight to "@2x". When the "@3x" file
    // doesn't exist, ratio 3 falls through to "@2x" as well.
    if (ratio == kTripleRatio) {
        const QString triple = variantName(fileName, kTripleSuffix);
        if (QFile::exists(triple))
            return triple;
    }
    if (ratio >= kDoubleRatio) {
        const QString twice = variantName(fileName, kDoubleSuffix);
        if (QFile::exists(twice))
            return twice;
    }
    return fileName;
}

bool loadCachedPixmap(const QString& fileName, QPixmap& pixmap)
{
    const QString resolved = imageFileForPixelRatio(fileName);
    if (resolved.isEmpty()) {
        pixmap = QPixmap();
        return false;
    }
    // Keyed by the resolved name, so variants for different ratios stay separate entries.
    if (QPixmapCache::find(resolved, &pixmap))
        return true;
    QPixmap loaded;
    if (!loaded.load(resolved)) {
        // Cleared so that the caller doesn't go on showing an earlier image after a failed load.
        pixmap = QPixmap();
        return false;
    }
    // Set before the insert, so later cache hits carry the ratio too.
    loaded.setDevicePixelRatio(ratioOfFile(resolved));
    QPixmapCache::insert(resolved, loaded);
    pixmap = loaded;
    return true;
}

QPixmap scaledPixmap(const QPixmap& unscaled, const QString& fileName, double widthFactor,
                     double heightFactor)
{
    // The key holds the name and factors but nothing of the pixels: callers must pass the same
    // unscaled image for the same name, or a hit returns the older result.
    const QString key = QStringLiteral("%1_%2_%3").arg(fileName, factorText(widthFactor), factorText(heightFactor));
    if (widthFactor == 1.0 && heightFactor == 1.0) {
        QPixmapCache::remove(key);
        return unscaled.copy();
    }
    QPixmap scaled;
    if (QPixmapCache::find(key, &scaled))
        return scaled;
    // Works in device pixels, halves rounding away from zero: 33 wide at factor 0.5 is 16.5 and
    // becomes 17.
    const int width = static_cast<int>(std::lround(unscaled.width() * widthFactor));
    const int height = static_cast<int>(std::lround(unscaled.height() * heightFactor));
    scaled = unscaled.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // With the ratio kept, the logical size changes by the same factors as the pixel size.
    scaled.setDevicePixelRatio(unscaled.devicePixelRatio());
    QPixmapCache::insert(key, scaled);
    return scaled;
}

QPixmap withConstantAlpha(const QPixmap& pixmap, int alpha)
{
    // This format stores one unpremultiplied 32-bit QRgb per pixel, so the scan lines can be cast
    // and alpha replaced without altering the colours.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

QPixmap whiteToTransparent(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the old alpha, so white matches whatever its alpha was; 0xFFFEFF
            // doesn't match and becomes opaque.
            const int alpha = (line[x] & kRgbMask) == kWhite ? 0 : kOpaque;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

QSize logicalSize(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return QSize(0, 0);
    const qreal ratio = pixmap.devicePixelRatio();
    // 25 pixels at ratio 2 give 12.
    return QSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
}
