#pragma once

// What a MIDI driver tells its client. No driver sends either notice yet.
class IMidiClient
{
public:
    virtual ~IMidiClient() = default;

    // A notice the driver forwards with its three arguments.
    virtual void midiNotify(int what, int value1, int value2) = 0;
    // A notice without arguments.
    virtual void midiChanged() = 0;
};
