/*
 * Turns local files into host clips with mirrors and hands mirrors to the host's pool. A request
 * first looks for a registered host clip with the same path and imports the file only when there
 * is none. Importing runs through an importer, a path object and a new host clip, all made by the
 * pool interface. Adopted mirrors are listed with one reference each, which the destructor gives
 * back.
 */
#include "host/media/zumox3hostmediapool.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostaudiofileimporter.h"
#include "host/hostapi/ihostmediapool.h"
#include "host/hostapi/ihostmediapoolclip.h"
#include "host/hostapi/ihostpath.h"
#include "host/access/hostinterface.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioclips.h"

ZuMox3HostMediaPool::ZuMox3HostMediaPool(ZuObject* owner, Tarvik::FUnknown* hostMediaPool,
                                         Tarvik::IHostServices* services)
    : ZuHostMediaPool(owner)
    , m_hostPool(hostMediaPool)
    , m_poolInterface(hostService<Tarvik::IHostMediaPool>(services))
{
    setName(QStringLiteral("ZuMox3HostMediaPool"));
    // Balanced by the release in the destructor, as this pointer comes from the caller.
    if (m_hostPool)
        m_hostPool->addRef();
}

ZuMox3HostMediaPool::~ZuMox3HostMediaPool()
{
    for (ZuMox3HostAudioClip* clip : m_clips)
        clip->release();
    m_clips.clear();
    releaseInterface(m_poolInterface);
    releaseInterface(m_hostPool);
}

IZuHostAudioClip* ZuMox3HostMediaPool::createClip(const QString& path, std::int64_t mediaId)
{
    return createClipMirror(path, mediaId);
}

IZuHostAudioClip* ZuMox3HostMediaPool::createClip(const QString& path)
{
    return createClipMirror(path, 0);
}

ZuMox3HostAudioClip* ZuMox3HostMediaPool::createClipMirror(const QString& path, std::int64_t mediaId)
{
    ZuMox3HostAudioClips* clips = ZuMox3HostAudioClips::instance();
    // The registry lends this host clip without a reference, so nothing is released here, unlike
    // after an import.
    if (Tarvik::FUnknown* known = clips ? clips->findHostClipByPath(path) : nullptr)
        return new ZuMox3HostAudioClip(this, known, mediaId);
    Tarvik::FUnknown* hostClip = importClip(path);
    if (!hostClip)
        return nullptr;
    auto* mirror = new ZuMox3HostAudioClip(this, hostClip, mediaId);
    // Gives up the reference that importClip returned, now that the mirror has been built on the
    // clip.
    hostClip->release();
    return mirror;
}

Tarvik::FUnknown* ZuMox3HostMediaPool::importClip(const QString& path)
{
    if (!m_poolInterface || path.isEmpty())
        return nullptr;
    void* made = nullptr;
    Tarvik::IHostAudioFileImporter* importer = nullptr;
    if (m_poolInterface->createObject(Tarvik::IHostAudioFileImporter::iid, &made) == Tarvik::kResultOk)
        importer = static_cast<Tarvik::IHostAudioFileImporter*>(made);
    made = nullptr;
    Tarvik::IHostPath* location = nullptr;
    // Skipped without an importer, so the test of location below covers both objects.
    if (importer && m_poolInterface->createObject(Tarvik::IHostPath::iid, &made) == Tarvik::kResultOk)
        location = static_cast<Tarvik::IHostPath*>(made);
    Tarvik::FUnknown* hostClip = nullptr;
    if (location && location->setPath(reinterpret_cast<const char16_t*>(path.utf16()), 0) == Tarvik::kResultOk
        && importer->importFile(location) == Tarvik::kResultOk) {
        Tarvik::FUnknown* file = importer->importedFile();
        // The host clip is made after the import has succeeded, so a failed import leaves no empty
        // clip behind.
        hostClip = file ? m_poolInterface->createClip() : nullptr;
        auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(hostClip);
        // A clip that can't take the file is dropped along with its reference; on success that
        // reference passes to the caller.
        if (!clip || clip->setFile(file) != Tarvik::kResultOk)
            releaseInterface(hostClip);
        releaseInterface(clip);
    }
    releaseInterface(location);
    releaseInterface(importer);
    return hostClip;
}

void ZuMox3HostMediaPool::adoptClip(IZuHostAudioClip* clip)
{
    auto* mirror = dynamic_cast<ZuMox3HostAudioClip*>(clip);
    if (!mirror)
        return;
    // Serves as a test: an object that isn't a media pool clip is not offered to the host's pool.
    auto* hostClip = queryHost<Tarvik::IHostMediaPoolClip>(mirror->hostClip());
    auto* pool = hostClip ? queryHost<Tarvik::IHostMediaPool>(m_hostPool) : nullptr;
    // The image is renewed only once the host has accepted the clip.
    if (pool && pool->addClip(mirror->hostClip()) == Tarvik::kResultOk)
        mirror->renewImage();
    releaseInterface(pool);
    releaseInterface(hostClip);
    // Runs even when the host did not take the clip. The check keeps repeated adoption to one
    // entry and one reference, matching the single release in the destructor.
    if (!m_clips.contains(mirror)) {
        m_clips.append(mirror);
        mirror->retain();
    }
}
