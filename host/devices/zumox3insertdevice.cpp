/*
 * Hands the host node to the base device and keeps the plug-in's name, which the IZuHostPlugin
 * side answers through pluginName().
 */
#include "host/devices/zumox3insertdevice.h"

ZuMox3InsertDevice::ZuMox3InsertDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode,
                                       Tarvik::FUnknown* contextSource, ZuMox3Device* ownerDevice,
                                       const QString& pluginName)
    : ZuMox3Device(owner, kind, hostNode, contextSource, ownerDevice)
    , m_pluginName(pluginName)
{
    setName(QStringLiteral("ZuMox3InsertDevice"));
}
