/*
 * Supplies the neutral defaults of a media file, with nothing loaded, no length and no image, and
 * enters each new object in the pool if there is one.
 */
#include "audio/files/zumediafile.h"

#include "audio/files/zumediapool.h"

ZuMediaFile::ZuMediaFile(const QString& fileName, int mediaType, ZuObject* owner)
    : ZuFile(fileName, owner)
    , m_mediaType(mediaType)
{
    // Derived parts are not constructed yet, so virtual calls made on the object from here do not
    // reach their overrides.
    if (ZuMediaPool* pool = ZuMediaPool::instance())
        pool->addFile(this);
}

bool ZuMediaFile::load()
{
    return false;
}

bool ZuMediaFile::isValid()
{
    return false;
}

double ZuMediaFile::length() const
{
    return 0.0;
}

qint64 ZuMediaFile::fileSize() const
{
    return QFile::size();
}

ZuMediaImage* ZuMediaFile::overviewImage()
{
    return nullptr;
}

ZuMediaImage* ZuMediaFile::mediaImage()
{
    return overviewImage();
}
