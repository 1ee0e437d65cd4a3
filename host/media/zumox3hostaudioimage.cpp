/*
 * Keeps a host clip's image pointer and, once at construction, refreshes it if stale; a null image
 * is accepted.
 */
#include "host/media/zumox3hostaudioimage.h"

#include "host/hostapi/ihostaudioimage.h"
#include "host/media/zumox3hostaudioclip.h"

ZuMox3HostAudioImage::ZuMox3HostAudioImage(ZuMox3HostAudioClip* clip, Tarvik::IHostAudioImage* image)
    : ZuObject(QStringLiteral("ZuMox3HostAudioImage"), clip)
    , m_image(image)
    , m_clip(clip)
{
    if (m_image && m_image->needsUpdate())
        m_image->update();
}
