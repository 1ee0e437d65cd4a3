#include "audio/files/zumediaimage.h"

#include "audio/files/zumediafile.h"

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
