/*
 * Sets up and takes down a simulated host with one mirrored audio track, Bass, and gives tests the
 * means to put files, clips and events there. A change goes into the host first and reaches the
 * mirror through update(), after which mirrorOfEvent looks the event's mirror up in the pool.
 */
#include "hostmediafixture.h"

#include "framework/zumox3ihostfactory.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/project/zumox3hostaudiotrack.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simtrack.h"

#include <QFile>

void HostMediaFixture::SetUp()
{
    TrackFixture::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    m_clips = new ZuMox3HostAudioClips(nullptr);
    m_pool = new ZuMox3HostAudioEventPool(nullptr);
    m_bassHost = add("audio", "Bass");
    m_mirror->rebuildTracks();
    m_bass = qobject_cast<ZuMox3HostAudioTrack*>(mirrorOf(m_bassHost));
    ASSERT_NE(m_bass, nullptr);
    m_context = arrangement()->contextOf(m_bassHost);
    m_host->flush();
}

void HostMediaFixture::TearDown()
{
    // The mirror goes first, while the clips, pool and registry still exist; the project and
    // factory follow, and checkClean comes last so that it reports whatever was not released.
    m_mirror->release();
    m_mirror = nullptr;
    for (SimHost::SimClip* hostClip : m_hostClips)
        hostClip->release();
    m_pool->release();
    m_clips->release();
    m_project->release();
    m_factory->release();
    EXPECT_EQ(m_host->checkClean(), QStringList());
}

QString HostMediaFixture::file(const QString& name, bool missing) const
{
    const QString path = m_dir.filePath(name);
    if (!missing) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("RIFF");
    }
    return path;
}

SimHost::SimClip* HostMediaFixture::clip(const QString& path)
{
    // The list size numbers the clips: "clip of 0", then "clip of 1".
    SimHost::SimClip* made = m_host->makeClip(QStringLiteral("clip of %1").arg(m_hostClips.size()), path);
    m_hostClips.append(made);
    return made;
}

SimHost::SimEvent* HostMediaFixture::addEvent(const QString& title, SimHost::SimClip* hostClip, double start,
                                              double end)
{
    SimHost::SimEvent* event = m_host->addEvent(m_context, title, hostClip, start, end);
    update();
    return event;
}

void HostMediaFixture::update()
{
    m_bass->updateFromHost();
    m_host->flush();
}

ZuMox3HostAudioEvent* HostMediaFixture::mirrorOfEvent(SimHost::SimEvent* event) const
{
    // The cast picks the interface address by which the pool looks events up.
    return m_pool->find(static_cast<Tarvik::IHostAudioEvent*>(event));
}
