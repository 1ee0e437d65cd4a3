#pragma once

#include "entry/izuplugininterface.h"

// The plug-in interface: makes plug-in instances for a host's shell.
class ZuGenericPlugInterface : public IZuPlugInterface
{
public:
    void init() override;
    // In-host mode; a new component instance on a new plug-in object.
    Tarvik::FUnknown* createInstance() override;
    void exit() override;
};
