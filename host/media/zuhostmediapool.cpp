/*
 * Keeps media pointers in the order they were added, without owning them; removing one that isn't
 * listed answers 0.
 */
#include "host/media/zuhostmediapool.h"

ZuHostMediaPool::ZuHostMediaPool(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuHostMediaPool"), owner)
{
}

ZuHostMediaPool::~ZuHostMediaPool() = default;

void ZuHostMediaPool::addMediaPoolListener(IZuHostMedia* media)
{
    if (media && !m_media.contains(media))
        m_media.append(media);
}

int ZuHostMediaPool::removeMediaPoolListener(IZuHostMedia* media)
{
    return m_media.removeAll(media);
}
