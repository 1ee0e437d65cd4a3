/*
 * Ties the plug-in object's lifetime to this instance: one retain at construction, matched by one
 * release at destruction.
 */
#include "host/zumox3componentinstance.h"

#include "framework/zuobject.h"

ZuMox3ComponentInstance::ZuMox3ComponentInstance(ZuObject* plugin)
    : m_plugin(plugin)
{
    // Null is accepted, and then the destructor has nothing to give back.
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
