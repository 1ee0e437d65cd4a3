// Writes the resource bundle below ":/images/" into a folder: every image of
// the table (with its "@2x" variant where it has one), the style sheet, the
// application skin and the .qrc that lists them; and a contact sheet of the
// images for looking at. The build runs it, so no image is kept in the
// sources.
//   orvanta_imagegen <output folder> <contact sheet file>
#include "contactsheet.h"
#include "imagetable.h"
#include "paint.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kDoubled = 2;
constexpr int kMaxWorkers = 4;
constexpr int kCaptionProbeSize = 11;
// zlib's fastest level: the images are flat fills that compress well anyway.
constexpr int kPngQuality = 80;

QImage render(const ImageRow& row, int scale)
{
    QImage image(row.imageSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF frame(row.frameSize);
    for (int i = 0; i < row.frames; ++i) {
        painter.save();
        painter.translate(row.strip == Strip::TopToBottom ? QPointF(0, i * frame.height())
                                                          : QPointF(i * frame.width(), 0));
        painter.setClipRect(QRectF(QPointF(0, 0), frame));
        row.recipe(painter, FrameInfo{i, row.frames, frame});
        painter.restore();
    }
    painter.end();
    image.setDevicePixelRatio(1.0);
    return image;
}

// Opaque images are stored without alpha, which keeps the files small.
QImage packed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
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

// Plain writes: the build tree needs no atomic saves, and syncing every
// file to disk would cost more than drawing it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", kPngQuality))
        return QByteArray();
    return bytes;
}

// One file to draw: a row at a scale.
struct Job {
    int row;
    int scale;
    QString name;
    QImage image;
    QByteArray png;
};

// Draws and encodes the jobs on a few threads; QPainter on a QImage and
// the font engines are safe off the GUI thread.
void runJobs(const QVector<ImageRow>& rows, std::vector<Job>& jobs)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            job.image = render(rows.at(job.row), job.scale);
            job.png = encoded(packed(job.image));
        }
    };
    const int workers = qBound(1, QThread::idealThreadCount(), kMaxWorkers);
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
}

QByteArray resourceList(const QStringList& files)
{
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/images\">\n";
    for (const QString& file : files)
        text += "    <file>" + file.toUtf8() + "</file>\n";
    text += "  </qresource>\n</RCC>\n";
    return text;
}

// A table row whose name repeats, or whose geometry is empty, is a fault of
// the table itself.
bool tableIsSound(const QVector<ImageRow>& rows)
{
    QSet<QString> names;
    for (const ImageRow& row : rows) {
        if (names.contains(row.name) || row.frames < 1 || row.frameSize.isEmpty() || !row.recipe) {
            std::fprintf(stderr, "orvanta_imagegen: bad table row %s\n", qPrintable(row.name));
            return false;
        }
        names.insert(row.name);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta_imagegen <output folder> <contact sheet file>\n");
        return 2;
    }
    // Captions are drawn with real fonts, which need a GUI application; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QFontInfo captions(paint::captionFont(kCaptionProbeSize));
    if (captions.family() != paint::captionFont(kCaptionProbeSize).family())
        std::fprintf(stderr, "orvanta_imagegen: warning: captions fall back to %s (install fonts-dejavu-core)\n",
                     qPrintable(captions.family()));

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString sheetPath = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(folder.path()) || !QDir().mkpath(QFileInfo(sheetPath).path())) {
        std::fprintf(stderr, "orvanta_imagegen: cannot make the output folders\n");
        return 1;
    }

    const QVector<ImageRow> rows = imageTable();
    if (!tableIsSound(rows))
        return 1;

    std::vector<Job> jobs;
    for (int i = 0; i < rows.size(); ++i) {
        jobs.push_back({i, 1, rows.at(i).name, QImage(), QByteArray()});
        if (rows.at(i).variants == Variants::WithDoubled)
            jobs.push_back({i, kDoubled, scaledName(rows.at(i).name, kDoubled), QImage(), QByteArray()});
    }
    runJobs(rows, jobs);

    QStringList files;
    QVector<QImage> plainImages;
    bool ok = true;
    for (const Job& job : jobs) {
        ok = writeBytes(folder.filePath(job.name), job.png) && ok;
        files << job.name;
        if (job.scale == 1)
            plainImages.append(job.image);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } texts[] = {
        {"stylesheet.txt", styleSheet()},
        {"skin1.xml", applicationSkin()},
    };
    for (const auto& text : texts) {
        ok = writeBytes(folder.filePath(text.name), text.bytes) && ok;
        files << text.name;
    }
    ok = writeBytes(folder.filePath(QStringLiteral("images.qrc")), resourceList(files)) && ok;
    ok = writeBytes(sheetPath, encoded(contactSheet(rows, plainImages))) && ok;
    if (!ok) {
        std::fprintf(stderr, "orvanta_imagegen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
