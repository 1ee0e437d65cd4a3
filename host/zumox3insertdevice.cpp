/*
 * Sets the name and owner; the plug-in interface and its counting come from the second base.
 */
#include "host/zumox3insertdevice.h"

ZuMox3InsertDevice::ZuMox3InsertDevice(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuMox3InsertDevice"), owner)
{
}
