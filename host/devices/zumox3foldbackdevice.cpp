/*
 * Registers a cue send's "volume" and "on" members with the base device and hands out the "on"
 * switch by name, so a caller asking here for "volume" gets null.
 */
#include "host/devices/zumox3foldbackdevice.h"

#include "host/access/zumox3hostvalue.h"

ZuMox3FoldbackDevice::ZuMox3FoldbackDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode,
                                           Tarvik::FUnknown* contextSource, ZuMox3Device* ownerDevice)
    : ZuMox3Device(owner, kind, hostNode, contextSource, ownerDevice)
{
    setName(QStringLiteral("ZuMox3FoldbackDevice"));
    watch("volume");
    m_on = makeValue(QStringLiteral("on"), watch("on"));
}

IZuHostValue* ZuMox3FoldbackDevice::hostValue(const QString& name)
{
    return name == QLatin1String("on") ? m_on : nullptr;
}
