/*
 * Sets up a simulated host with one project and an active mirror of it, and gives tests ways to
 * add host tracks, find their mirrors and read what was stored or called. Tracks are added on the
 * host's side, and tests look for them through the mirror.
 */
#include "trackfixture.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/zumox3ihostfactory.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izumox3hosttrack.h"
#include "host/project/zumox3hosttrack.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simtrack.h"

void TrackFixture::SetUp()
{
    m_host = std::make_unique<SimHost::SimHost>();
    m_factory = new ZuMox3IHostFactory(nullptr);
    // The context is in place before the mirror exists, because track mirrors ask the factory for
    // the host's services.
    m_factory->setHostContext(m_host->context());
    m_project = new SimHost::SimProject(&m_host->log(), "song");
    m_mirror = new ZuMox3HostProject(m_project->document(), nullptr, m_host->context());
    m_mirror->activate();
}

void TrackFixture::TearDown()
{
    // The mirror goes before the project it reflects, and the factory last; then the host is
    // checked for leftovers.
    m_mirror->release();
    m_project->release();
    m_factory->release();
    EXPECT_EQ(m_host->checkClean(), QStringList());
}

SimHost::SimTrack* TrackFixture::arrangement() const
{
    return m_project->arrangement();
}

SimHost::SimTrack* TrackFixture::add(const QByteArray& type, const QString& title, SimHost::SimNode* parent)
{
    return m_host->addTrack(parent ? parent : arrangement(), type, title);
}

ZuMox3HostTrack* TrackFixture::mirrorOf(SimHost::SimNode* hostTrack) const
{
    for (IZuHostTrack* track : m_mirror->allTracks(IZuHostProject::kAllTracks)) {
        auto* mirror = dynamic_cast<ZuMox3HostTrack*>(track);
        // Casting to SimNode first makes both pointers the same type, so that one object is not
        // missed for being held through another interface.
        if (mirror && dynamic_cast<SimHost::SimNode*>(mirror->hostTrack()) == hostTrack)
            return mirror;
    }
    return nullptr;
}

QStringList TrackFixture::names(const QList<IZuHostTrack*>& tracks)
{
    QStringList list;
    for (IZuHostTrack* track : tracks)
        list << track->name();
    return list;
}

std::int64_t TrackFixture::storedId(SimHost::SimNode* hostTrack)
{
    Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(hostTrack, "ZuMox3HostTrack");
    // Stays 0 when the section or the attribute is absent.
    std::int64_t id = 0;
    if (list) {
        Tarvik::attributeGetInt64(list, "UniqueId", id);
        list->release();
    }
    return id;
}

QStringList TrackFixture::hostCalls(int mark, const QString& filter) const
{
    return m_host->log().since(mark, filter);
}

void TrackRecorder::mediaRemoved(IZuHostMedia* media)
{
    log << QStringLiteral("mediaRemoved %1").arg(media->mediaId());
}
