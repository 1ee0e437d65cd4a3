#pragma once

class ZuObject;

// Receives the text of each start-up step of the base modules.
class IZuStartupReporter
{
public:
    virtual ~IZuStartupReporter() = default;

    // One step begins; the sender may be null.
    virtual void report(ZuObject* sender, const char* text) = 0;
};
