/*
 * Hands the owner to its base and makes no views: both factories answer null by default.
 */
#include "plugins/zupluginbaseinstance.h"

ZuPluginBaseInstance::ZuPluginBaseInstance(ZuObject* owner)
    : ZuPluginBaseObject(owner)
{
}

ZuPluginUserInterface* ZuPluginBaseInstance::createViewByName(const QString&)
{
    return nullptr;
}

ZuPluginUserInterface* ZuPluginBaseInstance::createView()
{
    return nullptr;
}
