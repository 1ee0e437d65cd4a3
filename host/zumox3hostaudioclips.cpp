/*
 * Passes a fixed name and the owner to the singleton base; no clips are stored here.
 */
#include "host/zumox3hostaudioclips.h"

ZuMox3HostAudioClips::ZuMox3HostAudioClips(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAudioClips"), owner)
{
}
