#pragma once

#include "framework/zuobject.h"

// Keeps a plug-in module loaded while anything retains it; the base of the
// loader of each plug-in standard.
class ZuPluginLoader : public ZuObject
{
public:
    // Named "ZuPluginLoader", without owner.
    ZuPluginLoader();

    // A number the catalogue stores with the plug-in's description.
    virtual int architecture() const = 0;
};
