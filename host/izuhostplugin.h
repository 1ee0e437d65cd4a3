#pragma once

#include "host/izuhostbase.h"

// A plug-in loaded into a host insert slot.
class IZuHostPlugin : public IZuHostBase
{
protected:
    ~IZuHostPlugin() = default;
};
