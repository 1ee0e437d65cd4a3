#pragma once

// Empty common root of the framework's listener and client interfaces.
class ZuListener
{
public:
    virtual ~ZuListener() = default;

    // Hook without a caller; kept so every listener shares one root.
    virtual void notify() {}
};
