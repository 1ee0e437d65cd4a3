#include "midi/zumidichannel.h"

ZuMidiChannel::ZuMidiChannel()
    : ZuMidiChannel(QStringLiteral("ZuMidiChannel"))
{
}

ZuMidiChannel::ZuMidiChannel(const QString& className)
    : ZuMidiProcess(className, nullptr)
{
}

void ZuMidiChannel::resolveSources()
{
}
