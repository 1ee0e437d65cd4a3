#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

class IZuStartupReporter;

// Creates the process-wide core services in a fixed order at start-up and
// releases them in another fixed order at shut-down; the application mode
// decides which steps run.
class ZuBaseModules : public ZuSingleton<ZuBaseModules, ZuObject>
{
public:
    explicit ZuBaseModules(ZuObject* owner);
    // Runs the shut-down when it has not run yet.
    ~ZuBaseModules() override;

    // Creates the services once; a reporter (may be null) gets each step's
    // text. Stand-alone, the audio system is made suspended and without a
    // driver: startAudioDriver opens it, once the window is up.
    void initialise(IZuStartupReporter* reporter = nullptr);
    // Stand-alone, once after the start-up: applies the saved driver choice,
    // opening the driver with its settle pauses. Whether a driver runs.
    bool startAudioDriver();
    // Releases the services once, and only after the start-up has run.
    void shutDown();

    // Whether the start-up has run and the shut-down has not.
    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};
