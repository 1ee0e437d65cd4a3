#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace SimHost {

class SimChannel;
class SimControlRoom;
class SimHost;
class SimMixerChannel;
class SimMixerObject;
class SimNode;
class SimVideoPlayer;

// The host's mixer ("MOX Mixer" with its "Channels" and the member
// "delayCompConstrained") and control room ("MOX Control Room"), and the
// user's edits of them. The object tree holds the nodes; the edits tell
// the host's update handler and the device manager's dependents as the
// host does.
class SimMixer
{
public:
    explicit SimMixer(SimHost* host);

    SimNode* mixer() const { return m_mixer; }
    SimNode* channels() const { return m_channels; }
    SimNode* controlRoom() const { return m_room; }
    SimMixerObject* mixerObject() const { return m_mixerObject; }
    SimControlRoom* room() const { return m_controlRoom; }
    // Whether channels made through the mixer's and control room's
    // interfaces are announced (true at first).
    void setAnnounceCreated(bool on);

    // A channel of the type with its members, in the mixer's "Channels"
    // (parent null) or below the parent (control room channels and their
    // children). Not announced.
    SimMixerChannel* addChannel(const QByteArray& type, const QString& title, SimNode* parent = nullptr,
                                bool instrument = false);
    // An insert slot in the channel's "Inserts": "effectType" choices
    // (the first is "No Effect"), "on" 1, "edit".
    SimChannel* addInsert(SimNode* channel, const QStringList& effects);
    // A "Video Player" channel in the mixer's "Channels" (not announced).
    SimVideoPlayer* addVideoPlayer(const QString& title);
    // A channel in the channel's own "Channels".
    SimMixerChannel* addSubChannel(SimNode* channel, const QByteArray& type, const QString& title);
    // A cue send in the channel's "Foldbacks" with "volume" and "on".
    SimChannel* addCueSend(SimNode* channel, const QString& title);
    // The "Slot" of an instrument channel: "effectType" choices, "on".
    SimChannel* addInstrumentSlot(SimNode* channel, const QStringList& instruments);

    // User edits. Each tells the changed member's dependents (message 1).
    // Loads the effect of the choice into the slot (0 empties it): the
    // plug-in child comes and goes with it.
    void loadEffect(SimChannel* slot, int choice);
    // Chooses without touching the plug-in child.
    void chooseEffect(SimChannel* slot, int choice);
    void setMember(SimNode* node, const QByteArray& member, std::int64_t value);
    void rename(SimNode* channel, const QString& title);
    // Tells the channel's dependents (3), the device dependents (3), takes
    // the channel out of its parent and tells 2.
    void deleteChannel(SimNode* parent, SimNode* channel);
    // Device message to the device manager's dependents.
    void announce(SimNode* node, std::int32_t message);
    // A plain change of the node (message 1) to its dependents.
    void touch(SimNode* node, std::int32_t message = 1);

    // The host's own steps, shared with the mixer's objects.
    static void announceTo(SimHost* host, SimNode* node, std::int32_t message);
    static void deleteChannelOf(SimHost* host, SimNode* parent, SimNode* channel);

    static constexpr std::int32_t kAnnounceMessage = 1;

private:
    SimNode* childOfType(SimNode* node, const QByteArray& type, bool make);

    SimHost* m_host = nullptr;
    SimNode* m_mixer = nullptr;
    SimNode* m_channels = nullptr;
    SimNode* m_room = nullptr;
    SimMixerObject* m_mixerObject = nullptr;
    SimControlRoom* m_controlRoom = nullptr;
};

} // namespace SimHost
