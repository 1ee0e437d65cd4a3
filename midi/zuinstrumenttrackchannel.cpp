/*
 * Stores the plug-in name as one more attribute on the properties element and leaves the rest,
 * including the result, to the track channel base.
 */
#include "midi/zuinstrumenttrackchannel.h"

namespace {

const QString kPluginNameAttribute = QStringLiteral("instrPluginName");

} // namespace

ZuInstrumentTrackChannel::ZuInstrumentTrackChannel()
    : ZuMidiTrackChannel(QStringLiteral("ZuInstrumentTrackChannel"))
{
}

bool ZuInstrumentTrackChannel::writeProperties(QDomElement& element, QDomElement& properties)
{
    writeStringAttribute(properties, kPluginNameAttribute, m_instrumentPluginName);
    return ZuMidiTrackChannel::writeProperties(element, properties);
}

bool ZuInstrumentTrackChannel::readProperties(const QDomElement& element, const QDomElement& properties)
{
    // An empty name is the fallback, for projects that lack the attribute.
    m_instrumentPluginName = readStringAttribute(properties, kPluginNameAttribute, QString());
    return ZuMidiTrackChannel::readProperties(element, properties);
}
