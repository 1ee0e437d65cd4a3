/*
 * Implements a track that answers several host interfaces from one object and logs the calls
 * arriving through them. The track owns a reference to its mixer channel and to each context it
 * has made, and gives these up in the destructor. Contexts are made when first asked for, through
 * contextOf, which containerOf uses for plug-in requests. Switches, colours and the channel format
 * are simply remembered for the test to read.
 */
#include "simhost/simtrack.h"

#include "simhost/simattributelist.h"
#include "simhost/simchannel.h"
#include "simhost/simevent.h"

namespace SimHost {

namespace {

const QString kTrackInterface = QStringLiteral("IHostTrack");
const QString kSwitchInterface = QStringLiteral("IHostTrackSwitch");
const QString kEventObjectInterface = QStringLiteral("IHostEventObject");

} // namespace

SimTrack::SimTrack(SimLog* log, const QByteArray& type, const QString& title, bool withChannel)
    : SimNode(log, type, title)
{
    answer(Tarvik::IHostTrack::iid, static_cast<Tarvik::IHostTrack*>(this));
    answer(Tarvik::IHostFolder::iid, static_cast<Tarvik::IHostFolder*>(this));
    answer(Tarvik::IHostTrackSwitch::iid, static_cast<Tarvik::IHostTrackSwitch*>(this));
    answer(Tarvik::IHostEventObject::iid, static_cast<Tarvik::IHostEventObject*>(this));
    answer(Tarvik::IHostAudioTrackSetup::iid, static_cast<Tarvik::IHostAudioTrackSetup*>(this));
    if (withChannel)
        renewChannel();
}

// Gives up the track's own references only; a channel already handed over by takeChannel is no
// longer in m_channel and is left alone.
SimTrack::~SimTrack()
{
    if (m_channel)
        m_channel->release();
    for (SimNode* context : qAsConst(m_contexts))
        context->release();
}

Tarvik::FUnknown* SimTrack::channel()
{
    logCall(kTrackInterface, QStringLiteral("channel"));
    // No reference is added for the caller here, unlike containerOf; the track goes on holding the
    // channel.
    return m_channel ? static_cast<Tarvik::IHostChannel*>(m_channel) : nullptr;
}

SimChannel* SimTrack::takeChannel()
{
    SimChannel* channel = m_channel;
    // Cleared because the reference now belongs to the caller; otherwise the destructor or
    // renewChannel would release it too. The track has no channel until renewChannel is called.
    m_channel = nullptr;
    return channel;
}

SimChannel* SimTrack::renewChannel()
{
    if (m_channel)
        m_channel->release();
    // A track titled "Bass" gets a channel titled "Bass channel", whose "name" parameter reads
    // "Bass".
    m_channel = new SimChannel(log(), "channel", title() + QStringLiteral(" channel"), SimChannel::trackParameters());
    m_channel->parameterNode("name")->setText(title());
    return m_channel;
}

Tarvik::tresult SimTrack::setSwitch(Tarvik::FIDString key, bool on)
{
    // Logged before the key is checked, so a refused null key also leaves an entry, with empty
    // text for the key.
    logCall(kSwitchInterface, QStringLiteral("setSwitch"),
            QStringLiteral("%1 %2").arg(QString::fromLatin1(key ? key : "")).arg(on ? 1 : 0));
    if (!key)
        return Tarvik::kInvalidArgument;
    m_switches.insert(QByteArray(key), on);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimTrack::getColor(Tarvik::FUnknown* context, std::uint32_t& color)
{
    logCall(kEventObjectInterface, QStringLiteral("getColor"));
    const auto found = m_colors.constFind(context);
    // A context without a colour gives kResultFalse and leaves the caller's variable unchanged.
    if (found == m_colors.constEnd())
        return Tarvik::kResultFalse;
    color = found.value();
    return Tarvik::kResultOk;
}

Tarvik::tresult SimTrack::setColor(Tarvik::FUnknown* context, std::uint32_t color)
{
    logCall(kEventObjectInterface, QStringLiteral("setColor"), QString::number(color, 16).toUpper());
    // The pointer value itself is the key, with no reference taken, so a colour is found again
    // only through the same pointer. A second call for a context replaces its colour.
    m_colors.insert(context, color);
    return Tarvik::kResultOk;
}

SimEvent* SimTrack::contextOf(SimNode* node)
{
    // operator[] adds a null entry for a new node, and the reference lets the new context be
    // stored straight into it. Later calls for that node return the same context.
    SimEvent*& context = m_contexts[node];
    if (!context)
        context = new SimEvent(log(), "context", node->title() + QStringLiteral(" context"), node);
    return context;
}

Tarvik::FUnknown* SimTrack::containerOf(Tarvik::FUnknown* object)
{
    // A null object or one that is not a SimNode ends up null here, is logged as "foreign" and
    // gets no context.
    auto* node = dynamic_cast<SimNode*>(object);
    logCall(kEventObjectInterface, QStringLiteral("containerOf"), node ? node->title() : QStringLiteral("foreign"));
    if (!node)
        return nullptr;
    SimEvent* context = contextOf(node);
    // contextOf returns the track's own pointer, so the caller needs a reference of its own to
    // release.
    context->addRef();
    return context->unknown();
}

Tarvik::tresult SimTrack::setChannelFormat(std::uint32_t format)
{
    logCall(QStringLiteral("IHostAudioTrackSetup"), QStringLiteral("setChannelFormat"), QString::number(format));
    m_channelFormat = format;
    return Tarvik::kResultOk;
}

SimTrack* SimTrack::copy(const QString& title) const
{
    // The constructor's default gives the copy its own channel under the new title. Only the type
    // and the attributes are carried over; switches, colours, contexts and channel format start
    // afresh.
    auto* made = new SimTrack(log(), type(), title);
    made->setAttributes(SimAttributeList::fromSnapshot(log(), attributes()->snapshot()));
    return made;
}

} // namespace SimHost
