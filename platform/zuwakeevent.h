#pragma once

// A counter another thread can raise without a lock or an allocation (a
// Linux eventfd): one write makes the descriptor readable, which an event
// loop's socket notifier watches. Raising it is safe on the audio thread.
class ZuWakeEvent
{
public:
    ZuWakeEvent();
    ~ZuWakeEvent();
    ZuWakeEvent(const ZuWakeEvent&) = delete;
    ZuWakeEvent& operator=(const ZuWakeEvent&) = delete;

    // -1 when the system gave no descriptor; raise then does nothing.
    int descriptor() const { return m_fd; }
    // Any thread: makes the descriptor readable.
    void raise();
    // The watching thread: takes what was raised, so it blocks again.
    void drain();

private:
    int m_fd = -1;
};
