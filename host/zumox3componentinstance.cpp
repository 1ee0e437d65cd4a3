#include "host/zumox3componentinstance.h"

#include "app/zupluginobject.h"

ZuMox3ComponentInstance::ZuMox3ComponentInstance(ZuPluginObject* plugin)
    : m_plugin(plugin)
{
    if (m_plugin)
        m_plugin->retain();
}

ZuMox3ComponentInstance::~ZuMox3ComponentInstance()
{
    if (m_plugin) {
        m_plugin->release();
        m_plugin = nullptr;
    }
}
