#pragma once

#include "trackfixture.h"

#include <QTemporaryDir>

class ZuMox3HostAudioClips;
class ZuMox3HostAudioEvent;
class ZuMox3HostAudioEventPool;
class ZuMox3HostAudioTrack;

namespace SimHost {
class SimClip;
class SimEvent;
}

// A track fixture with the process-wide clip registry and event pool, an
// audio track "Bass" with its track context, and a folder for files.
class HostMediaFixture : public TrackFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the name in the folder (written unless missing is true).
    QString file(const QString& name, bool missing = false) const;
    // A host clip of the file (held by the fixture).
    SimHost::SimClip* clip(const QString& path);
    // A user's new event on Bass, then the track re-read.
    SimHost::SimEvent* addEvent(const QString& title, SimHost::SimClip* clip, double start = 1.0, double end = 3.0);
    // Re-reads the track as after the host's change, then clears the code.
    void update();
    // The mirror of a host event on Bass, or null.
    ZuMox3HostAudioEvent* mirrorOfEvent(SimHost::SimEvent* event) const;

    ZuMox3HostAudioClips* m_clips = nullptr;
    ZuMox3HostAudioEventPool* m_pool = nullptr;
    SimHost::SimTrack* m_bassHost = nullptr;
    SimHost::SimEvent* m_context = nullptr;
    ZuMox3HostAudioTrack* m_bass = nullptr;
    QTemporaryDir m_dir;
    QList<SimHost::SimClip*> m_hostClips;
};
