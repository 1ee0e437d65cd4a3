#pragma once

#include "host/access/izuhostbase.h"

#include <QString>

// A plug-in loaded into a host insert slot.
class IZuHostPlugin : public IZuHostBase
{
public:
    // A copy of the plug-in's name.
    virtual QString name() = 0;

protected:
    ~IZuHostPlugin() = default;
};
