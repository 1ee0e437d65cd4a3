/*
 * Turns dragged clips into a drag's data and a picture of them. regionOf decides for both
 * regionList and urls whether a clip counts, so the text and the URLs name the same files in the
 * same order, and mimeData joins the two. image works apart from these, on plain rectangles and
 * names.
 */
#include "views/clipdrag.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zumediafile.h"
#include "framework/zunodebase.h"
#include "media/zumediaclip.h"

#include <QMimeData>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace clipdrag {

namespace {

const QString kRegionListOpening = QStringLiteral("<?xml version=\"1.0\"?><mox-xml version=\"1.0\">");
const QString kRegionListClosing = QStringLiteral("</mox-xml>");
const QString kRegion =
    QStringLiteral("<region id=\"%1\"><filename>%2</filename><start>%3</start><end>%4</end></region>");
constexpr int kInnerMargin = 2;

// Cuts towards zero instead of rounding: 1.00001 s at 44100 Hz is 44100.441 and gives frame 44100.
qint64 frameAt(double seconds, double rate)
{
    return qint64(std::trunc(seconds * rate));
}

} // namespace

// On false the region is left untouched; on true all three fields are set.
bool regionOf(ZuMediaClip* clip, Region* region)
{
    if (!clip || clip->mediaType() != ZuMediaFile::kAudio)
        return false;
    auto* file = qobject_cast<ZuAudioFile*>(clip->mediaFileObject());
    if (!file)
        return false;
    const double rate = file->sampleRate();
    region->path = clip->absoluteMediaFilePath();
    region->start = frameAt(clip->offset(), rate);
    // Converted from the summed seconds, not by adding a truncated length to start. At rate 10,
    // offset 0.16 and duration 0.16 give 1 to 3; adding the truncated length would end at 2.
    region->end = frameAt(clip->offset() + clip->duration(), rate);
    return true;
}

QString regionList(const QList<ZuMediaClip*>& clips)
{
    QString text = kRegionListOpening;
    for (ZuMediaClip* clip : clips) {
        Region region;
        // A skipped clip draws no node id.
        if (!regionOf(clip, &region))
            continue;
        // Escaped, so "&" or "<" in a path neither breaks nor forges regions.
        text += kRegion.arg(ZuNodeBase::nextNodeId())
                    .arg(region.path.toHtmlEscaped())
                    .arg(region.start)
                    .arg(region.end);
    }
    return text + kRegionListClosing;
}

QList<QUrl> urls(const QList<ZuMediaClip*>& clips)
{
    QList<QUrl> list;
    for (ZuMediaClip* clip : clips) {
        Region region;
        if (regionOf(clip, &region))
            list.append(QUrl::fromLocalFile(region.path));
    }
    return list;
}

QMimeData* mimeData(const QList<ZuMediaClip*>& clips)
{
    auto* data = new QMimeData;
    data->setText(regionList(clips));
    data->setUrls(urls(clips));
    return data;
}

Image image(const QList<QRect>& rects, const QStringList& names, const QPoint& hotSpot)
{
    // Starts as a null rectangle, which a union ignores; with no rectangles it stays invalid and
    // an empty Image is returned.
    QRect bounds;
    for (const QRect& rect : rects)
        bounds |= rect;
    if (!bounds.isValid())
        return {};
    const int width = bounds.width() + 1;
    const int height = bounds.height() + 1;
    // One factor for both sides keeps the proportions, and 1.0 prevents enlarging. Bounds of 4095
    // by 99 become 4096 by 100, scale 0.5, picture 2048 by 50.
    const double scale = std::min({1.0, double(kMaxImageSide) / width, double(kMaxImageSide) / height});
    const QSize size(std::clamp(int(std::lround(width * scale)), 1, kMaxImageSide),
                     std::clamp(int(std::lround(height * scale)), 1, kMaxImageSide));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the ground must come before any drawing.
    picture.fill(kImageGround);
    QPainter painter(&picture);
    painter.scale(scale, scale);
    for (int i = 0; i < rects.size(); ++i) {
        const QRect rect = rects[i].translated(-bounds.topLeft());
        painter.setPen(QColor(Qt::red));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        const QRect inner = rect.adjusted(kInnerMargin, kInnerMargin, -kInnerMargin, -kInnerMargin);
        painter.fillRect(inner, kImageFill);
        painter.setPen(kImageText);
        // A missing name is drawn as empty text, so a short list never indexes past its end.
        painter.drawText(QRectF(inner), i < names.size() ? names[i] : QString(), QTextOption());
    }
    painter.end();
    // The hot spot shrinks with the picture: (300, 20) at scale 0.5 becomes (150, 10).
    return {QPixmap::fromImage(picture), QPoint(int(hotSpot.x() * scale), int(hotSpot.y() * scale))};
}

} // namespace clipdrag
