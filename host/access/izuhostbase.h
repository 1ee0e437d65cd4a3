#pragma once

// Reference counting of the host-independent host interfaces.
class IZuHostBase
{
public:
    // Adds a reference; the new count.
    virtual int retain() = 0;
    // Drops a reference; the remaining count (the object is gone at 0).
    virtual int release() = 0;

protected:
    ~IZuHostBase() = default;
};
