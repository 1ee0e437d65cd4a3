#pragma once

#include "framework/sdkbase/funknown.h"

// A float value shared with the host; its dependents hear of every set.
class IZuMox3Value : public Tarvik::FUnknown
{
public:
    // The value.
    virtual float value() = 0;
    // Stores the value and tells the dependents.
    virtual void setValue(float value) = 0;

protected:
    ~IZuMox3Value() = default;
};
