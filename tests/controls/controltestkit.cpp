/*
 * Builds flat-coloured images on disk, delivers hand-made Qt events to widgets and compares the
 * pixels they paint with expected colours. The press, release and move helpers all go through one
 * sender, which returns only after the widget has handled the event, so a caller can check the
 * result on the next line. Grabs are converted to one pixel format before anything reads them. The
 * gallery keeps its pictures in the order they were added, and saving lays them out in rows of six
 * on one sheet.
 */
#include "controls/controltestkit.h"

#include "controls/qguilabel.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace orvanta::test {
namespace {

constexpr int kGalleryColumns = 6;
constexpr int kGalleryMargin = 8;
constexpr int kCaptionHeight = 16;
constexpr int kTileWidth = 260;
// Small widgets are shown enlarged, without smoothing, so single pixels stay visible.
constexpr int kTileZoom = 2;

// Only the width decides: a picture 130 wide doubles to exactly 260 and is enlarged, one 131 wide
// would need 262 and stays at 1. The height is left to the row layout in save.
int zoomOf(const QImage& image)
{
    return image.width() * kTileZoom <= kTileWidth ? kTileZoom : 1;
}
const QColor kGalleryBackground(60, 60, 60);
const QColor kCaptionColor(230, 230, 230);

} // namespace

QString writeStrip(const QString& folder, const QString& name, const QSize& frame, const QList<QColor>& colors,
                   bool vertical)
{
    // An empty colour list still gives an image one frame large; the loop then paints nothing and
    // it stays transparent.
    const int count = std::max(1, int(colors.size()));
    const QSize size = vertical ? QSize(frame.width(), frame.height() * count)
                                : QSize(frame.width() * count, frame.height());
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it has to be filled before anything is painted
    // or saved.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < colors.size(); ++i) {
        const QPoint origin = vertical ? QPoint(0, i * frame.height()) : QPoint(i * frame.width(), 0);
        // Source mode replaces the pixels, alpha included, instead of blending the colour over
        // what is there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(origin, frame), colors.at(i));
    }
    // Painting is finished before the image is read for saving.
    painter.end();
    const QString path = QDir(folder).filePath(name);
    image.save(path);
    return path;
}

QString writeOnWhite(const QString& folder, const QString& name, const QSize& size, const QRect& spot,
                     const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(spot, color);
    painter.end();
    const QString path = QDir(folder).filePath(name);
    image.save(path);
    return path;
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The position is given in widget and in global coordinates, because a handler may read
    // either. The event can live on the stack since sendEvent delivers it at once and takes no
    // ownership.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void pressAt(QWidget* widget, const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // In a press the button counts as the cause and is already among the held ones.
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void releaseAt(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    // The held buttons describe the state after the event, so a release reports none.
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void moveTo(QWidget* widget, const QPoint& pos, Qt::MouseButtons held)
{
    // No button causes a move; the held ones alone tell a drag from a hover.
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, held);
}

void clickAt(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    // The modifiers go with the press only; the release is sent without them.
    pressAt(widget, pos, Qt::LeftButton, modifiers);
    releaseAt(widget, pos);
}

void sendEnter(QWidget* widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(widget->mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

void typeInto(QGuiLabel& label, const QString& text)
{
    // Editing has to be started before the line edit is looked up and checked for visibility. A
    // failed ASSERT leaves only this helper, so the calling test runs on.
    label.startEditing();
    auto* edit = label.findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isVisibleTo(&label));
    edit->setText(text);
    // Setting the text from code does not emit this signal, so it is raised by hand.
    emit edit->editingFinished();
}

QImage grabImage(QWidget* widget)
{
    // One format makes single pixels and whole grabs comparable. Setting the ratio changes only
    // how the image is interpreted; no pixel is resampled.
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

// The bound is inclusive: at tolerance 2, red 100 matches 102 but not 103.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor blend(const QColor& over, const QColor& under, double alpha)
{
    // Adding 0.5 before the cut to int rounds to the nearest value. The alpha channels of both
    // inputs are ignored.
    return QColor(int(over.red() * alpha + under.red() * (1 - alpha) + 0.5),
                  int(over.green() * alpha + under.green() * (1 - alpha) + 0.5),
                  int(over.blue() * alpha + under.blue() * (1 - alpha) + 0.5));
}

QColor behind(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

void WidgetGallery::take(const QString& caption, QWidget* widget, const QList<Probe>& probes, int tolerance)
{
    widget->show();
    const QImage image = grabImage(widget);
    // The checks do not stop the function, so a widget with wrong pixels still gets its tile in
    // the sheet.
    for (const Probe& probe : probes) {
        const QColor seen = image.pixelColor(probe.first);
        EXPECT_TRUE(near(seen, probe.second, tolerance))
            << caption.toStdString() << " at " << probe.first.x() << "," << probe.first.y() << ": "
            << seen.name(QColor::HexArgb).toStdString() << " instead of "
            << probe.second.name(QColor::HexArgb).toStdString();
    }
    add(caption, image);
}

void WidgetGallery::add(const QString& caption, const QImage& image)
{
    m_tiles.append({caption, image});
}

QString WidgetGallery::save(const QString& name) const
{
    // The first pass finds the tallest tile of each row, since the sheet's size must be known
    // before painting. A picture 20 x 90 is doubled and needs 16 + 180 + 8 = 204 pixels.
    QList<int> rowHeights;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / kGalleryColumns;
        if (row >= rowHeights.size())
            rowHeights.append(0);
        const QImage& image = m_tiles.at(i).image;
        const int h = kCaptionHeight + image.height() * zoomOf(image) + kGalleryMargin;
        rowHeights[row] = std::max(rowHeights.at(row), h);
    }
    int height = kGalleryMargin;
    for (int h : rowHeights)
        height += h;
    const int width = kGalleryMargin + kGalleryColumns * (kTileWidth + kGalleryMargin);
    // With no tiles the height is only the top margin of 8; it is raised to 16, and an empty sheet
    // 1616 wide is still written.
    QImage sheet(width, std::max(height, kGalleryMargin * 2), QImage::Format_ARGB32);
    sheet.fill(kGalleryBackground);
    QPainter painter(&sheet);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    int y = kGalleryMargin;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / kGalleryColumns;
        const int column = i % kGalleryColumns;
        // The first tile of a later row, such as index 6, moves down by the height of the row just
        // finished.
        if (column == 0 && row > 0)
            y += rowHeights.at(row - 1);
        const int x = kGalleryMargin + column * (kTileWidth + kGalleryMargin);
        const Tile& tile = m_tiles.at(i);
        painter.setPen(kCaptionColor);
        painter.drawText(QRect(x, y, kTileWidth, kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(painter.font()).elidedText(tile.caption, Qt::ElideRight, kTileWidth));
        const QImage zoomed = tile.image.scaled(tile.image.size() * zoomOf(tile.image), Qt::IgnoreAspectRatio,
                                                Qt::FastTransformation);
        painter.drawImage(QPoint(x, y + kCaptionHeight), zoomed);
    }
    painter.end();
    const QString folder = buildDir() + QStringLiteral("/snapshots");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return sheet.save(path) ? path : QString();
}

} // namespace orvanta::test
