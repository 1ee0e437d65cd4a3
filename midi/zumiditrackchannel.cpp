/*
 * Connects a MIDI track's strip to its buses and its player. Bus names read from the document stay
 * plain text until resolveSources asks the device registry for the buses; the choosers do nothing
 * before that, and afterwards a pick replaces both bus and name. Route changes end in
 * showConnected, which sets the button, and a flag keeps that change from opening a menu through
 * valueChanged. Name and colour changes are passed on to the player's track when there is one.
 */
#include "midi/zumiditrackchannel.h"

#include "audio/izuplaylist.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "midi/izumiditrack.h"
#include "midi/zumiditrackplayer.h"

namespace {

// These names are part of the stored document: with another name, routes already saved would not
// be found.
const QString kMidiInputSourceAttribute = QStringLiteral("InputSource");
const QString kMidiOutputSourceAttribute = QStringLiteral("OutputSource");
const QString kMidiConditionChannel = QStringLiteral("midiTrackChannel");
const QString kMidiConditionAccess = QStringLiteral("midiTrackChannelAccess");
const QColor kNoMidiTrackColor(255, 0, 0);

} // namespace

ZuMidiTrackChannel::ZuMidiTrackChannel()
    : ZuMidiTrackChannel(QStringLiteral("ZuMidiTrackChannel"))
{
}

ZuMidiTrackChannel::ZuMidiTrackChannel(const QString& className)
    : ZuMidiChannel(className)
{
    addValue(QStringLiteral("Record"), RecordId, 0.0, true, false);
    m_input = addValue(QStringLiteral("Input"), InputId, 0.0, true, false);
    m_output = addValue(QStringLiteral("Output"), OutputId, 0.0, true, false);
}

ZuMidiTrackChannel::~ZuMidiTrackChannel()
{
    if (m_trackPlayer) {
        ZuMidiTrackPlayer* player = m_trackPlayer;
        m_trackPlayer = nullptr;
        // The player leaves the source list before its release, so the base classes are not torn
        // down with a dead pointer in the list.
        removeSource(player);
        player->release();
    }
    // The bus outlives the channel and must not reach it.
    if (ZuMidiProcess* output = m_outputSource.data())
        output->removeSource(this);
}

void ZuMidiTrackChannel::setTrackPlayer(ZuMidiTrackPlayer* player)
{
    m_trackPlayer = player;
    if (player)
        addSource(player);
}

bool ZuMidiTrackChannel::process()
{
    // Returning false makes a bus that lists this channel skip it. The player, though a source, is
    // not processed from here.
    return false;
}

// --- Routing -------------------------------------------------------------------

void ZuMidiTrackChannel::setInputSource(ZuMidiProcess* bus)
{
    // Only the pointer is kept; unlike the output, the input adds nothing to a source list.
    m_inputSource = bus;
    showConnected(m_input, bus);
}

void ZuMidiTrackChannel::setOutputSource(ZuMidiProcess* bus)
{
    ZuMidiProcess* old = m_outputSource.data();
    // addSource keeps duplicates, so setting the same bus again must not add the channel a second
    // time.
    if (old != bus) {
        if (old)
            old->removeSource(this);
        if (bus)
            bus->addSource(this);
    }
    m_outputSource = bus;
    showConnected(m_output, bus);
}

void ZuMidiTrackChannel::resolveSources()
{
    if (m_sourcesResolved)
        return;
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    if (!m_inputSourceName.isEmpty()) {
        ZuBus* bus = devices ? devices->createInputBus(kMediaDeviceMidi, m_inputSourceName) : nullptr;
        // When no MIDI bus is found the stored name stays as it was, so saving the document again
        // keeps the route.
        if (auto* process = qobject_cast<ZuMidiProcess*>(bus))
            setInputSource(process);
        showConnected(m_input, inputSource());
    }
    if (!m_outputSourceName.isEmpty()) {
        ZuBus* bus = devices ? devices->createOutputBus(kMediaDeviceMidi, m_outputSourceName) : nullptr;
        if (auto* process = qobject_cast<ZuMidiProcess*>(bus))
            setOutputSource(process);
        showConnected(m_output, outputSource());
    }
    // Set even when a bus was not found, so a later call does not try again.
    m_sourcesResolved = true;
}

