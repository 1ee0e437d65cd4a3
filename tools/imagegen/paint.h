#pragma once

// The skin's palette and the small painting steps its recipes share.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace paint {

// The skin's palette.
const QColor kBackground(37, 40, 45);
const QColor kPanel(48, 55, 62);
const QColor kBorder(107, 114, 122);
const QColor kText(238, 238, 238);
const QColor kAccent(124, 156, 192);
const QColor kCyan(0x80, 0xf0, 0xf0);

// The colour buttons' gradients: off and on faces, top to bottom.
const QColor kOffTop(152, 155, 159);
const QColor kOffBottom(127, 130, 134);
const QColor kOnTop(243, 243, 243);
const QColor kOnBottom(195, 195, 195);

constexpr double kPi = 3.14159265358979323846;
constexpr double kFaceRadius = 4.0;
constexpr double kPanelRadius = 6.0;

// DejaVu Sans at a pixel size.
QFont captionFont(double pixelSize, bool bold = false);

// A button face: the off or on gradient in a rounded rectangle with a
// one-pixel black frame.
void face(QPainter& painter, const QRectF& rect, bool on);

// A rounded panel: fill and a one-pixel border, both inside the rectangle.
void panel(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border,
           double radius = kPanelRadius);

// A panel filled with a vertical gradient.
void gradientPanel(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom,
                   const QColor& border, double radius = kPanelRadius);

// Text centred in a rectangle.
void caption(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour,
             double pixelSize, bool bold = false);

// Text in a rectangle, its pixel size lowered from the given one until it
// fits the rectangle's width.
void fittedCaption(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour,
                   double pixelSize, bool bold = false, int alignment = Qt::AlignCenter);

// The product's word mark: a wave in a ring and the name beside it.
void wordMark(QPainter& painter, const QRectF& rect, const QColor& colour);

} // namespace paint
