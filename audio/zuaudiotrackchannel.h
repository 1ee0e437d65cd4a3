#pragma once

#include "audio/zuaudiochannel.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPointer>

class ZuAudioProcess;

// The mixer strip of an audio track; its source is the track's player.
class ZuAudioTrackChannel : public ZuAudioChannel
{
    Q_OBJECT

public:
    explicit ZuAudioTrackChannel(ZuObject* owner = nullptr);
    // Leaves the mixer when it is still listed there.
    ~ZuAudioTrackChannel() override;

    // Keeps the player (guarded) and makes it the source on port 0.
    void setTrackPlayer(ZuAudioProcess* player);
    ZuAudioProcess* trackPlayer() const { return m_trackPlayer; }
    // First call only: takes the channel into the mixer.
    void attach() override;
    // Takes the channel out of the mixer; attach may run again.
    void detach();
    bool isAttached() const { return m_attached; }

    // Recording, as the track's lane reads it.
    bool isRecording() const { return m_recording; }
    // Where the take starts, in transport seconds; -1 while unknown.
    double recordStartSeconds() const;
    // Seconds of the take so far; -1 when not recording.
    double recordedSeconds() const;
    // One array per recorded channel, two bytes per 256 frames of the take;
    // read it holding peakMutex.
    QMutex& peakMutex() const { return m_peakMutex; }
    const QList<QByteArray>& livePeaks() const { return m_livePeaks; }

private:
    QList<QByteArray> m_livePeaks;
    mutable QMutex m_peakMutex;
    QPointer<ZuAudioProcess> m_trackPlayer;
    bool m_recording = false;
    bool m_attached = false;
};
