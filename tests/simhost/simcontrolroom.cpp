/*
 * Simulates the control room as a node whose channels are its children. Both ways of creating a
 * channel meet in addRoomChannel, which builds a mixer channel with the parameters of its type,
 * adds it and, unless announcing is switched off, has SimMixer announce it before returning.
 * Removal first checks that the node is a child and then leaves the work to SimMixer as well.
 */
#include "simhost/simcontrolroom.h"

#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"

namespace SimHost {

namespace {

const QString kChannelInterface = QStringLiteral("IHostControlRoomChannel");
const QString kTalkbackInterface = QStringLiteral("IHostTalkback");
const QByteArray kTalkbackType = QByteArrayLiteral("TalkbackChannel");

QString textOf(const char16_t* text)
{
    // Without a length fromUtf16 reads up to a zero, so the text must end in one; null gives an
    // empty string.
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

SimControlRoom::SimControlRoom(SimHost* host, SimLog* log)
    : SimNode(log, "ControlRoom", QStringLiteral("room"))
    , m_host(host)
{
    answer(Tarvik::IHostControlRoomChannel::iid, static_cast<Tarvik::IHostControlRoomChannel*>(this));
    answer(Tarvik::IHostTalkback::iid, static_cast<Tarvik::IHostTalkback*>(this));
    addMember("talkback", new SimNode(log, "value", QStringLiteral("talkback")));
    auto* disable = new SimNode(log, "value", QStringLiteral("disableControlRoom"));
    disable->setValue(1);
    addMember("disableControlRoom", disable);
}

SimNode* SimControlRoom::addRoomChannel(const QByteArray& type, const QString& title)
{
    auto* channel = new SimMixerChannel(log(), type, title, SimMixerChannel::channelParameters(type));
    // The channel joins the children before it is announced, so a dependent that looks through the
    // room during the announcement can already find it.
    addChild(channel);
    if (m_announce)
        SimMixer::announceTo(m_host, channel, SimMixer::kAnnounceMessage);
    return channel;
}

Tarvik::FUnknown* SimControlRoom::createChannel(const char16_t* name, std::int32_t type)
{
    logCall(kChannelInterface, QStringLiteral("createChannel"), QStringLiteral("%1 %2").arg(textOf(name)).arg(type));
    return addRoomChannel("StudioChannel", textOf(name))->unknown();
}

Tarvik::tresult SimControlRoom::removeChannel(Tarvik::FUnknown* hostNode)
{
    auto* node = dynamic_cast<SimNode*>(hostNode);
    logCall(kChannelInterface, QStringLiteral("removeChannel"), node ? node->title() : QStringLiteral("null"));
    // Null, an object that isn't a SimNode and a node from elsewhere all end here with nothing
    // changed; the first two are both logged as null.
    if (!node || indexOf(node) < 0)
        return Tarvik::kResultFalse;
    SimMixer::deleteChannelOf(m_host, this, node);
    return Tarvik::kResultOk;
}

std::int32_t SimControlRoom::countTalkbackChannels()
{
    logCall(kTalkbackInterface, QStringLiteral("countTalkbackChannels"));
    std::int32_t count = 0;
    // Studio and talkback channels share one child list, so the count is taken afresh by type: one
    // studio and two talkback children give 2.
    for (int i = 0; i < childCount(); ++i) {
        if (childAt(i)->type() == kTalkbackType)
            ++count;
    }
    return count;
}

Tarvik::tresult SimControlRoom::addTalkbackChannel(const char16_t* name)
{
    logCall(kTalkbackInterface, QStringLiteral("addTalkbackChannel"), textOf(name));
    addRoomChannel(kTalkbackType, textOf(name));
    return Tarvik::kResultOk;
}

} // namespace SimHost
