/*
 * Joins an audio process with a set of named values and can let another container answer for them.
 * The three look-ups first ask linkedContainer and fall back to their own values once the link is
 * unset or its owner is gone.
 */
#include "audio/zuaudiovaluecontainer.h"

ZuAudioValueContainer::ZuAudioValueContainer(ZuMediaDevice* device, ZuObject* owner)
    : ZuAudioValueContainer(QStringLiteral("ZuAudioValueContainer"), device, owner)
{
}

ZuAudioValueContainer::ZuAudioValueContainer(const QString& className, ZuMediaDevice* device,
                                             ZuObject* owner)
    : ZuAudioProcess(className, device, owner), ZuValueContainer(this)
{
}

ZuAudioValueContainer::~ZuAudioValueContainer()
{
    // Runs before members and bases are destroyed.
    lock();
}

void ZuAudioValueContainer::setLinkedContainer(ZuValueContainer* linked)
{
    m_linked = linked;
    // A linked container without an owner node leaves the guard null and so counts as not linked.
    m_linkedGuard = linked ? linked->ownerNode() : nullptr;
}

ZuValueContainer* ZuAudioValueContainer::linkedContainer() const
{
    return m_linkedGuard ? m_linked : nullptr;
}

QGuiValue* ZuAudioValueContainer::valueById(int id)
{
    // The call is virtual, so links can form a chain, but they must not form a ring.
    if (ZuValueContainer* linked = linkedContainer())
        return linked->valueById(id);
    return ZuValueContainer::valueById(id);
}

QList<QGuiValue*>& ZuAudioValueContainer::values()
{
    if (ZuValueContainer* linked = linkedContainer())
        return linked->values();
    return ZuValueContainer::values();
}

QGuiValue* ZuAudioValueContainer::valueByName(const QString& name, int index)
{
    if (ZuValueContainer* linked = linkedContainer())
        return linked->valueByName(name, index);
    return ZuValueContainer::valueByName(name, index);
}

bool ZuAudioValueContainer::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuAudioProcess::writeProperties(element, properties);
    // The result is that of the values alone.
    return writeValues(element, properties);
}

bool ZuAudioValueContainer::readProperties(const QDomElement& element,
                                           const QDomElement& properties)
{
    ZuAudioProcess::readProperties(element, properties);
    return readValues(element, properties);
}

void ZuAudioValueContainer::valueChanged(QGuiValue* value) {}
