#pragma once

#include "audio/zuaudioprocess.h"

// The common base of the audio processes that run a plug-in in the graph.
class ZuPluginProcess : public ZuAudioProcess
{
    Q_OBJECT

public:
    // No media device yet.
    explicit ZuPluginProcess(ZuObject* owner);
};
