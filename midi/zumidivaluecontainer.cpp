/*
 * Joins the persistence of a node to that of its values: both overrides run the node's part first,
 * then the container's, on the same two elements.
 */
#include "midi/zumidivaluecontainer.h"

ZuMidiValueContainer::ZuMidiValueContainer(ZuMediaDevice* device)
    : ZuMidiValueContainer(QStringLiteral("ZuMidiValueContainer"), device)
{
}

// ZuMidiProcess is the first base and so is complete when this object is passed to
// ZuValueContainer.
ZuMidiValueContainer::ZuMidiValueContainer(const QString& className, ZuMediaDevice* device)
    : ZuMidiProcess(className, device), ZuValueContainer(this)
{
}

bool ZuMidiValueContainer::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuNode::writeProperties(element, properties);
    return writeValues(element, properties);
}

bool ZuMidiValueContainer::readProperties(const QDomElement& element, const QDomElement& properties)
{
    ZuNode::readProperties(element, properties);
    return readValues(element, properties);
}

void ZuMidiValueContainer::valueChanged(QGuiValue* value)
{
    Q_UNUSED(value)
}
