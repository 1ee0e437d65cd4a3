/*
 * Serves a module's walk through a mixer channel: parameters are looked up by name and sub-objects
 * by index, each request is logged, and the answer is the found node's interface or null.
 * Parameters are kept twice, as members of the node for the module's lookups and in a map of plain
 * pointers for the host's own typed access. Adding and removing must therefore change both
 * together.
 */
#include "simhost/simchannel.h"

namespace SimHost {

namespace {

const QString kChannelInterface = QStringLiteral("IHostChannel");

} // namespace

SimChannel::SimChannel(SimLog* log, const QByteArray& type, const QString& title, const QByteArrayList& parameters)
    : SimNode(log, type, title)
{
    answer(Tarvik::IHostChannel::iid, static_cast<Tarvik::IHostChannel*>(this));
    for (const QByteArray& name : parameters)
        addParameter(name);
}

QByteArrayList SimChannel::trackParameters()
{
    return {"name", "volume", "recordEnable", "solo", "mute", "output"};
}

SimNode* SimChannel::addParameter(const QByteArray& name)
{
    auto* parameter = new SimNode(log(), "parameter", title() + QLatin1Char(' ') + QString::fromLatin1(name));
    addMember(name, parameter);
    // Inserting under a name already in the map overwrites its pointer, so the map follows the
    // newest node.
    m_parameters.insert(name, parameter);
    return parameter;
}

void SimChannel::removeParameter(const QByteArray& name)
{
    // The map forgets the pointer before the member is removed, so parameterNode can't hand out a
    // node the channel has let go.
    m_parameters.remove(name);
    removeMember(name);
}

SimNode* SimChannel::parameterNode(const QByteArray& name) const
{
    return m_parameters.value(name);
}

SimChannel* SimChannel::addSlot(const QStringList& choices)
{
    auto* slot = new SimChannel(log(), "Slot", title() + QStringLiteral(" slot"), {"effectType"});
    // The constructor has just made effectType from the list above, so this lookup finds it.
    slot->parameterNode("effectType")->setChoices(choices);
    addChild(slot);
    return slot;
}

Tarvik::FUnknown* SimChannel::findParameter(Tarvik::FIDString name)
{
    logCall(kChannelInterface, QStringLiteral("findParameter"), QString::fromUtf8(name ? name : ""));
    // A null name is logged as empty text and finds nothing.
    SimNode* parameter = name ? member(QByteArray(name)) : nullptr;
    return parameter ? parameter->unknown() : nullptr;
}

std::int32_t SimChannel::countSubObjects()
{
    logCall(kChannelInterface, QStringLiteral("countSubObjects"));
    return childCount();
}

Tarvik::FUnknown* SimChannel::subObject(std::int32_t index)
{
    logCall(kChannelInterface, QStringLiteral("subObject"), QString::number(index));
    SimNode* child = childAt(index);
    return child ? child->unknown() : nullptr;
}

Tarvik::FIDString SimChannel::subObjectClass(std::int32_t index)
{
    logCall(kChannelInterface, QStringLiteral("subObjectClass"), QString::number(index));
    SimNode* child = childAt(index);
    return child ? child->typeText() : nullptr;
}

} // namespace SimHost
