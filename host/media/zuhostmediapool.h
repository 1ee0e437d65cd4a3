#pragma once

#include "framework/zuobject.h"

#include <QList>
#include <QString>

#include <cstdint>

class IZuHostAudioClip;
class IZuHostMedia;

// Host-independent mirror of the host's media pool. Its list holds the host
// media whose files are missing locally until they get them.
class ZuHostMediaPool : public ZuObject
{
public:
    explicit ZuHostMediaPool(ZuObject* owner);
    // Drops the media list without telling or releasing its members.
    ~ZuHostMediaPool() override;

    // A new clip of the host's pool for a file, or null.
    virtual IZuHostAudioClip* createClip(const QString& path, std::int64_t mediaId) = 0;
    virtual IZuHostAudioClip* createClip(const QString& path) = 0;
    // Takes a clip into the host's pool.
    virtual void adoptClip(IZuHostAudioClip* clip) = 0;

    // A copy of the waiting media.
    QList<IZuHostMedia*> mediaPoolListeners() const { return m_media; }
    // Appends a media not listed yet; null and duplicates are ignored.
    void addMediaPoolListener(IZuHostMedia* media);
    // Removes every occurrence; answers how many were removed.
    int removeMediaPoolListener(IZuHostMedia* media);

private:
    QList<IZuHostMedia*> m_media;
};
