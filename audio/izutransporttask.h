#pragma once

// An object that follows the transport: track channels and players, the
// host's audio stream. Each hears every start, stop, record switch, locate,
// tempo, cycle and time-signature change, and may refuse a start or a
// recording.
class IZuTransportTask
{
public:
    virtual ~IZuTransportTask() = default;

    virtual void transportStarted() {}
    virtual void transportStopped() {}
    virtual void recordChanged(bool on) {}
    virtual void positionChanged(double seconds) {}
    virtual void tempoChanged(double beatsPerMinute) {}
    virtual void cycleChanged(double leftSeconds, double rightSeconds, bool on) {}
    virtual void timeSignatureChanged(int numerator, int denominator) {}
    // False refuses the start.
    virtual bool canStart(bool) { return true; }
    // False refuses recording.
    virtual bool canRecord() { return true; }
};
