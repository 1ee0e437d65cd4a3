#pragma once

namespace Tarvik {
class FUnknown;
}

// What CreatePlugInterface answers to a host's plug-in shell. The slot order
// is fixed: the shell calls through it.
class IZuPlugInterface
{
public:
    // The shell deletes the object through this.
    virtual ~IZuPlugInterface() = default;
    // Counts a user of the module; the first one creates the idle pump.
    virtual void init() = 0;
    // A new plug-in instance with one reference, the shell's.
    virtual Tarvik::FUnknown* createInstance() = 0;
    // Ends a use counted by init; the last one deletes the idle pump.
    virtual void exit() = 0;
};
