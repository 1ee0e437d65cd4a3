#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class ZuMediaClip;

// What a drag of the canvas's selected clips carries and shows, made from
// the dragged clips alone: the region list ("text/plain") and the URLs of
// their audio files, and the image of their rectangles.
namespace clipdrag {

// The image's largest side; a larger block is scaled down as a whole.
constexpr int kMaxImageSide = 2048;
const QColor kImageGround(64, 96, 128, 128);
const QColor kImageFill(196, 128, 96, 128);
const QColor kImageText(160, 196, 255, 255);

// An audio clip with an audio file gives a region (start and end in the
// file's sample frames); other clips give none.
struct Region
{
    QString path;
    qint64 start = 0;
    qint64 end = 0;
};
bool regionOf(ZuMediaClip* clip, Region* region);

// The region list of the clips, in their order; each region's id is the
// node-id counter when it is written, the path escaped XML text.
QString regionList(const QList<ZuMediaClip*>& clips);
// The file URL of each clip that gives a region.
QList<QUrl> urls(const QList<ZuMediaClip*>& clips);
// Both formats; owned by the caller.
QMimeData* mimeData(const QList<ZuMediaClip*>& clips);

struct Image
{
    QPixmap pixmap;
    QPoint hotSpot;
};
// The rectangles (canvas coordinates, one name each) drawn on a ground one
// pixel larger than their bounding rectangle, whose top-left the hot spot
// is measured from; at most kMaxImageSide on a side.
Image image(const QList<QRect>& rects, const QStringList& names, const QPoint& hotSpot);

} // namespace clipdrag
