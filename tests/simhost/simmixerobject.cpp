/*
 * Lets a module create and remove input channels through the mixer node itself. Created channels
 * go below the "Channels" node made in the constructor, and removal accepts only direct children
 * of that node. Both ways share SimMixer's static steps, so dependents are told the same as for a
 * user's edit.
 */
#include "simhost/simmixerobject.h"

#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"
#include "simhost/simspeakerarrangement.h"

namespace SimHost {

SimMixerObject::SimMixerObject(SimHost* host, SimLog* log)
    : SimNode(log, "Mixer", QStringLiteral("mixer"))
    , m_host(host)
{
    answer(Tarvik::IHostMixerChannel::iid, static_cast<Tarvik::IHostMixerChannel*>(this));
    m_channels = addChild(new SimNode(log, "Channels", QStringLiteral("channels")));
}

Tarvik::IHostBusArrangement* SimMixerObject::createChannel(std::int32_t type, const char16_t* name,
                                                           const char* text,
                                                           Tarvik::IHostSpeakerArrangement* arrangement)
{
    // A null or foreign arrangement counts as one without entries; the channel is still made and
    // still gets a bus.
    auto* speakers = dynamic_cast<SimSpeakerArrangement*>(arrangement);
    const QVector<std::uint64_t> entries = speakers ? speakers->entries() : QVector<std::uint64_t>();
    QStringList bits;
    // Entries are logged in hexadecimal: 0x3 and 0x30 appear as "3,30".
    for (std::uint64_t entry : entries)
        bits << QString::number(entry, 16);
    const QString title = name ? QString::fromUtf16(name) : QString();
    logCall(QStringLiteral("IHostMixerChannel"), QStringLiteral("createChannel"),
            QStringLiteral("%1 %2 %3 %4").arg(type).arg(title, QString::fromLatin1(text ? text : ""),
                                                   bits.join(QLatin1Char(','))));
    // Checked after logging, so a refused type still leaves its entry.
    if (type != kInputChannelType)
        return nullptr;
    auto* channel = new SimMixerChannel(log(), "InputChannel", title,
                                        SimMixerChannel::channelParameters("InputChannel"));
    channel->setBus(entries, true);
    m_channels->addChild(channel);
    // Announced only once the bus is set and the channel is in the tree, so a dependent that looks
    // it up finds it complete.
    if (m_announce)
        SimMixer::announceTo(m_host, channel, SimMixer::kAnnounceMessage);
    // No reference is added for the caller.
    return channel;
}

Tarvik::tresult SimMixerObject::removeChannel(Tarvik::FUnknown* hostNode)
{
    auto* node = dynamic_cast<SimNode*>(hostNode);
    logCall(QStringLiteral("IHostMixerChannel"), QStringLiteral("removeChannel"),
            node ? node->title() : QStringLiteral("null"));
    // The check must come first, since deleteChannelOf sends its messages even for a node that is
    // not a child.
    if (!node || m_channels->indexOf(node) < 0)
        return Tarvik::kResultFalse;
    SimMixer::deleteChannelOf(m_host, m_channels, node);
    return Tarvik::kResultOk;
}

} // namespace SimHost
