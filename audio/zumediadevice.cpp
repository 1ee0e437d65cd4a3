/*
 * Keeps the list of bus nodes a device owns and searches it by name, direction or attached
 * process. Nodes enter through addBusNode and leave through removeBusNode, which also deletes
 * them, so pointers handed out earlier end there. Creating and releasing bus processes does
 * nothing at this level and is left to derived devices.
 */
#include "audio/zumediadevice.h"

#include "audio/zubus.h"
#include "audio/zubusnode.h"

namespace {
const QString kDeviceSeparator = QStringLiteral(": ");
}

ZuMediaDevice::ZuMediaDevice(const QString& name, int kind)
    : m_name(name), m_kind(kind)
{
}

ZuMediaDevice::~ZuMediaDevice()
{
    // The first node is fetched anew each round because removeBusNode shortens the list.
    while (!m_busNodes.isEmpty())
        removeBusNode(m_busNodes.first());
}

QString ZuMediaDevice::name() const { return m_name; }
void ZuMediaDevice::setName(const QString& name) { m_name = name; }
QString ZuMediaDevice::label() const { return m_label; }
int ZuMediaDevice::kind() const { return m_kind; }
void ZuMediaDevice::setLabel(const QString& label) { m_label = label; }

QStringList ZuMediaDevice::inputBusNames() const
{
    return busNames(kBusDirectionInput);
}

QStringList ZuMediaDevice::outputBusNames() const
{
    return busNames(kBusDirectionOutput);
}

QStringList ZuMediaDevice::busNames(int direction) const
{
    QStringList names;
    for (ZuBusNode* node : m_busNodes) {
        if (node->direction() == direction)
            names.append(node->name());
    }
    return names;
}

ZuBus* ZuMediaDevice::createInputBus(const QString& name) { return nullptr; }
ZuBus* ZuMediaDevice::createOutputBus(const QString& name) { return nullptr; }
void ZuMediaDevice::releaseBus(ZuBus* bus) {}
void ZuMediaDevice::removeReceiver(IMidiEventReceiver* receiver) {}

ZuBusNode* ZuMediaDevice::findBusNode(const QString& name, int direction,
                                      bool stripDevicePrefix) const
{
    QString busName = name;
    if (stripDevicePrefix) {
        const int at = busName.indexOf(kDeviceSeparator);
        // For "Synth: Out 1" the separator is at 5, so the name is cut from 7 to "Out 1". A name
        // that starts with the separator stays whole.
        if (at > 0)
            busName = busName.mid(at + kDeviceSeparator.size());
    }
    for (ZuBusNode* node : m_busNodes) {
        if (node->name() == busName
            && (direction == kBusDirectionAny || node->direction() == direction))
            return node;
    }
    return nullptr;
}

ZuBusNode* ZuMediaDevice::busNodeFor(ZuBus* bus) const
{
    // A node without a process has a null bus, so a null argument would otherwise match it.
    if (!bus)
        return nullptr;
    for (ZuBusNode* node : m_busNodes) {
        if (node->bus() == bus)
            return node;
    }
    return nullptr;
}

QList<ZuBusNode*> ZuMediaDevice::busNodes() const { return m_busNodes; }

ZuBusNode* ZuMediaDevice::addBusNode(const QString& name, int direction)
{
    auto* node = new ZuBusNode(name, direction);
    m_busNodes.append(node);
    return node;
}

void ZuMediaDevice::removeBusNode(ZuBusNode* node)
{
    if (m_busNodes.removeAll(node) > 0)
        delete node;
}

void ZuMediaDevice::removeBusNodes(int direction)
{
    // Walks a copy, since removeBusNode changes m_busNodes during the loop.
    const QList<ZuBusNode*> nodes = m_busNodes;
    for (ZuBusNode* node : nodes) {
        if (direction == kBusDirectionAny || node->direction() == direction)
            removeBusNode(node);
    }
}

QString ZuMediaDevice::cleanBusName(const QString& name) const
{
    QString cleaned = name;
    // Just the colon is replaced, so "In:1" becomes "In 1" and "A: B" keeps two spaces.
    cleaned.replace(QLatin1Char(':'), QLatin1Char(' '));
    return cleaned;
}
