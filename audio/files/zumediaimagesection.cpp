/*
 * Renders one stretch of a file's overview on its own thread and paints it scaled. draw shows the
 * picture at hand and, when its resolution no longer suits, stores a request and starts the thread
 * through render. run takes the request, calls createImage and stores the result with its
 * resolution, then emits sectionChanged. m_mutex guards the picture and both resolutions, but is
 * not held while rendering, so draw does not wait for a render.
 */
#include "audio/files/zumediaimagesection.h"

#include <mutex>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace {

// A request above the drawn resolution asks for at least this much more.
constexpr double kGrowth = 1.5;
// A request at least this close below the widest picture keeps the drawn one.
constexpr double kWidthSlack = 10.0;

} // namespace

ZuMediaImageSection::ZuMediaImageSection(QObject* mediaFile, double start, double length, double pixelsPerSecond,
                                         double height)
    : ZuObject(QStringLiteral("ZuMediaImageSection"), nullptr)
    , m_start(start)
    , m_length(length)
    , m_drawnPixelsPerSecond(pixelsPerSecond)
    , m_drawnHeight(height)
    , m_requestedPixelsPerSecond(pixelsPerSecond)
    , m_requestedHeight(height)
    , m_mediaFile(mediaFile)
{
}

// A derived class has to join the thread in its own destructor, because its createImage override
// is already gone here.
ZuMediaImageSection::~ZuMediaImageSection()
{
    stopRendering();
}

void ZuMediaImageSection::stopRendering()
{
    // The flag only asks: wait lasts until createImage notices it or completes.
    requestAbort();
    wait();
    const std::lock_guard<std::mutex> ended(m_runMutex);
}

QImage ZuMediaImageSection::createImage(double, double)
{
    return QImage();
}

QObject* ZuMediaImageSection::mediaFile() const
{
    return m_mediaFile.data();
}

double ZuMediaImageSection::drawnPixelsPerSecond() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_drawnPixelsPerSecond;
}

double ZuMediaImageSection::drawnHeight() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_drawnHeight;
}

double ZuMediaImageSection::requestedPixelsPerSecond() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_requestedPixelsPerSecond;
}

double ZuMediaImageSection::requestedHeight() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_requestedHeight;
}

QImage ZuMediaImageSection::picture() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_picture;
}

void ZuMediaImageSection::render()
{
    // A render that runs already works at the resolution asked for: draw
    // asks for another only while none runs.
    if (isRunning())
        return;
    // Cleared before the thread starts; clearing it in run could wipe out an abort requested in
    // between.
    m_abort = false;
    QThread::start(QThread::LowestPriority);
}

// The caller holds m_mutex.
void ZuMediaImageSection::requestResolution(double pixelsPerSecond, double height)
{
    m_requestedPixelsPerSecond = pixelsPerSecond;
    m_requestedHeight = height;
}

void ZuMediaImageSection::draw(QWidget* target, const QRegion& clip, double start, double end,
                               double pixelsPerSecond, double height)
{
    if (!target || !(pixelsPerSecond > 0.0) || !(end > start))
        return;
    QRectF rect(target->rect());
    // Narrows the rectangle to the section's share. For a section of 60 to 240 and a window of 0
    // to 300 at 10 pixels per second, 600 pixels go on each side.
    if (m_start > start) {
        rect.setLeft(rect.left() + (m_start - start) * pixelsPerSecond);
        start = m_start;
    }
    if (this->end() < end) {
        rect.setRight(rect.right() - (end - this->end()) * pixelsPerSecond);
        end = this->end();
    }
    // The widest picture a section of this length can have.
    const double widest = m_length > 0.0 ? kMaxWidth / m_length : kMaxWidth;

    QImage picture;
    double drawnPps = 0.0;
    bool renderNow = false;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        const bool running = isRunning();
        // A render that yielded no image leaves the picture null, so a later draw tries again.
        if (m_picture.isNull() && !running) {
            requestResolution(std::max(kMinPixelsPerSecond, std::min(pixelsPerSecond, widest)),
                              std::clamp(height, kMinHeight, kMaxHeight));
            renderNow = true;
        } else {
            const double drawn = m_drawnPixelsPerSecond;
            const double drawnH = m_drawnHeight;
            const bool ppsOutside = pixelsPerSecond > drawn || pixelsPerSecond < drawn * 0.5;
            const bool heightOutside = height > drawnH || height < drawnH * 0.5;
            if ((ppsOutside || heightOutside) && !running) {
                double pps = drawn;
                if (ppsOutside) {
                    pps = pixelsPerSecond;
                    if (pixelsPerSecond > drawn) {
                        // Growing by at least half spares a render on every small zoom step: with
                        // 100 drawn, a request of 110 renders at 150.
                        pps = std::max(pixelsPerSecond, drawn * kGrowth);
                        // A picture that would exceed kMaxWidth is not rendered and the drawn one
                        // is stretched. For 180 seconds with 400 drawn, a request of 450 grows to
                        // 600, which makes 108000 pixels, so 400 stays.
                        if (pps * m_length > kMaxWidth && pps >= kMaxWidth / m_length - kWidthSlack)
                            pps = drawn;
                    }
                }
                double h = drawnH;
                if (heightOutside) {
                    h = height;
                    if (height > drawnH && height < drawnH * kGrowth)
                        h = drawnH * kGrowth;
                }
                pps = std::max(kMinPixelsPerSecond, pps);
                h = std::clamp(h, kMinHeight, kMaxHeight);
                // The limits can lead back to the drawn values: 64 drawn and 20 asked gives 64
                // again. Without this test each paint would start a render.
                if (pps != drawn || h != drawnH) {
                    requestResolution(pps, h);
                    renderNow = true;
                }
            }
        }
        // Picture and resolution are copied under one lock so that they match; QImage shares its
        // data, so painting can go on unlocked while run replaces m_picture.
        picture = m_picture;
        drawnPps = m_drawnPixelsPerSecond;
    }

    QPainter painter(target);
    painter.setClipRegion(clip);
    if (picture.isNull()) {
        painter.fillRect(rect, Qt::black);
    } else {
        // Picture pixels follow the drawn resolution, not the requested one: 30 seconds into the
        // section at 50 drawn pixels per second is column 1500.
        const QRectF source(int((start - m_start) * drawnPps), 0, int((end - start) * drawnPps), picture.height());
        painter.drawImage(rect, picture, source);
    }
    painter.end();
    if (renderNow)
        render();
}

void ZuMediaImageSection::run()
{
    const std::lock_guard<std::mutex> running(m_runMutex);
    double pps = 0.0;
    double height = 0.0;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        pps = m_requestedPixelsPerSecond;
        height = m_requestedHeight;
    }
    const QImage image = createImage(pps, height);
    // A null or aborted image is dropped, which keeps the previous picture and its resolution.
    if (!image.isNull() && !m_abort) {
        {
            const std::lock_guard<std::mutex> locker(m_mutex);
            m_picture = image;
            m_drawnPixelsPerSecond = pps;
            m_drawnHeight = height;
        }
        // Emitted after unlocking, since a directly connected receiver may call picture, which
        // takes the same mutex.
        emit sectionChanged(this);
    }
}
