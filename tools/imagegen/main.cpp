// Writes the resource bundle below ":/images/" into a folder: the images
// drawn with QPainter, the style sheet, the application skin and the .qrc
// that lists them. The build runs it, so no image is kept in the sources.
//   orvanta_imagegen <output folder>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kAboutWidth = 420;
constexpr int kAboutHeight = 260;
constexpr int kArrowSize = 9;
constexpr int kCheckSize = 12;
constexpr int kCursorSize = 32;
constexpr int kWaveSteps = 96;
constexpr double kPi = 3.14159265358979323846;

const QColor kGradientTop(90, 90, 90);
const QColor kGradientBottom(50, 50, 50);
const QColor kOpaque(5, 6, 10);
const QColor kAccent(0x20, 0x40, 0x80);
const QColor kMenuBackground(0xf0, 0xf0, 0xf0);
const QColor kArrowColor(60, 60, 60);

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The about view: the shell's gradient behind a ring and a sound wave.
QImage aboutImage()
{
    QImage image = blank(kAboutWidth, kAboutHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, kAboutHeight);
    background.setColorAt(0.0, kGradientTop);
    background.setColorAt(0.8, kGradientBottom);
    background.setColorAt(1.0, kOpaque);
    painter.fillRect(image.rect(), background);

    const QPointF centre(kAboutWidth / 2.0, kAboutHeight * 0.42);
    const double radius = kAboutHeight * 0.26;
    QRadialGradient glow(centre, radius * 1.6);
    glow.setColorAt(0.0, kAccent.lighter(160));
    glow.setColorAt(1.0, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 1.6, radius * 1.6);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kMenuBackground, 6.0));
    painter.drawEllipse(centre, radius, radius);

    QPainterPath wave;
    const double left = centre.x() - radius * 0.8;
    const double width = radius * 1.6;
    for (int i = 0; i <= kWaveSteps; ++i) {
        const double t = double(i) / kWaveSteps;
        const double envelope = std::sin(kPi * t);
        const QPointF point(left + width * t,
                            centre.y() - radius * 0.45 * envelope * std::sin(6.0 * kPi * t));
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    painter.setPen(QPen(kAccent.lighter(190), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(wave);

    painter.setPen(QPen(kOpaque, 2.0));
    painter.drawRect(QRectF(image.rect()).adjusted(1, 1, -1, -1));
    return image;
}

// The option menus' arrow: a small triangle pointing down.
QImage menuArrowImage()
{
    QImage image = blank(kArrowSize, kArrowSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrowColor);
    const QPointF points[] = {{1.0, 2.5}, {kArrowSize - 1.0, 2.5}, {kArrowSize / 2.0, kArrowSize - 2.0}};
    painter.drawPolygon(points, 3);
    return image;
}

// The mark of the current entry in routing menus.
QImage checkMarkImage()
{
    QImage image = blank(kCheckSize, kCheckSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{2.0, 6.5}, {5.0, 9.5}, {10.0, 2.5}};
    painter.drawPolyline(points, 3);
    return image;
}

// The scissors tool's cursor: two blades crossing at the centre, the
// hot spot, with their finger rings below.
QImage scissorsCursorImage()
{
    QImage image = blank(kCursorSize, kCursorSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double c = kCursorSize / 2.0;
    for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
        const double width = colour == Qt::white ? 4.0 : 1.6;
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(c - 9.0, 3.0), QPointF(c + 4.0, c + 5.0));
        painter.drawLine(QPointF(c + 9.0, 3.0), QPointF(c - 4.0, c + 5.0));
        painter.drawEllipse(QPointF(c - 6.0, c + 9.0), 3.5, 3.5);
        painter.drawEllipse(QPointF(c + 6.0, c + 9.0), 3.5, 3.5);
    }
    return image;
}

// The eraser tool's cursor: a tilted block whose tip lies on the centre.
QImage eraserCursorImage()
{
    QImage image = blank(kCursorSize, kCursorSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double c = kCursorSize / 2.0;
    painter.translate(c, c);
    painter.rotate(-45.0);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(QColor(0xe0, 0x80, 0x90));
    painter.drawRect(QRectF(0.0, -4.0, 6.0, 8.0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(6.0, -4.0, 10.0, 8.0));
    return image;
}

QByteArray styleSheet()
{
    return QByteArrayLiteral(
        "QMenu { background-color: #f0f0f0; border: 1px solid #808080; }\n"
        "QMenu::item:selected { background-color: #204080; color: #ffffff; }\n"
        "QToolTip { background-color: #f0f0f0; color: #000000; }\n");
}

// The application skin: no panel yet.
QByteArray applicationSkin()
{
    return QByteArrayLiteral("<xml>\n <ZuGuiPanel/>\n</xml>\n");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool writeImage(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

QByteArray resourceList(const QStringList& files)
{
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/images\">\n";
    for (const QString& file : files)
        text += "    <file>" + file.toUtf8() + "</file>\n";
    text += "  </qresource>\n</RCC>\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta_imagegen <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "orvanta_imagegen: cannot make %s\n", argv[1]);
        return 1;
    }

    struct Image {
        const char* name;
        QImage image;
    };
    const Image images[] = {
        {"aboutview.png", aboutImage()},
        {"menuarrow.png", menuArrowImage()},
        {"checkmark.png", checkMarkImage()},
        {"scissorsCursor.png", scissorsCursorImage()},
        {"eraserCursor.png", eraserCursorImage()},
    };
    struct Text {
        const char* name;
        QByteArray bytes;
    };
    const Text texts[] = {
        {"stylesheet.txt", styleSheet()},
        {"skin1.xml", applicationSkin()},
    };

    QStringList files;
    bool ok = true;
    for (const Image& image : images) {
        ok = writeImage(folder.filePath(image.name), image.image) && ok;
        files << image.name;
    }
    for (const Text& text : texts) {
        ok = writeBytes(folder.filePath(text.name), text.bytes) && ok;
        files << text.name;
    }
    ok = writeBytes(folder.filePath(QStringLiteral("images.qrc")), resourceList(files)) && ok;
    if (!ok) {
        std::fprintf(stderr, "orvanta_imagegen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
