/*
 * Keeps the pins of one device bus in an owning list, along with a pointer to the process attached
 * to the bus. New pins take their direction from the bus. Removal by name goes through removePin,
 * which takes the pin off the list before freeing it.
 */
#include "audio/zubusnode.h"

#include "audio/zubus.h"
#include "audio/zupinnode.h"

ZuBusNode::ZuBusNode(const QString& name, int direction)
    : m_name(name), m_direction(direction)
{
}

ZuBusNode::~ZuBusNode()
{
    qDeleteAll(m_pins);
}

QString ZuBusNode::name() const { return m_name; }
int ZuBusNode::direction() const { return m_direction; }

ZuPinNode* ZuBusNode::addPin(const QString& name, int pinIndex)
{
    auto* pin = new ZuPinNode(name, pinIndex, m_direction);
    m_pins.append(pin);
    return pin;
}

void ZuBusNode::removePin(ZuPinNode* pin)
{
    if (m_pins.removeAll(pin) > 0)
        delete pin;
}

void ZuBusNode::removePinByName(const QString& name)
{
    for (ZuPinNode* pin : qAsConst(m_pins)) {
        if (pin->name() == name) {
            // The return must follow at once, because removePin changes the list this loop is
            // walking.
            removePin(pin);
            return;
        }
    }
}

QList<ZuPinNode*> ZuBusNode::pins() const { return m_pins; }
QString ZuBusNode::label() const { return m_label; }
void ZuBusNode::setLabel(const QString& label) { m_label = label; }
ZuBus* ZuBusNode::bus() const { return m_bus.data(); }
void ZuBusNode::setBus(ZuBus* bus) { m_bus = bus; }
