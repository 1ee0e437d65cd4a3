#include "audio/files/zuaudioimagesection.h"

#include "audio/files/drawpeakwaveform.h"
#include "audio/files/zuaudioimage.h"
#include "audio/files/zuaudioimagefile.h"

#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QColor kBackgroundTop(255, 255, 255);
const QColor kBackgroundMiddle(240, 240, 240);
const QColor kBackgroundBottom(225, 225, 225);
constexpr double kGradientMiddle = 0.5;

// The image a painter draws on when the rectangle is all of it and nothing
// (transform, clip, opacity, blending) stands between a brush and its
// pixels; 16- and 32-bit pixels only.
QImage* wholeImageOf(QPainter* painter, const QRect& rect)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || !painter->deviceTransform().isIdentity()
        || painter->hasClipping() || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (rect != image->rect() || (image->depth() != 16 && image->depth() != 32))
        return nullptr;
    return image;
}

// A row of width pixels, each the pixel at from.
template <typename Pixel>
void fillRow(uchar* row, const uchar* from, int width)
{
    Pixel value;
    std::memcpy(&value, from, sizeof(Pixel));
    Pixel* pixels = reinterpret_cast<Pixel*>(row);
    std::fill(pixels, pixels + width, value);
}

} // namespace

ZuAudioImageSection::ZuAudioImageSection(ZuAudioImage* image, QObject* mediaFile, int channels, double start,
                                         double length, double pixelsPerSecond, double height, const QColor& color)
    : ZuMediaImageSection(mediaFile, start, length, pixelsPerSecond, height)
    , m_image(image)
    , m_channels(channels)
    , m_color(color)
{
    m_timerId = startTimer(kPeakPollMs, Qt::CoarseTimer);
}

ZuAudioImageSection::~ZuAudioImageSection()
{
    if (m_timerId)
        killTimer(m_timerId);
    // Before this class goes: the thread calls its createImage.
    stopRendering();
}

void ZuAudioImageSection::paintBackground(QPainter* painter, const QRect& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, kBackgroundTop);
    gradient.setColorAt(kGradientMiddle, kBackgroundMiddle);
    gradient.setColorAt(1.0, kBackgroundBottom);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    QImage* image = wholeImageOf(painter, rect);
    if (!image) {
        painter->drawRect(rect);
        return;
    }
    // The gradient runs downward only: one column of it, each of its pixels
    // copied along its row.
    QImage column(1, rect.height(), image->format());
    QPainter columnPainter(&column);
    columnPainter.setPen(Qt::NoPen);
    columnPainter.setBrush(gradient);
    columnPainter.drawRect(column.rect());
    columnPainter.end();
    for (int y = 0; y < rect.height(); ++y) {
        if (image->depth() == 16)
            fillRow<quint16>(image->scanLine(y), column.constScanLine(y), image->width());
        else
            fillRow<quint32>(image->scanLine(y), column.constScanLine(y), image->width());
    }
}

QImage ZuAudioImageSection::createImage(double pixelsPerSecond, double height)
{
    const double widthReal = length() * pixelsPerSecond;
    if (!(widthReal >= 1.0) || widthReal > kMaxWidth || !(height >= 1.0))
        return QImage();
    const int width = int(widthReal);
    QImage image(width, int(height), QImage::Format_RGB16);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    paintBackground(&painter, image.rect());
    bool peaksDrawn = false;
    if (m_image && !m_image->isBusy() && !abortRequested() && m_channels > 0) {
        // Columns that get no peaks draw as silence.
        std::vector<QByteArray> columns(size_t(m_channels), QByteArray(width * 2, '\0'));
        std::vector<char*> peaks;
        for (QByteArray& channel : columns)
            peaks.push_back(channel.data());
        if (m_image->readPeaks(start(), pixelsPerSecond, width, peaks.data(), m_channels, width)) {
            drawPeakWaveform(&painter, m_color, 0.0f, image.height(), peaks.data(), m_channels, width, 0.0);
            peaksDrawn = true;
        }
    }
    painter.end();
    m_hasPeaks = peaksDrawn;
    return image;
}

void ZuAudioImageSection::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        ZuMediaImageSection::timerEvent(event);
        return;
    }
    // Waits for the peak file and for a render under way.
    if (!m_image || isRunning() || m_image->isBusy())
        return;
    ZuAudioImageFile* peakFile = m_image->peakFile();
    // Asked here, on the GUI thread, so that a missing file gets built.
    bool ready = peakFile && peakFile->isReady();
    if (!ready && m_image->isBusy())
        return;
    // A build started by the first question may have ended before the second.
    if (!ready && peakFile)
        ready = peakFile->isReady();
    killTimer(m_timerId);
    m_timerId = 0;
    if (ready && !m_hasPeaks && !picture().isNull())
        render();
}
