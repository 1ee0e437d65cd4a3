/*
 * Passes its device on to the MIDI process base.
 */
#include "midi/zumidibus.h"

ZuMidiBus::ZuMidiBus(ZuMediaDevice* device)
    : ZuMidiProcess(device)
{
}
