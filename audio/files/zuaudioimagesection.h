#pragma once

#include "audio/files/zumediaimagesection.h"

#include <QColor>

#include <atomic>

class QPainter;
class QRect;
class ZuAudioImage;

// A section of an audio file's overview: a gradient background with the
// peak waveform of the image's peak file. While the peak file is being
// built the picture is the background only; a 250 ms timer then renders
// again once the peak file is done.
class ZuAudioImageSection : public ZuMediaImageSection
{
    Q_OBJECT

public:
    static constexpr int kPeakPollMs = 250;

    // channels: the audio file's channel count when the section is made.
    ZuAudioImageSection(ZuAudioImage* image, QObject* mediaFile, int channels, double start, double length,
                        double pixelsPerSecond, double height, const QColor& color);
    ~ZuAudioImageSection() override;

    QImage createImage(double pixelsPerSecond, double height) override;
    virtual void paintBackground(QPainter* painter, const QRect& rect);

    // Whether the last finished render drew peaks.
    bool hasPeaks() const { return m_hasPeaks; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ZuAudioImage* const m_image;
    const int m_channels;
    const QColor m_color;
    int m_timerId = 0;
    std::atomic<bool> m_hasPeaks{false};
};
