#pragma once

#include "framework/zunode.h"
#include "framework/zusingleton.h"

#include <QList>
#include <mutex>

class MediaFileReference;
class ZuMediaFile;
class ZuMediaImage;

// Process-wide registry of the live media file objects, one entry per
// absolute path. It keeps registered objects alive and gives all objects
// of one path the overview image of the first.
class ZuMediaPool : public ZuSingleton<ZuMediaPool, ZuNode>
{
public:
    explicit ZuMediaPool(ZuObject* owner);
    // Deletes every entry, releasing its objects.
    ~ZuMediaPool() override;

    // Registers and retains an object under its path; null does nothing.
    virtual void addFile(ZuMediaFile* file);
    // Unregisters and releases an object; an emptied entry is deleted.
    virtual void removeFile(ZuMediaFile* file);
    // Deletes every entry, releasing every registered object once.
    virtual void clear();

    // The shared overview image of the object's path, registering the
    // object first when its path has no entry; null when there is none.
    virtual ZuMediaImage* audioImage(ZuMediaFile* file);
    // Makes and refreshes the overview image of every entry.
    virtual void prepareImages();

    // The entry of the object's path, or null; the caller holds the mutex.
    virtual MediaFileReference* findReference(ZuMediaFile* file);

    // While one lives, objects made on its thread stay out of the pool: a
    // worker's own reader, which the pool's other users (and a clear on
    // the GUI thread) must never reach.
    class Unlisted
    {
    public:
        Unlisted();
        ~Unlisted();
        Unlisted(const Unlisted&) = delete;
        Unlisted& operator=(const Unlisted&) = delete;
    };

private:
    // A standard mutex: the thread checker sees its hand-overs.
    std::mutex m_mutex;
    QList<MediaFileReference*> m_entries;
};