void ZuMidiTrackChannel::chooseInput()
{
    // Until the stored names are resolved, a button change opens no menu and leaves those names
    // for resolveSources.
    if (!m_sourcesResolved)
        return;
    if (ZuMediaDevices* devices = ZuMediaDevices::instance()) {
        const QString current = m_inputSource ? m_inputSource->displayName(true) : QString();
        ZuBus* bus = devices->selectInputBus(kMediaDeviceMidi, nullptr, {}, current, QString(), QString());
        // The cast gives null for no pick as well as for a bus of another kind; either way the
        // route and its name stay.
        if (auto* process = qobject_cast<ZuMidiProcess*>(bus)) {
            setInputSource(process);
            m_inputSourceName = process->displayName(true);
        }
    }
    // Also reached when nothing was picked, to set the button back to the route that still holds.
    showConnected(m_input, inputSource());
}

void ZuMidiTrackChannel::chooseOutput()
{
    if (!m_sourcesResolved)
        return;
    if (ZuMediaDevices* devices = ZuMediaDevices::instance()) {
        ZuBus* bus = devices->selectOutputBus(kMediaDeviceMidi, nullptr, {}, QString(), QString());
        if (auto* process = qobject_cast<ZuMidiProcess*>(bus)) {
            setOutputSource(process);
            m_outputSourceName = process->displayName(true);
        }
    }
    showConnected(m_output, outputSource());
}

// --- Track ---------------------------------------------------------------------

IZuMidiTrack* ZuMidiTrackChannel::track() const
{
    // Null both without a player and when the player's track is not a MIDI track; callers check
    // for it.
    return m_trackPlayer ? dynamic_cast<IZuMidiTrack*>(m_trackPlayer->track()) : nullptr;
}

bool ZuMidiTrackChannel::checkCondition(const QString& condition)
{
    if (condition == kMidiConditionChannel)
        return true;
    if (condition == kMidiConditionAccess)
        return canEditColor();
    return false;
}

IZuColorHandler* ZuMidiTrackChannel::colorHandler()
{
    return this;
}

QColor ZuMidiTrackChannel::color() const
{
    IZuMidiTrack* owner = track();
    return owner ? owner->trackColor() : kNoMidiTrackColor;
}

void ZuMidiTrackChannel::setColor(const QColor& color)
{
    if (IZuMidiTrack* owner = track())
        owner->setTrackColor(color);
}

bool ZuMidiTrackChannel::canEditColor() const
{
    IZuMidiTrack* owner = track();
    return owner && owner->canEditTrack();
}

void ZuMidiTrackChannel::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    switch (value->id()) {
    case NameId:
        // The value acts as a flag and its text carries the new name. Once the name is taken the
        // flag goes back to 0, and a call with 0 renames nothing.
        if (value->value() > 0.0) {
            const QString name = value->text();
            setName(name);
            if (IZuMidiTrack* owner = track())
                owner->takeChannelName(name);
            value->setStoredValue(0.0);
        }
        break;
    case RecordId:
        break;
    case InputId:
        if (!m_showingConnection)
            chooseInput();
        break;
    case OutputId:
        if (!m_showingConnection)
            chooseOutput();
        break;
    default:
        ZuMidiChannel::valueChanged(value);
        break;
    }
}

// A choice that chose nothing leaves the button unlit, not lit over a
// channel without a bus.
void ZuMidiTrackChannel::showConnected(QGuiValue* value, const ZuMidiProcess* bus)
{
    // Say a click turns "Input" to 1 and the menu is closed without a pick: the bus is null, so
    // shown is 0 and the button is set back. The flag is up during setValue, so valueChanged does
    // not open the menu again.
    const double shown = bus ? 1.0 : 0.0;
    if (value->value() == shown)
        return;
    m_showingConnection = true;
    value->setValue(shown);
    m_showingConnection = false;
}

// --- Node ----------------------------------------------------------------------

bool ZuMidiTrackChannel::writeProperties(QDomElement& element, QDomElement& properties)
{
    writeStringAttribute(properties, kMidiInputSourceAttribute, m_inputSourceName);
    writeStringAttribute(properties, kMidiOutputSourceAttribute, m_outputSourceName);
    return ZuMidiChannel::writeProperties(element, properties);
}

bool ZuMidiTrackChannel::readProperties(const QDomElement& element, const QDomElement& properties)
{
    // Only the names are stored here. Once resolveSources has run, reading again changes the names
    // but not the connected buses.
    m_inputSourceName = readStringAttribute(properties, kMidiInputSourceAttribute, QString());
    m_outputSourceName = readStringAttribute(properties, kMidiOutputSourceAttribute, QString());
    return ZuMidiChannel::readProperties(element, properties);
}
