#pragma once

#include "framework/zuobject.h"
#include "framework/zupluginapplicationidleclient.h"

#include <QString>

class ZuPluginApplication;

// The one application object of the plug-in instances of a process: holds
// the ZuPluginApplication and feeds Qt through the idle pump.
class ZuQAppObject : public ZuObject, public ZuPluginApplicationIdleClient
{
public:
    // The name becomes the application's setting.
    ZuQAppObject(ZuObject* owner, const QString& name);
    // Leaves the pump, then releases the application.
    ~ZuQAppObject() override;

    // The live object, or null.
    static ZuQAppObject* instance();

    ZuPluginApplication* application() const { return m_application; }

private:
    ZuPluginApplication* m_application = nullptr;
};
