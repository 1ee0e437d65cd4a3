#pragma once

#include "midi/zumidiprocess.h"

// The process of one port of a MIDI device: named after the device, its
// node index the port number.
class ZuMidiBus : public ZuMidiProcess
{
    Q_OBJECT

public:
    explicit ZuMidiBus(ZuMediaDevice* device);
};
