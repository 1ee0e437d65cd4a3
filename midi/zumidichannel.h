#pragma once

#include "framework/qguivalue.h"
#include "midi/zumidivaluecontainer.h"

#include <functional>

// The MIDI channel strip, base of the track channels: the values "Volume",
// "Pan", "Mute" and "Name", and an activity meter that falls by a step per
// display tick. GUI thread.
class ZuMidiChannel : public ZuMidiValueContainer
{
    Q_OBJECT

public:
    // Value ids; 4 is not used.
    enum ValueId {
        VolumeId = 1,
        PanId = 2,
        MuteId = 3,
        NameId = 5,
    };

    // Meter fall per tick when the caller gives none.
    static constexpr float kDefaultDecayStep = 0.04f;

    ZuMidiChannel();

    // The meter: off, nothing moves.
    virtual void setMeterEnabled(bool enabled);
    virtual bool meterEnabled() const;
    // One display tick: without reported activity the level falls by step
    // (kDefaultDecayStep for 0 or less) and the activity value shows it.
    virtual void decayMeter(float step);
    // The other container's "Volume", "Pan" and "Mute" follow into (or stop
    // following into) this channel's; a value either side lacks is skipped.
    virtual void linkValues(ZuMidiValueContainer* other);
    virtual void unlinkValues(ZuMidiValueContainer* other);
    // Connects the stored routing; nothing for a plain channel.
    virtual void resolveSources();

    // Activity, as a reporter sets it; cleared by decayMeter.
    void setActivityLevel(float level) { m_activityLevel = level; }
    float activityLevel() const { return m_activityLevel; }
    void setHadActivity(bool activity) { m_hadActivity = activity; }
    bool hadActivity() const { return m_hadActivity; }
    // The meter's value; not one of the container's values.
    QGuiValue* activityValue() { return &m_activityValue; }

    // Renames the node; "Name" takes the text and pulses 1, then reads 0.
    void setName(const QString& name) override;

public slots:
    // "Name" above 0 renames the node to its text and reads 0 again.
    void valueChanged(QGuiValue* value) override;

protected:
    // For derived channels that carry their own class name.
    explicit ZuMidiChannel(const QString& className);

private:
    // The action for each linked value both sides have: this one's, the other's.
    void forEachLinkedPair(ZuMidiValueContainer* other, const std::function<void(QGuiValue*, QGuiValue*)>& action);

    float m_activityLevel = 0.0f;
    QGuiValue m_activityValue{0};
    bool m_hadActivity = false;
    bool m_meterEnabled = true;
};
