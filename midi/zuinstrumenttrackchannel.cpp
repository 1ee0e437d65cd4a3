#include "midi/zuinstrumenttrackchannel.h"

ZuInstrumentTrackChannel::ZuInstrumentTrackChannel()
    : ZuMidiTrackChannel(QStringLiteral("ZuInstrumentTrackChannel"))
{
}
