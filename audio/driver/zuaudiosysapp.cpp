#include "audio/driver/zuaudiosysapp.h"

// The low-latency driver device and the audio clock join here once they exist.
ZuAudioSysApp::ZuAudioSysApp(ZuObject* owner)
    : ZuAudioSys(owner)
{
}
