#pragma once

#include <cstdint>

// Host-independent handle of one host window.
class ZuHostWindow
{
public:
    virtual ~ZuHostWindow() = default;

    // Hands a request on to the host window object the handle wraps.
    virtual void forwardToHost(std::int32_t request) = 0;
};
