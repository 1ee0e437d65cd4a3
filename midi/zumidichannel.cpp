/*
 * Sets up a channel strip's values and keeps three things in step with them: the node name, the
 * meter and linked channels. Renaming runs both ways, since setName fills the "Name" value and a
 * positive "Name" value calls setName. The meter combines a level and an activity flag set from
 * outside with a fall at each tick.
 */
#include "midi/zumidichannel.h"

namespace {

const char* const kLinkedValueNames[] = {"Volume", "Pan", "Mute"};
constexpr double kVolumeStart = 0.5;
constexpr double kPanStart = 0.5;

} // namespace

ZuMidiChannel::ZuMidiChannel()
    : ZuMidiChannel(QStringLiteral("ZuMidiChannel"))
{
}

ZuMidiChannel::ZuMidiChannel(const QString& className)
    : ZuMidiValueContainer(className, nullptr)
{
    m_activityValue.setValue(0.0);
    addValue(QStringLiteral("Volume"), VolumeId, kVolumeStart, true, false);
    addValue(QStringLiteral("Pan"), PanId, kPanStart, true, false);
    addValue(QStringLiteral("Mute"), MuteId, 0.0, true, false);
    QGuiValue* name = addValue(QStringLiteral("Name"), NameId, 0.0, true, false);
    name->setText(nodeName());
}

void ZuMidiChannel::setMeterEnabled(bool enabled)
{
    m_meterEnabled = enabled;
}

bool ZuMidiChannel::meterEnabled() const
{
    return m_meterEnabled;
}

void ZuMidiChannel::decayMeter(float step)
{
    if (!m_meterEnabled)
        return;
    if (step <= 0.0f)
        step = kDefaultDecayStep;
    // The flag is used up by one tick, which shows the level unreduced. From level 0.1 with step
    // 0.04 the ticks show 0.1, 0.06, 0.02 and 0; after that nothing is set any more.
    const bool activity = m_hadActivity;
    m_hadActivity = false;
    if (!activity) {
        if (m_activityLevel <= 0.0f)
            return;
        m_activityLevel = qMax(0.0f, m_activityLevel - step);
    }
    m_activityValue.setValue(double(m_activityLevel));
}

void ZuMidiChannel::linkValues(ZuMidiValueContainer* other)
{
    forEachLinkedPair(other, [](QGuiValue* own, QGuiValue* theirs) { own->addLinkedValue(theirs); });
}

void ZuMidiChannel::unlinkValues(ZuMidiValueContainer* other)
{
    forEachLinkedPair(other, [](QGuiValue* own, QGuiValue* theirs) { own->removeLinkedValue(theirs); });
}

void ZuMidiChannel::forEachLinkedPair(ZuMidiValueContainer* other,
                                      const std::function<void(QGuiValue*, QGuiValue*)>& action)
{
    if (!other)
        return;
    // "Name" is not in the list, so linked channels keep their own names.
    for (const char* name : kLinkedValueNames) {
        QGuiValue* own = valueByName(QLatin1String(name));
        QGuiValue* theirs = other->valueByName(QLatin1String(name));
        if (own && theirs)
            action(own, theirs);
    }
}

void ZuMidiChannel::resolveSources()
{
}

void ZuMidiChannel::setName(const QString& name)
{
    ZuMidiValueContainer::setName(name);
    QGuiValue* value = valueById(NameId);
    if (!value)
        return;
    // Reads the name back from the node, so the value shows what the base stored.
    value->setText(nodeName());
    value->setValue(1.0);
    value->setStoredValue(0.0);
}

void ZuMidiChannel::valueChanged(QGuiValue* value)
{
    // Values of 0 or less are ignored, so the return to 0 does not rename again.
    if (!value || value->id() != NameId || value->value() <= 0.0)
        return;
    setName(value->text());
    value->setStoredValue(0.0);
}
