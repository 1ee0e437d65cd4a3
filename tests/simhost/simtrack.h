#pragma once

#include "host/hostapi/ihostaudiotracksetup.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostfolder.h"
#include "host/hostapi/ihosttrack.h"
#include "host/hostapi/ihosttrackswitch.h"
#include "simhost/simnode.h"

#include <QHash>

namespace SimHost {

class SimChannel;
class SimEvent;

// A track, folder or container of a simulated project's arrangement: its
// mixer channel, its switches, its colour per context, the track contexts
// it keeps as a container, and the channel format of a new audio track.
// Folders hold their tracks as children. Every interface is answered until
// the test withdraws it.
class SimTrack : public SimNode,
                 public Tarvik::IHostTrack,
                 public Tarvik::IHostFolder,
                 public Tarvik::IHostTrackSwitch,
                 public Tarvik::IHostEventObject,
                 public Tarvik::IHostAudioTrackSetup
{
public:
    // A track channel of the title comes with the track unless withChannel is false.
    SimTrack(SimLog* log, const QByteArray& type, const QString& title, bool withChannel = true);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostTrack
    Tarvik::FUnknown* channel() override;
    // IHostTrackSwitch
    Tarvik::tresult setSwitch(Tarvik::FIDString key, bool on) override;
    // IHostEventObject
    Tarvik::tresult getColor(Tarvik::FUnknown* context, std::uint32_t& color) override;
    Tarvik::tresult setColor(Tarvik::FUnknown* context, std::uint32_t color) override;
    Tarvik::FUnknown* containerOf(Tarvik::FUnknown* object) override;
    // Timing, lists and parts belong to events and contexts: a track has none.
    Tarvik::tresult getStart(Tarvik::FUnknown*, double&) override { return reservedSlot(kEventObject, 7); }
    Tarvik::tresult setStart(Tarvik::FUnknown*, double, Tarvik::FUnknown*) override
    {
        return reservedSlot(kEventObject, 8);
    }
    Tarvik::tresult getEnd(Tarvik::FUnknown*, double&) override { return reservedSlot(kEventObject, 9); }
    Tarvik::tresult setEnd(Tarvik::FUnknown*, double, Tarvik::FUnknown*) override
    {
        return reservedSlot(kEventObject, 10);
    }
    Tarvik::tresult setOffset(Tarvik::FUnknown*, double, Tarvik::FUnknown*) override
    {
        return reservedSlot(kEventObject, 11);
    }
    Tarvik::tresult getLength(Tarvik::FUnknown*, double&) override { return reservedSlot(kEventObject, 12); }
    Tarvik::tresult setLength(Tarvik::FUnknown*, double, Tarvik::FUnknown*) override
    {
        return reservedSlot(kEventObject, 13);
    }
    Tarvik::FUnknown* eventList() override { return nullptr; }
    Tarvik::FUnknown* partList() override { return nullptr; }
    Tarvik::FUnknown* noteContainer(Tarvik::FUnknown*) override { return nullptr; }
    Tarvik::IHostChildEnumerator* contents() override { return nullptr; }
    std::int32_t changeFlags() override { return 0; }
    // IHostAudioTrackSetup
    Tarvik::tresult setChannelFormat(std::uint32_t format) override;

    // The channel (held by the track), or null.
    SimChannel* mixerChannel() const { return m_channel; }
    // Takes the channel away; the caller gets its reference.
    SimChannel* takeChannel();
    // A new channel of the track's title; the old one goes.
    SimChannel* renewChannel();
    bool switchState(const QByteArray& key) const { return m_switches.value(key); }
    std::uint32_t channelFormat() const { return m_channelFormat; }

    // The colour in a context; the host's own access, not logged.
    void setColorIn(Tarvik::FUnknown* context, std::uint32_t color) { m_colors.insert(context, color); }
    bool hasColorIn(Tarvik::FUnknown* context) const { return m_colors.contains(context); }
    std::uint32_t colorIn(Tarvik::FUnknown* context) const { return m_colors.value(context); }

    // As a container: the track context of a node (made on first use, held;
    // it holds the node).
    SimEvent* contextOf(SimNode* node);

    // A copy of the track with copies of its sections and a new channel;
    // one reference for the caller.
    SimTrack* copy(const QString& title) const;

protected:
    ~SimTrack() override;

    static constexpr const char* kEventObject = "IHostEventObject";

private:
    SimChannel* m_channel = nullptr;
    QHash<QByteArray, bool> m_switches;
    QHash<Tarvik::FUnknown*, std::uint32_t> m_colors;
    QHash<SimNode*, SimEvent*> m_contexts;
    std::uint32_t m_channelFormat = 0;
};

} // namespace SimHost
