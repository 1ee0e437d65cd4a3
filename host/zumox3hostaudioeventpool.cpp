/*
 * Passes a fixed name and the owner to the singleton base; no events are stored here.
 */
#include "host/zumox3hostaudioeventpool.h"

ZuMox3HostAudioEventPool::ZuMox3HostAudioEventPool(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAudioEventPool"), owner)
{
}
