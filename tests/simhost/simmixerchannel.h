#pragma once

#include "host/hostapi/ihostbusarrangement.h"
#include "host/hostapi/ihostinstrument.h"
#include "host/hostapi/ihostlink.h"
#include "simhost/simchannel.h"

namespace SimHost {

// A channel of the host's mixer: a channel whose bus fills speaker
// arrangements and which feeds other channels; a "Synth" may answer the
// instrument interface.
class SimMixerChannel : public SimChannel,
                        public Tarvik::IHostBusArrangement,
                        public Tarvik::IHostLink,
                        public Tarvik::IHostInstrument
{
public:
    SimMixerChannel(SimLog* log, const QByteArray& type, const QString& title, const QByteArrayList& parameters,
                    bool instrument = false);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostBusArrangement: nothing filled until the test sets a bus.
    Tarvik::tresult fillArrangement(Tarvik::IHostSpeakerArrangement* arrangement) override;
    bool isInput() override;
    void setBus(const QVector<std::uint64_t>& speakers, bool input);

    // IHostLink
    Tarvik::tresult linksTo(Tarvik::FUnknown* other) override;
    bool isFedBy(Tarvik::FUnknown* other) override;
    // This channel feeds the other.
    void feed(SimMixerChannel* other) { m_feeds.append(other); }

    // The parameters of a mixer channel of the type.
    static QByteArrayList channelParameters(const QByteArray& type);

protected:
    ~SimMixerChannel() override = default;

private:
    static SimNode* nodeOf(Tarvik::FUnknown* object);

    QVector<std::uint64_t> m_speakers;
    bool m_hasBus = false;
    bool m_input = false;
    QVector<SimMixerChannel*> m_feeds;
};

} // namespace SimHost
