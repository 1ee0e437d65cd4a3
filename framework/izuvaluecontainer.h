#pragma once

// Root interface of the value containers.
class IZuValueContainer
{
public:
    virtual ~IZuValueContainer() = default;
};
