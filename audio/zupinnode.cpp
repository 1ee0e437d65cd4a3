/*
 * Plain storage for one pin: name, index and direction are fixed at construction, while the label
 * starts empty and the channel at 0 until their setters are called.
 */
#include "audio/zupinnode.h"

ZuPinNode::ZuPinNode(const QString& name, int pinIndex, int direction)
    : m_name(name), m_direction(direction), m_pinIndex(pinIndex)
{
}

ZuPinNode::~ZuPinNode() = default;

QString ZuPinNode::name() const { return m_name; }
int ZuPinNode::pinIndex() const { return m_pinIndex; }
void ZuPinNode::setLabel(const QString& label) { m_label = label; }
QString ZuPinNode::label() const { return m_label; }
void ZuPinNode::setChannel(int channel) { m_channel = channel; }
int ZuPinNode::channel() const { return m_channel; }
int ZuPinNode::direction() const { return m_direction; }
