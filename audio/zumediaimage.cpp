/*
 * Refreshes by asking the media file for its overview image; without a media file it does nothing.
 */
#include "audio/zumediaimage.h"

#include "audio/zumediafile.h"

ZuMediaImage::ZuMediaImage(QObject* mediaFile)
    : ZuObject(QStringLiteral("ZuMediaImage"), nullptr)
    , m_mediaFile(mediaFile)
{
}

void ZuMediaImage::refresh()
{
    if (auto* file = qobject_cast<ZuMediaFile*>(m_mediaFile.data()))
        file->overviewImage();
}
