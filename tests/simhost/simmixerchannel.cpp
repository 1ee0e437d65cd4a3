/*
 * Gives a mixer channel its bus, its links and, on request, the instrument interface. setBus
 * stores the speakers that fillArrangement later copies into an arrangement. Links are stored on
 * the feeding side only, so linksTo searches this channel's list and isFedBy searches the other's.
 */
#include "simhost/simmixerchannel.h"

#include "simhost/simspeakerarrangement.h"

namespace SimHost {

SimMixerChannel::SimMixerChannel(SimLog* log, const QByteArray& type, const QString& title,
                                 const QByteArrayList& parameters, bool instrument)
    : SimChannel(log, type, title, parameters)
{
    answer(Tarvik::IHostBusArrangement::iid, static_cast<Tarvik::IHostBusArrangement*>(this));
    answer(Tarvik::IHostLink::iid, static_cast<Tarvik::IHostLink*>(this));
    // The class always has the instrument base, but a query finds it only when it is registered
    // here.
    if (instrument)
        answer(Tarvik::IHostInstrument::iid, static_cast<Tarvik::IHostInstrument*>(this));
}

QByteArrayList SimMixerChannel::channelParameters(const QByteArray& type)
{
    // Six names are common to the types; "AudioChannel" adds three and "StudioChannel" five, while
    // another type, such as "InputChannel", keeps the six.
    QByteArrayList names{"recordEnable", "bypass", "name", "volume", "monitor", "outputBus"};
    if (type == "AudioChannel")
        names << "inputBus" << "speakerName" << "outputSpeakerName";
    if (type == "StudioChannel")
        names << "inputMergerSelected" << "volumeMerger" << "talkbackDim" << "meterL" << "meterR";
    return names;
}

Tarvik::tresult SimMixerChannel::fillArrangement(Tarvik::IHostSpeakerArrangement* arrangement)
{
    logCall(QStringLiteral("IHostBusArrangement"), QStringLiteral("fillArrangement"));
    // The host fills only its own arrangement objects.
    auto* own = dynamic_cast<SimSpeakerArrangement*>(arrangement);
    // The flag, not the list, tells whether a bus was set, so a bus without speakers still
    // succeeds and fills in an empty list.
    if (!m_hasBus || !own)
        return Tarvik::kResultFalse;
    own->fill(m_speakers);
    return Tarvik::kResultOk;
}

bool SimMixerChannel::isInput()
{
    logCall(QStringLiteral("IHostBusArrangement"), QStringLiteral("isInput"));
    return m_input;
}

void SimMixerChannel::setBus(const QVector<std::uint64_t>& speakers, bool input)
{
    m_speakers = speakers;
    m_hasBus = true;
    m_input = input;
}

// Gives null for a null or foreign object. Links are compared as SimNode pointers because an
// object with several interface bases can have a different address for each.
SimNode* SimMixerChannel::nodeOf(Tarvik::FUnknown* object)
{
    return dynamic_cast<SimNode*>(object);
}

Tarvik::tresult SimMixerChannel::linksTo(Tarvik::FUnknown* other)
{
    logCall(QStringLiteral("IHostLink"), QStringLiteral("linksTo"));
    SimNode* node = nodeOf(other);
    for (SimMixerChannel* fed : qAsConst(m_feeds)) {
        if (static_cast<SimNode*>(fed) == node)
            return Tarvik::kResultOk;
    }
    return Tarvik::kResultFalse;
}

bool SimMixerChannel::isFedBy(Tarvik::FUnknown* other)
{
    logCall(QStringLiteral("IHostLink"), QStringLiteral("isFedBy"));
    auto* feeder = dynamic_cast<SimMixerChannel*>(nodeOf(other));
    return feeder && feeder->m_feeds.contains(this);
}

} // namespace SimHost
