#pragma once

#include "midi/zumiditrackchannel.h"

#include <QString>

// The channel of an instrument track: a MIDI track channel without a
// player that names the track's instrument plug-in.
class ZuInstrumentTrackChannel : public ZuMidiTrackChannel
{
    Q_OBJECT

public:
    ZuInstrumentTrackChannel();

    QString instrumentPluginName() const { return m_instrumentPluginName; }
    void setInstrumentPluginName(const QString& name) { m_instrumentPluginName = name; }

private:
    QString m_instrumentPluginName;
};
