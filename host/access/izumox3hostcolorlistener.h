#pragma once

// Told when a colour mirror takes a new colour from the host.
class IZuMox3HostColorListener
{
public:
    virtual void colorChanged() = 0;

protected:
    ~IZuMox3HostColorListener() = default;
};
