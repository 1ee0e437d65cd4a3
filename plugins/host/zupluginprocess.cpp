/*
 * Hands the owner on to the audio process base.
 */
#include "plugins/host/zupluginprocess.h"

ZuPluginProcess::ZuPluginProcess(ZuObject* owner)
    : ZuAudioProcess(nullptr, owner)
{
}
