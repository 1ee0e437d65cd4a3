/*
 * Passes a fixed singleton name and the owner to the base.
 */
#include "host/project/zumox3hostgrouptracks.h"

ZuMox3HostGroupTracks::ZuMox3HostGroupTracks(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostGroupTracks"), owner)
{
}
