/*
 * Sets only the name and owner; the mixer, services and device server pointers are not kept.
 */
#include "host/zumox3hostmixer.h"

ZuMox3HostMixer::ZuMox3HostMixer(ZuObject* owner, Tarvik::IHostValue*, Tarvik::IHostServices*,
                                 ZuMox3HostDeviceServer*)
    : ZuObject(QStringLiteral("ZuMox3HostMixer"), owner)
{
}
