#pragma once

#include <atomic>
#include <cstdint>

// Marks the audio thread's renders: a block handler, and each process while
// it renders, stays inside a scope for as long as it reads any output
// buffer. A graph edit waits for the renders that may have seen the graph
// before the edit, so no buffer is re-shaped or freed under a reader.
class ZuAudioRenderScope
{
public:
    // Audio thread.
    ZuAudioRenderScope();
    // Audio thread.
    ~ZuAudioRenderScope();

    ZuAudioRenderScope(const ZuAudioRenderScope&) = delete;
    ZuAudioRenderScope& operator=(const ZuAudioRenderScope&) = delete;

    // Audio thread: the same as a scope object, for renders that end in
    // another function than the one they begin in. Every process enters
    // once per render, so both are inline.
    static void enter()
    {
        if (t_depth++ == 0)
            s_begun.fetch_add(1);
    }
    static void leave()
    {
        if (t_depth > 0 && --t_depth == 0)
            s_ended.fetch_add(1);
    }

    // Not the audio thread: returns once every render that had begun by the
    // time of the call has ended. Inside a render it returns at once.
    static void waitForRunningRenders();
    // Whether the calling thread is inside a render.
    static bool isRendering();

private:
    // Outermost renders begun and ended, process-wide; the depth is per
    // thread. Defined here with constant values, so inline readers reach
    // the depth without a thread-local initialisation call.
    static inline std::atomic<std::uint64_t> s_begun{0};
    static inline std::atomic<std::uint64_t> s_ended{0};
    static inline thread_local int t_depth = 0;
};
