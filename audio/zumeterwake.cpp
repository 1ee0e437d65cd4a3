#include "audio/zumeterwake.h"

ZuMeterWake& ZuMeterWake::instance()
{
    // Never destroyed: an audio thread may raise it during shut-down.
    static ZuMeterWake* wake = new ZuMeterWake;
    return *wake;
}
