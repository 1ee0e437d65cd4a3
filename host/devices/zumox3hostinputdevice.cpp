/*
 * Passes the kind kInput to the common channel device, which supplies the rest of the behaviour.
 */
#include "host/devices/zumox3hostinputdevice.h"

ZuMox3HostInputDevice::ZuMox3HostInputDevice(ZuObject* owner, Tarvik::IHostValue* hostNode,
                                             Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* server)
    : ZuMox3HostDevice(owner, kInput, hostNode, contextSource, server)
{
}
