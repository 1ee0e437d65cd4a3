#pragma once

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
    // another function than the one they begin in.
    static void enter();
    static void leave();

    // Not the audio thread: returns once every render that had begun by the
    // time of the call has ended. Inside a render it returns at once.
    static void waitForRunningRenders();
    // Whether the calling thread is inside a render.
    static bool isRendering();
};
