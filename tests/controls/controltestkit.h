#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QGuiLabel;
class QWidget;

// Test kit of the skinned controls: synthetic images (one flat colour per
// frame), hand-built input events and the snapshot gallery.
namespace orvanta::test {

// Writes a PNG of flat frames, one colour each, stacked top to bottom or
// side by side; answers its path inside the folder.
QString writeStrip(const QString& folder, const QString& name, const QSize& frame, const QList<QColor>& colors,
                   bool vertical = true);

// Writes a PNG without alpha: white, with a flat spot of the colour.
QString writeOnWhite(const QString& folder, const QString& name, const QSize& size, const QRect& spot,
                     const QColor& color);

// Hand-built mouse events, delivered straight to the widget.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void pressAt(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void releaseAt(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
void moveTo(QWidget* widget, const QPoint& pos, Qt::MouseButtons held = Qt::LeftButton);
// Left press and release at the point.
void clickAt(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The mouse enters or leaves the widget.
void sendEnter(QWidget* widget);
void sendLeave(QWidget* widget);

// Finishes the label's in-place edit with the text, as Return would.
void typeInto(QGuiLabel& label, const QString& text);

// The widget as it paints itself now, in device-independent pixels.
QImage grabImage(QWidget* widget);
// Whether two colours agree within the tolerance on every channel.
bool near(const QColor& a, const QColor& b, int tolerance = 2);
// The opaque colour of over drawn at the opacity (0..1) on under.
QColor blend(const QColor& over, const QColor& under, double alpha);
// The window colour a grab paints behind a widget that paints no background.
QColor behind(const QWidget* widget);

// A point of a picture and the colour expected there.
using Probe = QPair<QPoint, QColor>;

// Captioned pictures of widgets, saved as one sheet.
class WidgetGallery
{
public:
    // Adds a picture (shown enlarged) under its caption.
    void add(const QString& caption, const QImage& image);
    // Shows and grabs the widget, checks each probe within the tolerance
    // (failures name the caption) and adds the picture.
    void take(const QString& caption, QWidget* widget, const QList<Probe>& probes, int tolerance = 3);
    // Writes build/snapshots/<name>.png; answers the path, empty on failure.
    QString save(const QString& name) const;

private:
    struct Tile
    {
        QString caption;
        QImage image;
    };
    QList<Tile> m_tiles;
};

} // namespace orvanta::test
