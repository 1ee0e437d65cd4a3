/*
 * Decodes the data of a drop into a flat list of media items. The event is unwrapped to its mime
 * data, whose formats are walked in the order offered: URL lists become whole-file items, and
 * plain text is tried as an XML region list. Nothing is kept between calls, and input that does
 * not fit adds no items instead of raising an error.
 */
#include "media/zumediadrag.h"

#include "audio/files/zuaudiofile.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace {

const QString kPlainTextFormat = QStringLiteral("text/plain");
const QString kUriListFormat = QStringLiteral("text/uri-list");
const QString kRegionListRoot = QStringLiteral("mox-xml");
const QString kRegionTag = QStringLiteral("region");
const QString kFileNameTag = QStringLiteral("filename");
const QString kStartTag = QStringLiteral("start");
const QString kEndTag = QStringLiteral("end");
// Frame numbers beyond this are no real position; they are held here
// rather than overflow the conversion.
constexpr double kMaxFrame = 9.0e18;

// A frame position as written: a decimal number truncated toward zero;
// missing, non-numeric and non-finite text gives 0.
qint64 framePosition(const QDomElement& region, const QString& tag)
{
    bool ok = false;
    const double value = region.firstChildElement(tag).text().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The bound of 9.0e18 lies below the largest qint64, about 9.22e18, so the cast stays defined.
    // 1234.9 gives 1234 and -0.5 gives 0.
    return qint64(std::trunc(qBound(-kMaxFrame, value, kMaxFrame)));
}

QList<ZuMediaDragItem> fileItems(const QList<QUrl>& urls)
{
    QList<ZuMediaDragItem> items;
    const QStringList suffixes = supportedAudioFileSuffixes();
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // A URL that is not a file URL has no local path and is skipped.
        if (path.isEmpty())
            continue;
        // "take.WAV" gives "WAV", compared without regard to case. With no dot lastIndexOf() gives
        // -1, so the whole path is compared.
        const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        for (const QString& known : suffixes) {
            if (suffix.compare(known, Qt::CaseInsensitive) == 0)
                items.append({path, ZuMediaDragItem::kWholeFile, ZuMediaDragItem::kWholeFile});
        }
    }
    return items;
}

} // namespace

ZuMediaDrag::ZuMediaDrag(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuMediaDrag"), owner)
{
}

bool ZuMediaDrag::canDecode(const QDropEvent* event) const
{
    if (!event || !event->mimeData())
        return false;
    const QMimeData* data = event->mimeData();
    return data->hasFormat(kPlainTextFormat) || data->hasFormat(kUriListFormat);
}

QList<ZuMediaDragItem> ZuMediaDrag::decode(const QDropEvent* event) const
{
    return event ? decodeMimeData(event->mimeData()) : QList<ZuMediaDragItem>();
}

QList<ZuMediaDragItem> ZuMediaDrag::decodeMimeData(const QMimeData* data)
{
    QList<ZuMediaDragItem> items;
    if (!data)
        return items;
    const QStringList formats = data->formats();
    for (const QString& format : formats) {
        if (format == kUriListFormat)
            items += fileItems(data->urls());
        else if (format == kPlainTextFormat)
            items += decodeRegionList(data->text());
    }
    return items;
}

QList<ZuMediaDragItem> ZuMediaDrag::decodeRegionList(const QString& text)
{
    QList<ZuMediaDragItem> items;
    QDomDocument document;
    // Text that is not well-formed XML ends here, as most dropped prose does.
    if (!document.setContent(text, false))
        return items;
    if (document.documentElement().tagName() != kRegionListRoot)
        return items;
    // Regions count at any depth below the root, in document order.
    const QDomNodeList regions = document.elementsByTagName(kRegionTag);
    for (int i = 0; i < regions.size(); ++i) {
        const QDomElement region = regions.at(i).toElement();
        const QDomElement fileName = region.firstChildElement(kFileNameTag);
        if (fileName.isNull())
            continue;
        // A region without start or end text gets 0 there, not kWholeFile.
        items.append({fileName.text(), framePosition(region, kStartTag), framePosition(region, kEndTag)});
    }
    return items;
}
