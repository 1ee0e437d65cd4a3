#pragma once

#include "framework/sdkbase/fobject.h"

class ZuObject;

// The plug-in instance a host's shell gets from the plug-in interface. It
// keeps the plug-in object, and with it the in-host services, alive until
// the host releases it.
class ZuMox3ComponentInstance : public Tarvik::FObject
{
public:
    // Takes a reference to the plug-in object (the start-up's ZuPluginObject).
    explicit ZuMox3ComponentInstance(ZuObject* plugin);
    // Releases the plug-in object.
    ~ZuMox3ComponentInstance() override;

    // The instance as the host sees it.
    Tarvik::FUnknown* hostUnknown() { return unknown(); }

    ZuObject* pluginObject() const { return m_plugin; }

private:
    ZuObject* m_plugin = nullptr;
};
