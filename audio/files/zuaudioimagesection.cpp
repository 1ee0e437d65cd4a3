#include "audio/files/zuaudioimagesection.h"

#include "audio/files/drawpeakwaveform.h"
#include "audio/files/zuaudioimage.h"
#include "audio/files/zuaudioimagefile.h"

#include <QByteArray>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>
#include <QTimerEvent>

#include <cmath>
#include <vector>

namespace {

const QColor kBackgroundTop(255, 255, 255);
const QColor kBackgroundMiddle(240, 240, 240);
const QColor kBackgroundBottom(225, 225, 225);
constexpr double kGradientMiddle = 0.5;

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
    painter->drawRect(rect);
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
