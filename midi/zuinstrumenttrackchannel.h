#pragma once

#include "midi/zumiditrackchannel.h"

#include <QString>

// The channel of an instrument track: a MIDI track channel without a
// player that names the track's instrument plug-in. The host mirror sets
// and reads the name; nothing in the engine acts on it.
class ZuInstrumentTrackChannel : public ZuMidiTrackChannel
{
    Q_OBJECT

public:
    ZuInstrumentTrackChannel();

    QString instrumentPluginName() const { return m_instrumentPluginName; }
    void setInstrumentPluginName(const QString& name) { m_instrumentPluginName = name; }

    // "instrPluginName" beside the track channel's attributes.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

private:
    QString m_instrumentPluginName;
};
