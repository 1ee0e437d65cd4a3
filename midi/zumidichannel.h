#pragma once

#include "midi/zumidiprocess.h"

// The MIDI channel strip as far as it is built: a named MIDI node that track
// channels build on, with no routing, inserts or values of its own yet.
class ZuMidiChannel : public ZuMidiProcess
{
    Q_OBJECT

public:
    ZuMidiChannel();

    // Connects the stored routing; nothing for a plain channel.
    virtual void resolveSources();

protected:
    // For derived channels that carry their own class name.
    explicit ZuMidiChannel(const QString& className);
};
