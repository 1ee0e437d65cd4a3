/*
 * Ties a bus to a media device, which supplies the node and so the displayed name, and counts the
 * bus's users atomically.
 */
#include "audio/zubus.h"

#include "audio/zubusnode.h"
#include "audio/zumediadevice.h"

ZuBus::ZuBus(ZuMediaDevice* device, ZuObject* owner)
    : ZuBus(QStringLiteral("ZuBus"), device, owner)
{
}

ZuBus::ZuBus(const QString& className, ZuMediaDevice* device, ZuObject* owner)
    : ZuNode(className, nullptr, owner), m_device(device)
{
}

void ZuBus::setMediaDevice(ZuMediaDevice* device) { m_device = device; }
ZuMediaDevice* ZuBus::mediaDevice() const { return m_device; }

ZuBusNode* ZuBus::busNode() const
{
    // The device's look-up takes a non-const bus, hence the cast.
    return m_device ? m_device->busNodeFor(const_cast<ZuBus*>(this)) : nullptr;
}

QString ZuBus::displayName(bool withDeviceName) const
{
    ZuBusNode* node = busNode();
    if (!node)
        return QString();
    // A node was found, so m_device is not null here.
    if (withDeviceName)
        return m_device->name() + QStringLiteral(": ") + node->name();
    return node->name();
}

int ZuBus::addUser() { return ++m_userCount; }

int ZuBus::removeUser()
{
    // A release without a user does not go negative.
    int count = m_userCount.load();
    // A failed exchange reloads count, so the zero test sees the latest value. From 2 this returns
    // 1; at 0 nothing is stored.
    while (count > 0 && !m_userCount.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? count - 1 : 0;
}

int ZuBus::userCount() const { return m_userCount; }
void ZuBus::setTag(int tag) { m_tag = tag; }
int ZuBus::tag() const { return m_tag; }
