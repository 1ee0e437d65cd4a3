#pragma once

class ZuMidiDevice;
class ZuMidiEvent;

// Takes events pushed to it. A receiver copies what it keeps: the event is
// only borrowed for the call.
class IMidiEventReceiver
{
public:
    virtual ~IMidiEventReceiver() = default;

    // The source device may be null.
    virtual void receiveEvent(const ZuMidiEvent* event, ZuMidiDevice* source) = 0;
    // No caller; false everywhere.
    virtual bool reservedQuery() const { return false; }
};
