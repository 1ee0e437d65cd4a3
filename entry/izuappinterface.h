#pragma once

// What CreateAppInterface answers to a launcher. The slot order is fixed:
// the launcher calls through it.
class IZuAppInterface
{
public:
    // The launcher deletes the object through this.
    virtual ~IZuAppInterface() = default;
    // Counts a user of the module; the first one creates the idle pump.
    virtual void init() = 0;
    // Runs the stand-alone program; answers its exit code.
    virtual int run(int& argc, char** argv) = 0;
    // Ends a use counted by init; the last one deletes the idle pump.
    virtual void exit() = 0;
};
