/*
 * Paints a time window of a media file from a list of rendered sections and adds sections where
 * the list falls short. paint holds m_mutex throughout: it draws a single section that covers the
 * window, or else has createSections fill in what is missing and draws all sections that meet the
 * window. makeSection decides what kind of section is built. A finished picture comes back through
 * sectionChanged and leaves as imageChanged, on which a view can repaint.
 */
#include "audio/files/zumediaimage.h"

#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimagesection.h"

#include <mutex>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QColor kDefaultColor(QStringLiteral("#3070b0"));
// Tolerance of a section that covers a window.
constexpr double kCoverSlack = 0.00001;
constexpr double kNoStart = 1e9;

} // namespace

ZuMediaImage::ZuMediaImage(QObject* mediaFile)
    : ZuObject(QStringLiteral("ZuMediaImage"), nullptr)
    , m_mediaFile(mediaFile)
    , m_color(kDefaultColor)
{
}

ZuMediaImage::~ZuMediaImage()
{
    deleteSections();
}

void ZuMediaImage::deleteSections()
{
    // Swapping empties the shared list first, so no other thread finds a pointer that is being
    // deleted, and none waits on the mutex while render threads are joined.
    QList<ZuMediaImageSection*> sections;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        sections.swap(m_sections);
    }
    // Joined outside the mutex.
    qDeleteAll(sections);
}

void ZuMediaImage::setMediaFile(QObject* mediaFile)
{
    deleteSections();
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_mediaFile = mediaFile;
}

QObject* ZuMediaImage::mediaFile() const
{
    return m_mediaFile.data();
}

ZuMediaImage* ZuMediaImage::fileImage() const
{
    auto* file = qobject_cast<ZuMediaFile*>(m_mediaFile.data());
    return file ? file->mediaImage() : nullptr;
}

bool ZuMediaImage::isBusy() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return std::any_of(m_sections.cbegin(), m_sections.cend(),
                       [](const ZuMediaImageSection* section) { return section->isRunning(); });
}

void ZuMediaImage::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_dirty = true;
}

void ZuMediaImage::refresh()
{
    if (auto* file = qobject_cast<ZuMediaFile*>(m_mediaFile.data()))
        file->overviewImage();
}

QList<ZuMediaImageSection*> ZuMediaImage::sections() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_sections;
}

void ZuMediaImage::sectionChanged(ZuMediaImageSection*)
{
    emit imageChanged(this);
}

void ZuMediaImage::paint(QWidget* target, const QRegion& clip, double start, double end, double pixelsPerSecond,
                         double height)
{
    // An infinite end could keep the loop in createSections adding sections without limit.
    if (!target || !std::isfinite(start) || !std::isfinite(end) || !(end > start) || !std::isfinite(pixelsPerSecond)
        || !(pixelsPerSecond > 0.0) || !std::isfinite(height) || !(height > 0.0))
        return;
    // The mutex is not recursive: createSections, makeSection and the sections' draw run under it
    // and must not call sections, isBusy or deleteSections.
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (!m_dirty) {
        for (ZuMediaImageSection* section : qAsConst(m_sections)) {
            if (section->start() <= start + kCoverSlack && section->end() >= end - kCoverSlack) {
                section->draw(target, clip, start, end, pixelsPerSecond, height);
                return;
            }
        }
    }
    // Only the outer edges of the sections found matter. For a window of 100 to 400 and a section
    // of 60 to 240, first is 60 and last is 240, so just 240 to 400 is added.
    double first = kNoStart;
    double last = 0.0;
    bool any = false;
    for (ZuMediaImageSection* section : qAsConst(m_sections)) {
        if (section->intersects(start, end)) {
            any = true;
            first = std::min(first, section->start());
            last = std::max(last, section->end());
        }
    }
    if (m_dirty || !any || start >= last || end <= first) {
        createSections(start, end, pixelsPerSecond, height, m_color);
    } else {
        if (start < first)
            createSections(start, first, pixelsPerSecond, height, m_color);
        if (end > last)
            createSections(last, end, pixelsPerSecond, height, m_color);
    }
    for (ZuMediaImageSection* section : qAsConst(m_sections)) {
        if (section->intersects(start, end))
            section->draw(target, clip, start, end, pixelsPerSecond, height);
    }
}

void ZuMediaImage::createSections(double from, double to, double pixelsPerSecond, double height,
                                  const QColor& color)
{
    auto* file = qobject_cast<ZuMediaFile*>(m_mediaFile.data());
    if (!file)
        return;
    // For 100 to 250 in a 600-second file, start becomes 60. The first section is 60 to 240; the
    // 10 seconds left are below kSectionAlign, so the second is stretched to 240 to 420.
    double start = from - std::fmod(from, kSectionAlign);
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = m_sections.size() - 1; i >= 0; --i) {
        if (m_sections.at(i)->start() == start)
            delete m_sections.takeAt(i);
    }
    const double duration = file->length();
    while (start < to) {
        double length = std::min(to - start, kSectionLength);
        if (length < kSectionAlign)
            length = std::min(start + kSectionLength, duration) - start;
        // At or past the end of the file the stretched length is zero or negative, which ends the
        // loop.
        if (!(length > 0.0))
            break;
        ZuMediaImageSection* section = makeSection(start, length, pixelsPerSecond, height, color);
        if (!section)
            break;
        m_sections.append(section);
        // The section emits from its own thread; the automatic connection queues the slot to the
        // thread this image lives in.
        connect(section, &ZuMediaImageSection::sectionChanged, this, &ZuMediaImage::sectionChanged);
        // Cleared only once a section was made, so a colour change stays pending while makeSection
        // returns null.
        m_dirty = false;
        start += length;
    }
}

ZuMediaImageSection* ZuMediaImage::makeSection(double, double, double, double, const QColor&)
{
    return nullptr;
}
