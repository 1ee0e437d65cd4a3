#pragma once

#include "midi/zumidichannel.h"

class ZuMidiTrackPlayer;

// The MIDI channel strip of a MIDI track as far as it is built: owns the
// track's player as its source; its processing passes nothing on yet.
class ZuMidiTrackChannel : public ZuMidiChannel
{
    Q_OBJECT

public:
    ZuMidiTrackChannel();
    // Removes and deletes the player.
    ~ZuMidiTrackChannel() override;

    // Stores the player and adds it as a source; a previous player stays.
    virtual void setTrackPlayer(ZuMidiTrackPlayer* player);
    ZuMidiTrackPlayer* trackPlayer() const { return m_trackPlayer; }
    // The channel collects nothing.
    bool process() override;
    // First call only: connects the stored routing.
    void resolveSources() override;
    bool sourcesResolved() const { return m_sourcesResolved; }

protected:
    // For derived channels that carry their own class name.
    explicit ZuMidiTrackChannel(const QString& className);

private:
    ZuMidiTrackPlayer* m_trackPlayer = nullptr;
    bool m_sourcesResolved = false;
};
