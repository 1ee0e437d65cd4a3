#pragma once

#include "host/project/izuhosttracklistener.h"
#include "host/project/zumox3hostproject.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class ZuMox3IHostFactory;
class ZuMox3HostTrack;

namespace SimHost {
class SimHost;
class SimNode;
class SimProject;
class SimTrack;
}

// An active mirror of one project of the simulated host, with the host
// factory the track mirrors ask for the host's services. Teardown checks
// that the host is left clean.
class TrackFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A track (or folder) added by the user below the parent (the
    // arrangement when null).
    SimHost::SimTrack* add(const QByteArray& type, const QString& title, SimHost::SimNode* parent = nullptr);
    SimHost::SimTrack* arrangement() const;
    // The mirror of a host track anywhere in the tree, or null.
    ZuMox3HostTrack* mirrorOf(SimHost::SimNode* hostTrack) const;
    // Names of the tracks, in list order.
    static QStringList names(const QList<IZuHostTrack*>& tracks);
    // The track's stored "UniqueId"; 0 when missing.
    static std::int64_t storedId(SimHost::SimNode* hostTrack);
    // Host calls logged since the mark whose text holds the filter.
    QStringList hostCalls(int mark, const QString& filter) const;

    std::unique_ptr<SimHost::SimHost> m_host;
    ZuMox3IHostFactory* m_factory = nullptr;
    SimHost::SimProject* m_project = nullptr;
    ZuMox3HostProject* m_mirror = nullptr;
};

// A track listener that writes each call into a log.
class TrackRecorder : public IZuHostTrackListener
{
public:
    void mediaAdded(IZuHostMedia*) override { log << "mediaAdded"; }
    void mediaRemoved(IZuHostMedia* media) override;
    void pluginLoaded(IZuHostPlugin*, std::int32_t slot) override { log << QStringLiteral("pluginLoaded %1").arg(slot); }
    void pluginRemoved(IZuHostPlugin*, std::int32_t slot) override
    {
        log << QStringLiteral("pluginRemoved %1").arg(slot);
    }
    void colorChanged() override { log << "colorChanged"; }
    void nameChanged() override { log << "nameChanged"; }
    void valuesChanged() override { log << "valuesChanged"; }

    QStringList log;
};
