/*
 * Answers as a server with no devices: devices() gives an empty list, and listeners are not
 * stored, so none is called from here. The services pointer is not kept and gets no reference.
 */
#include "host/zumox3hostdeviceserver.h"

ZuMox3HostDeviceServer::ZuMox3HostDeviceServer(ZuObject* owner, Tarvik::IHostServices*)
    : ZuObject(QStringLiteral("ZuMox3HostDeviceServer"), owner)
{
}

void ZuMox3HostDeviceServer::addDeviceListener(IZuHostDeviceListener*) {}

void ZuMox3HostDeviceServer::removeDeviceListener(IZuHostDeviceListener*) {}

QList<IZuDevice*> ZuMox3HostDeviceServer::devices() const
{
    return {};
}

void ZuMox3HostDeviceServer::rescan() {}

void ZuMox3HostDeviceServer::removeAllDevices() {}

void ZuMox3HostDeviceServer::hostDeviceChanged(Tarvik::FUnknown*, std::int32_t) {}
