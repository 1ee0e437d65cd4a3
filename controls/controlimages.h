#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// How the skinned controls find, load and rescale their images. Every
// control image goes through loadCachedPixmap, so one file is decoded once
// per process; a widget keeps its own copies, because the cache may evict.
// Widgets measure images in device-independent pixels (size divided by the
// pixmap's device pixel ratio) unless their own rule says pixels.

// The file to load for the screen: at ratio 3 the "@3x" variant (inserted
// before the last "."), then at ratio 2 or more the "@2x" variant, each only
// when that file exists; otherwise, and for a name without ".", the name.
// The one-argument form uses the application's ratio (displayScaleFactor).
QString imageFileForPixelRatio(const QString& fileName);
QString imageFileForPixelRatio(const QString& fileName, double ratio);

// Loads the image for the screen's ratio through QPixmapCache, keyed by the
// resolved name; a "@2x" or "@3x" file carries ratio 2 or 3. An empty name
// or an unreadable file leaves the pixmap null and answers false.
bool loadCachedPixmap(const QString& fileName, QPixmap& pixmap);

// The unscaled image resized by the two factors (nearest integer size, aspect
// ratio ignored, unsmoothed), cached under "<name>_<width factor>_<height
// factor>". Factors of exactly 1 drop that entry and answer a copy of the
// unscaled image, so repeated resizes never compound.
QPixmap scaledPixmap(const QPixmap& unscaled, const QString& fileName, double widthFactor,
                     double heightFactor);

// The image with every pixel's alpha replaced by the constant (0..255).
QPixmap withConstantAlpha(const QPixmap& pixmap, int alpha);
// The image with pure white (0xFFFFFF) fully transparent and every other
// pixel opaque; for images that carry no alpha of their own.
QPixmap whiteToTransparent(const QPixmap& pixmap);

// The pixmap's size in device-independent pixels: each side divided by the
// pixmap's device pixel ratio and truncated; 0 x 0 for a null pixmap.
QSize logicalSize(const QPixmap& pixmap);
