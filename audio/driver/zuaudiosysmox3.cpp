/*
 * Only forwards the owner to ZuAudioSys and sets no device.
 */
#include "audio/driver/zuaudiosysmox3.h"

ZuAudioSysMox3::ZuAudioSysMox3(ZuObject* owner)
    : ZuAudioSys(owner)
{
}
