#pragma once

#include <QtGlobal>

// Procedure of a window-less thread timer: (window, message, timer id, time).
// The window is always null, the message kThreadTimerMessage and the time the
// monotonic clock in milliseconds, cut to 32 bits.
using ZuThreadTimerProc = void (*)(void* window, unsigned message, quintptr timerId, quint32 time);

// Window-less timers that fire on the thread that started them, from that
// thread's GLib main context (Qt's event loop on Linux runs on it, and so does
// a host's GLib loop).
class ZuThreadTimer
{
public:
    // The message number handed to every timer procedure.
    static constexpr unsigned kThreadTimerMessage = 0x0113;

    // Starts a repeating timer; answers its id (never 0), or 0 when the
    // calling thread has no main context of its own or proc is null.
    static quintptr set(unsigned intervalMs, ZuThreadTimerProc proc);
    // Stops the timer with that id; false when no such timer runs.
    static bool kill(quintptr timerId);
};
