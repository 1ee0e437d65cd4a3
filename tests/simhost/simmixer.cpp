/*
 * Builds the mixer and control room nodes, hangs them in the host's object tree and plays the
 * user's edits on them. The add methods only build nodes and tell nobody. The edits first change a
 * node and then send a message, through the update handler to the node's own dependents or through
 * the device manager to those who follow devices. Raw pointers to the nodes are kept here, so they
 * are good only while the tree holds the nodes.
 */
#include "simhost/simmixer.h"

#include "simhost/simcontrolroom.h"
#include "simhost/simdevicemanager.h"
#include "simhost/simhost.h"
#include "simhost/simmixerchannel.h"
#include "simhost/simmixerobject.h"
#include "simhost/simobjecttree.h"
#include "simhost/simupdatehandler.h"
#include "simhost/simvideoplayer.h"

namespace SimHost {

namespace {

// The index of "No Effect", which addInsert puts first in the choices.
constexpr int kNoEffect = 0;

} // namespace

SimMixer::SimMixer(SimHost* host)
    : m_host(host)
{
    m_mixerObject = new SimMixerObject(host, &host->log());
    m_mixer = m_mixerObject;
    m_channels = m_mixerObject->channels();
    m_mixer->addMember("delayCompConstrained",
                       new SimNode(&host->log(), "value", QStringLiteral("delayCompConstrained")));
    host->objectTree()->addObject("MOX Mixer", m_mixer);
    m_controlRoom = new SimControlRoom(host, &host->log());
    m_room = m_controlRoom;
    host->objectTree()->addObject("MOX Control Room", m_room);
}

void SimMixer::setAnnounceCreated(bool on)
{
    m_mixerObject->setAnnounceCreated(on);
    m_controlRoom->setAnnounceCreated(on);
}

SimVideoPlayer* SimMixer::addVideoPlayer(const QString& title)
{
    auto* player = new SimVideoPlayer(&m_host->log(), title);
    m_channels->addChild(player);
    return player;
}

// Looks at direct children only and returns the first of the type. With make false the result may
// be null; with make true a missing container is added, so "Inserts", "Channels" and "Foldbacks"
// appear on first use and are shared afterwards.
SimNode* SimMixer::childOfType(SimNode* node, const QByteArray& type, bool make)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->childAt(i)->type() == type)
            return node->childAt(i);
    }
    return make ? node->addChild(new SimNode(&m_host->log(), type, QString::fromLatin1(type))) : nullptr;
}

SimMixerChannel* SimMixer::addChannel(const QByteArray& type, const QString& title, SimNode* parent, bool instrument)
{
    auto* channel =
        new SimMixerChannel(&m_host->log(), type, title, SimMixerChannel::channelParameters(type), instrument);
    (parent ? parent : m_channels)->addChild(channel);
    return channel;
}

SimChannel* SimMixer::addInsert(SimNode* channel, const QStringList& effects)
{
    SimNode* inserts = childOfType(channel, "Inserts", true);
    auto* slot = new SimChannel(&m_host->log(), "Slot", channel->title() + QStringLiteral(" slot"),
                                {"effectType", "on", "edit"});
    // The given effects start at index 1: {"Reverb"} becomes "No Effect", "Reverb", so choice 1
    // loads Reverb.
    slot->parameterNode("effectType")->setChoices(QStringList{QStringLiteral("No Effect")} + effects);
    slot->parameterNode("on")->setValue(1);
    inserts->addChild(slot);
    return slot;
}

SimMixerChannel* SimMixer::addSubChannel(SimNode* channel, const QByteArray& type, const QString& title)
{
    return addChannel(type, title, childOfType(channel, "Channels", true));
}

SimChannel* SimMixer::addCueSend(SimNode* channel, const QString& title)
{
    auto* send = new SimChannel(&m_host->log(), "CueSend", title, {"volume", "on"});
    childOfType(channel, "Foldbacks", true)->addChild(send);
    return send;
}

SimChannel* SimMixer::addInstrumentSlot(SimNode* channel, const QStringList& instruments)
{
    auto* slot = new SimChannel(&m_host->log(), "Slot", channel->title() + QStringLiteral(" instrument"),
                                {"effectType", "on"});
    slot->parameterNode("effectType")->setChoices(QStringList{QStringLiteral("No Instrument")} + instruments);
    channel->addChild(slot);
    return slot;
}

// Choice and value are both set before the message goes out, so a dependent that reads the node on
// being told finds them in step.
void SimMixer::chooseEffect(SimChannel* slot, int choice)
{
    SimNode* effectType = slot->parameterNode("effectType");
    effectType->setChoice(choice);
    effectType->setValue(choice);
    touch(effectType);
}

void SimMixer::loadEffect(SimChannel* slot, int choice)
{
    // Taking child 0 until none is left empties the slot before a new plug-in goes in, so going
    // from choice 1 to 2 never leaves two. takeChild leaves the parent's reference to the caller,
    // hence the release.
    while (slot->childCount() > 0) {
        SimNode* plugin = slot->childAt(0);
        slot->takeChild(plugin);
        plugin->release();
    }
    if (choice != kNoEffect) {
        const QString name = slot->parameterNode("effectType")->choices().value(choice);
        slot->addChild(new SimNode(&m_host->log(), "Plugin", name));
    }
    // Comes last, so dependents hear of the choice when the plug-in child already matches it.
    chooseEffect(slot, choice);
}

void SimMixer::setMember(SimNode* node, const QByteArray& name, std::int64_t value)
{
    // member() hands out a reference, which is given back at the end. An unknown name changes
    // nothing and sends no message.
    SimNode* member = node->member(name);
    if (!member)
        return;
    member->setValue(value);
    touch(member);
    member->release();
}

// The title changes even when the channel has no "name" member, but then no message is sent.
void SimMixer::rename(SimNode* channel, const QString& title)
{
    channel->setTitle(title);
    SimNode* name = channel->member("name");
    if (!name)
        return;
    name->setText(title);
    touch(name);
    name->release();
}

void SimMixer::deleteChannel(SimNode* parent, SimNode* channel)
{
    deleteChannelOf(m_host, parent, channel);
}

void SimMixer::deleteChannelOf(SimHost* host, SimNode* parent, SimNode* channel)
{
    // The tree's reference goes in the middle of this sequence; this extra one keeps the channel
    // alive for the last message.
    channel->addRef();
    host->updateHandler()->tell(channel->unknown(), SimHost::kWillDestroyMessage);
    announceTo(host, channel, SimHost::kWillDestroyMessage);
    // A channel that is not a child of the parent keeps its reference, yet the messages before and
    // after are still sent.
    if (parent->takeChild(channel))
        channel->release();
    host->updateHandler()->tell(channel->unknown(), SimHost::kDestroyedMessage);
    channel->release();
}

void SimMixer::announce(SimNode* node, std::int32_t message)
{
    announceTo(m_host, node, message);
}

void SimMixer::announceTo(SimHost* host, SimNode* node, std::int32_t message)
{
    // A null node is passed on as a null device, for a message that concerns no single one.
    host->deviceManager()->changed(node ? static_cast<Tarvik::IHostValue*>(node) : nullptr, message);
}

void SimMixer::touch(SimNode* node, std::int32_t message)
{
    m_host->updateHandler()->tell(node->unknown(), message);
}

} // namespace SimHost
