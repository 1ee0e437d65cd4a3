/*
 * Keeps the one list of snapshot pages, which registrars fill as static objects are initialised
 * and the harness reads afterwards. It also builds the two kinds of probe and writes sine-wave WAV
 * files.
 */
#include "snapshots/snapshotpage.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace orvanta::test {

// The list is made on the first call, so registrars in other source files can append to it
// whichever is initialised first.
std::vector<SnapshotPage>& snapshotPages()
{
    static std::vector<SnapshotPage> pages;
    return pages;
}

bool writeSineWave(const QString& path, double seconds, double frequency)
{
    constexpr int kRate = 22050;
    constexpr double kLevel = 0.8 * 32767;
    const qint32 frames = qint32(seconds * kRate);
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The 36 is 4 bytes of "WAVE", 24 of format chunk and 8 of data header. One second has 22050
    // frames, giving 36 + 44100 = 44136.
    out << qint32(36 + 2 * frames);
    out.writeRawData("WAVEfmt ", 8);
    out << qint32(16) << qint16(1) << qint16(1) << qint32(kRate) << qint32(2 * kRate) << qint16(2) << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(2 * frames);
    for (qint32 i = 0; i < frames; ++i)
        out << qint16(std::lround(kLevel * std::sin(2 * M_PI * frequency * i / kRate)));
    return out.status() == QDataStream::Ok;
}

SnapshotProbe colorProbe(const char* what, const QPoint& at, const QColor& color)
{
    return {what, at, color, nullptr, QPoint()};
}

SnapshotProbe imageProbe(const char* what, const QPoint& at, const char* image, const QPoint& imageAt)
{
    return {what, at, QColor(), image, imageAt};
}

SnapshotRegistrar::SnapshotRegistrar(std::vector<SnapshotPage> pages)
{
    for (SnapshotPage& page : pages)
        snapshotPages().push_back(std::move(page));
}

} // namespace orvanta::test
