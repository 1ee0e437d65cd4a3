/*
 * Applies a mixer strip's volume, pan and mute to its mixed block and measures the peaks. Changed
 * GUI values arrive in valueChanged, the two laws turn them into gains per channel, and
 * publishGains stores the products as atomics that applyGains reads on the audio thread. Peaks
 * travel back through meterPeak and peakChanged to meterTick, which lowers them and sets the shown
 * values. sizeStrip keeps the per-channel state in step with the output's layout and has to run
 * after each change of it.
 */
#include "audio/zuaudiochannel.h"

#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zumeterwake.h"
#include "audio/zusamples.h"
#include "framework/qguivalue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Half travel is unity gain: kVolumeScale * 0.5 = 1.0, shown as 0 dB.
constexpr double kUnityVolume = 0.5;
constexpr double kCentre = 0.5;
constexpr double kVolumeScale = 2.0;
constexpr double kPanScale = 2.0;
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kTextDecimals = 2;
// The band shown as "C"; it affects only the text, not the gain.
constexpr double kCentreLow = 0.4999;
constexpr double kCentreHigh = 0.5001;
constexpr double kPanTextScale = 200.0;
constexpr double kPercentScale = 100.0;
// Just under a half, so an exact half rounds down: 0.125 gives 12.999999 and shows 12 %.
constexpr double kPercentRounding = 0.499999;

// insertRack() finds the rack among the children by this name, so the two must agree.
const QString kInsertsName = QStringLiteral("ZuAudioInserts");
const QString kMuteName = QStringLiteral("Mute");
const QString kMeterLeftName = QStringLiteral("MeterLeft");
const QString kMeterRightName = QStringLiteral("MeterRight");

} // namespace

ZuAudioChannel::ZuAudioChannel(int channelType, ZuObject* owner)
    : ZuAudioChannel(QStringLiteral("ZuAudioChannel"), channelType, owner)
{
}

ZuAudioChannel::ZuAudioChannel(const QString& className, int channelType, ZuObject* owner)
    : ZuAudioValueContainer(className, nullptr, owner)
{
    construct(channelType);
}

void ZuAudioChannel::construct(int channelType)
{
    m_channelType = channelType;
    // Made here, on the GUI thread, before a render can reach it.
    ZuMeterWake::instance();
    for (int i = 0; i < kMeterValues; ++i) {
        m_meterValues.push_back(std::make_unique<QGuiValue>());
        m_meterValues.back()->setUserFlag(true);
    }
    // Runs before the volume and pan values exist; sizeStrip then falls back to unity and centre.
    setBusType(kBusTypeStereo, 0);
    if (!takesPartInSolo(channelType) && soloServer())
        soloServer()->removeClient(this);

    m_volume = addValue(QStringLiteral("Volume"), VolumeId, kUnityVolume, true, false);
    m_volume->setUserFlag(true);
    m_volume->setTextProvider(this);
    m_pan = addValue(QStringLiteral("Pan"), PanId, kCentre, true, false);
    m_pan->setTextProvider(this);
    m_mute = addValue(kMuteName, MuteId, 0.0, true, false);
    if (takesPartInSolo(channelType)) {
        // Not kept as an ordinary value: writeProperties stores the strip's own mute separately.
        m_mute->setPersistent(false);
        m_solo = addValue(QStringLiteral("Solo"), SoloId, 0.0, true, false);
        m_solo->setPersistent(false);
    }
    m_name = addValue(QStringLiteral("Name"), NameId, 0.0, true, false);
    m_name->setTextProvider(this);
    m_name->setText(nodeName());
    m_select = addValue(QStringLiteral("Select"), SelectId, 0.0, true, false);
    addValue(kMeterLeftName, MeterLeftId, 0.0, true, false);
    addValue(kMeterRightName, MeterRightId, 0.0, true, false);
    addValue(QStringLiteral("InsertsActive"), InsertsActiveId, 1.0, true, false);
    addValue(QStringLiteral("MOX"), MoxId, 0.0, true, false);

    addChild(new ZuAudioInserts(this));
}

ZuAudioChannel::~ZuAudioChannel()
{
    // Leaves the graph first, while the strip's members and its rack still exist.
    detachFromGraph();
    if (ZuAudioInserts* rack = insertRack())
        removeChild(rack);
}

// The default input and output strips have no part in solo: construct gives them no solo value and
// withdraws them from the solo server.
bool ZuAudioChannel::takesPartInSolo(int type)
{
    return type != kTypeDefaultInput && type != kTypeDefaultOutput;
}

// Audio thread.
bool ZuAudioChannel::process()
{
    if (!needsProcessing())
        return hasOutput();
    // Cleared before mixing, because takeBlock sets it once it has applied the gains. Left set
    // from an earlier block, it would let a block through without volume and pan.
    m_gainsApplied = false;
    mixSources();
    // Tested after mixSources, so the sources are still processed while the strip is muted.
    if (m_muted.load(std::memory_order_relaxed))
        return finishProcessing(false);
    // No block was scaled on its way in, so the gains are applied to the output in place.
    if (!m_gainsApplied)
        applyGains(output());
    return finishProcessing(true);
}

// Audio thread.
void ZuAudioChannel::takeBlock(const ZuAudioBuffer* block)
{
    // A muted strip keeps the dry block and its meters still.
    if (m_muted.load(std::memory_order_relaxed) || !output()) {
        ZuAudioValueContainer::takeBlock(block);
        return;
    }
    // Scales straight from the source block into the output, which spares a separate copy.
    applyGains(block);
    m_gainsApplied = true;
}

// Audio thread.
void ZuAudioChannel::applyGains(const ZuAudioBuffer* block)
{
    ZuAudioBuffer* out = output();
    if (!out || !block)
        return;
    const int frames = out->frameCount();
    if (frames <= 0)
        return;
    // Bounded by both counts, so neither the output nor the strip array is read past its end.
    const int count = std::min(out->channelCount(), m_stripChannels);
    const bool metering = m_metering.load(std::memory_order_relaxed);
    bool peakRaised = false;
    // Channels past the strip's only move.
    if (block != out) {
        for (int i = count; i < out->channelCount(); ++i) {
            if (out->channel(i) && block->channel(i))
                std::memcpy(out->channel(i), block->channel(i), size_t(frames) * sizeof(float));
        }
    }
    for (int i = 0; i < count; ++i) {
        float* samples = out->channel(i);
        const float* from = block->channel(i);
        if (!samples || !from)
            continue;
        StripChannel& strip = m_strip[i];
        // Read once per block: a gain published during the block takes effect with the next one.
        const float target = strip.targetGain.load(std::memory_order_relaxed);
        const float start = strip.appliedGain;
        // The ramp below ends at the target, so the next block starts from there and a settled
        // gain takes the cheaper paths.
        strip.appliedGain = target;
        float peak = strip.meterPeak.load(std::memory_order_relaxed);
        float raised = peak;
        // From 0.5 to 1.0 over 512 frames each step is 0.5 / 512, about 0.00098.
        if (start != target) {
            // A change moves over the block in equal steps instead of
            // jumping; the steps depend only on the two gains and the
            // block length, so an offline render hears the same ramp.
            ZuSamples::ramp(samples, from, frames, start, (target - start) / float(frames));
            if (metering)
                raised = ZuSamples::peak(samples, frames, peak);
        } else if (target == 0.0f) {
            // A settled gain of 0 needs no look at the source and cannot raise the peak.
            ZuSamples::fill(samples, frames, 0.0f);
        } else if (metering) {
            // Scales and measures in one pass, starting from the held peak, so the result is never
            // below it.
            raised = ZuSamples::scalePeak(samples, from, frames, target, peak);
        } else if (target != 1.0f) {
            // Without metering, a gain of 1 needs no arithmetic: the samples are copied, or left
            // alone when already in place.
            ZuSamples::scale(samples, from, frames, target);
        } else if (from != samples) {
            std::memcpy(samples, from, size_t(frames) * sizeof(float));
        }
        // The peak is stored before the flag, and the flag with release order, so a meterTick that
        // sees the flag also sees this peak.
        if (raised != peak) {
            strip.meterPeak.store(raised, std::memory_order_relaxed);
            strip.peakChanged.store(true, std::memory_order_release);
            peakRaised = true;
        }
    }
    // One wake for the whole block, however many channels rose.
    if (peakRaised)
        ZuMeterWake::instance().peakRaised();
}

void ZuAudioChannel::setBusType(int busType, int channels)
{
    // The output's layout and the strip array change under one lock, so that no other holder of it
    // meets a new channel count with the old array.
    lock();
    ZuAudioValueContainer::setBusType(busType, channels);
    sizeStrip();
    unlock();
}

void ZuAudioChannel::sizeStrip()
{
    const int count = outputChannelCount();
    if (count != m_stripChannels) {
        // The strip holds atomics, which cannot be copied, so a new array is built and the peaks
        // are carried over one by one. The gains are worked out again below.
        auto strip = std::make_unique<StripChannel[]>(size_t(std::max(count, 0)));
        for (int i = 0; i < std::min(count, m_stripChannels); ++i)
            strip[i].meterPeak.store(m_strip[i].meterPeak.load());
        m_strip = std::move(strip);
        m_stripChannels = std::max(count, 0);
    }
    // Only grows, and each value is a separate heap object, so pointers handed out by meterValue()
    // stay good when the layout changes.
    while (int(m_meterValues.size()) < m_stripChannels) {
        m_meterValues.push_back(std::make_unique<QGuiValue>());
        m_meterValues.back()->setUserFlag(true);
    }
    applyVolumeLaw(m_volume ? m_volume->value() : kUnityVolume);
    applyPanLaw(float(m_pan ? m_pan->value() : kCentre));
    // A re-shaped output starts silent: no ramp from an older gain.
    for (int i = 0; i < m_stripChannels; ++i)
        m_strip[i].appliedGain = m_strip[i].targetGain.load();
}

// Linear: 0.25 gives 0.5, 0.5 gives 1.0 and 1.0 gives 2.0, about +6 dB. Only the first two
// channels follow the volume.
void ZuAudioChannel::applyVolumeLaw(double v)
{
    for (int i : {kLeft, kRight}) {
        if (i < m_stripChannels)
            m_strip[i].volumeGain = kVolumeScale * v;
    }
    publishGains();
}

void ZuAudioChannel::applyPanLaw(float x)
{
    // Both sides go back to 1 first, so a move across the centre restores the side lowered before.
    // The render sees none of this until publishGains.
    for (int i : {kLeft, kRight}) {
        if (i < m_stripChannels)
            m_strip[i].panGain = 1.0;
    }
    // Lowers only the side away from the pan, by a square law: 0.25 leaves the left at 1 and puts
    // the right at 0.25 * 0.25 * 4 = 0.25. Hard left gives 0, and at the centre both laws meet at
    // 1.
    const double pan = x;
    if (pan < kCentre) {
        if (kRight < m_stripChannels)
            m_strip[kRight].panGain = pan * pan * kPanScale * kPanScale;
    } else if (kLeft < m_stripChannels) {
        m_strip[kLeft].panGain = (pan - 1.0) * (pan - 1.0) * kPanScale * kPanScale;
    }
    publishGains();
}

// The render reads only this product, never the two factors, which are plain doubles.
void ZuAudioChannel::publishGains()
{
    for (int i = 0; i < m_stripChannels; ++i)
        m_strip[i].targetGain.store(float(m_strip[i].volumeGain * m_strip[i].panGain));
}

void ZuAudioChannel::setMetering(bool on)
{
    m_metering.store(on);
}

bool ZuAudioChannel::isMetering() const
{
    return m_metering.load();
}

void ZuAudioChannel::meterTick(float falloff)
{
    if (!m_metering.load() || outputChannelCount() == 0)
        return;
    // Written as a negation so that NaN also takes the default, like 0 and negative values.
    if (!(falloff > 0.0f))
        falloff = kDefaultFalloff;
    for (int i = 0; i < m_stripChannels; ++i) {
        StripChannel& strip = m_strip[i];
        QGuiValue* shown = m_meterValues[size_t(i)].get();
        // Taking the flag shows a fresh peak unlowered for one tick. With a peak of 0.8 and a
        // falloff of 0.1, this tick shows 0.8 and the next 0.7, unless the render raises it again.
        if (strip.peakChanged.exchange(false, std::memory_order_acquire)) {
            shown->setValue(strip.meterPeak.load(std::memory_order_relaxed));
            continue;
        }
        float peak = strip.meterPeak.load(std::memory_order_relaxed);
        if (peak <= 0.0f)
            continue;
        const float lowered = std::max(0.0f, peak - falloff);
        // A peak the render raised meanwhile wins; the next tick shows it.
        if (strip.meterPeak.compare_exchange_strong(peak, lowered, std::memory_order_relaxed))
            shown->setValue(lowered);
    }
}

// False while a raised peak waits to be shown or one is still falling, so further ticks are
// needed. With metering off the strip counts as at rest, as meterTick would do nothing.
bool ZuAudioChannel::metersAtRest() const
{
    if (!m_metering.load())
        return true;
    for (int i = 0; i < m_stripChannels; ++i) {
        const StripChannel& strip = m_strip[i];
        if (strip.peakChanged.load(std::memory_order_acquire) || strip.meterPeak.load(std::memory_order_relaxed) > 0.0f)
            return false;
    }
    return true;
}

void ZuAudioChannel::setChannelType(int type)
{
    if (type == m_channelType)
        return;
    m_channelType = type;
    if (!takesPartInSolo(type) && soloServer())
        soloServer()->removeClient(this);
    // The solo value is made when a type first needs it; it is not removed when the type changes
    // back.
    if (!m_solo && takesPartInSolo(type)) {
        m_solo = addValue(QStringLiteral("Solo"), SoloId, 0.0, true, false);
        m_solo->setPersistent(false);
        m_mute->setPersistent(false);
    }
}

int ZuAudioChannel::channelType() const
{
    return m_channelType;
}

// Ties volume, pan, mute and, where both strips have it, solo. Name and selection stay each
// strip's own.
void ZuAudioChannel::linkValues(ZuAudioChannel* other)
{
    if (!other || other == this)
        return;
    m_volume->addLinkedValue(other->m_volume);
    m_pan->addLinkedValue(other->m_pan);
    m_mute->addLinkedValue(other->m_mute);
    if (m_solo && other->m_solo)
        m_solo->addLinkedValue(other->m_solo);
}

void ZuAudioChannel::unlinkValues(ZuAudioChannel* other)
{
    if (!other || other == this)
        return;
    m_volume->removeLinkedValue(other->m_volume);
    m_pan->removeLinkedValue(other->m_pan);
    m_mute->removeLinkedValue(other->m_mute);
    if (m_solo && other->m_solo)
        m_solo->removeLinkedValue(other->m_solo);
}

void ZuAudioChannel::attach()
{
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    // Routes the strip into the default output once; the hasSource test keeps a repeated call from
    // adding it twice. A detached strip, the default input and the master itself get no such
    // route.
    if (!m_detached && mixer && m_channelType != kTypeDefaultInput) {
        ZuAudioChannel* master = mixer->defaultOutputChannel();
        if (master && master != this && !master->hasSource(this))
            master->addSource(this, false, 0);
    }
    if (ZuAudioInserts* rack = insertRack()) {
        rack->setChannel(this);
        rack->applyPlugins();
    } else {
        addChild(new ZuAudioInserts(this));
    }
}

// Only sets the flag that attach() reads, so it has to be set before that call; a route already
// made stays.
void ZuAudioChannel::setDetached(bool detached)
{
    m_detached = detached;
}

ZuAudioInserts* ZuAudioChannel::insertRack() const
{
    return qobject_cast<ZuAudioInserts*>(findChild(kInsertsName));
}

double ZuAudioChannel::volumeGain(int i) const
{
    return i >= 0 && i < m_stripChannels ? m_strip[i].volumeGain : 0.0;
}

double ZuAudioChannel::panGain(int i) const
{
    return i >= 0 && i < m_stripChannels ? m_strip[i].panGain : 0.0;
}

float ZuAudioChannel::meterPeak(int i) const
{
    return i >= 0 && i < m_stripChannels ? m_strip[i].meterPeak.load() : 0.0f;
}

QGuiValue* ZuAudioChannel::meterValue(int i) const
{
    return i >= 0 && i < int(m_meterValues.size()) ? m_meterValues[size_t(i)].get() : nullptr;
}

void ZuAudioChannel::setMute(bool mute)
{
    m_mute->setValue(mute ? 1.0 : 0.0);
}

void ZuAudioChannel::setSolo(bool solo)
{
    if (m_solo)
        m_solo->setValue(solo ? 1.0 : 0.0);
}

bool ZuAudioChannel::reportsSolo() const
{
    return m_solo && m_solo->value() != 0.0;
}

QString ZuAudioChannel::valueText(QGuiValue* value)
{
    if (!value)
        return QString();
    const double v = value->value();
    switch (value->id()) {
    case VolumeId:
        // A value of 0.25 shows -6.02 dB. At 0 the logarithm is minus infinity.
        return QStringLiteral("%1 dB").arg(20.0 * std::log10(kVolumeScale * v), 0, 'f', kTextDecimals);
    case PanId:
        if (v >= kCentreLow && v < kCentreHigh)
            return QStringLiteral("C");
        // Distance from the centre, 0 to 100 for values from 0 to 1: 0.25 shows "L 50" and 1.0
        // shows "R 100".
        if (v < kCentre)
            return QStringLiteral("L %1").arg(int((kCentre - v) * kPanTextScale));
        return QStringLiteral("R %1").arg(int((v - kCentre) * kPanTextScale));
    case NameId:
        return nodeName();
    default:
        return QStringLiteral("%1 %").arg(int(v * kPercentScale + kPercentRounding));
    }
}

void ZuAudioChannel::valueTextChanged(QGuiValue*, const QString&) {}

QString ZuAudioChannel::editedText(QGuiValue*, const QString& text)
{
    return text;
}

QGuiValue* ZuAudioChannel::valueByName(const QString& name, int index)
{
    // The meter names lead to the live meter values, not to the values construct() added under the
    // same names. Null when the output lacks that channel.
    if (name == kMeterLeftName)
        return outputChannelCount() > kLeft ? m_meterValues[kLeft].get() : nullptr;
    if (name == kMeterRightName)
        return outputChannelCount() > kRight ? m_meterValues[kRight].get() : nullptr;
    return ZuAudioValueContainer::valueByName(name, index);
}

QList<QGuiValue*> ZuAudioChannel::meterValues(const QString&, int count)
{
    QList<QGuiValue*> list;
    // Cut to the channels the output has now, as m_meterValues can hold more after the layout
    // shrank.
    const int n = std::min({count, outputChannelCount(), int(m_meterValues.size())});
    for (int i = 0; i < n; ++i)
        list.append(m_meterValues[size_t(i)].get());
    return list;
}

void ZuAudioChannel::setName(const QString& name)
{
    ZuAudioValueContainer::setName(name);
    // The name value does not exist until construct() has added it.
    if (!m_name)
        return;
    m_name->setText(nodeName());
    // The value works as a pulse: raised to 1 once the text is in place, then put back to 0 so
    // that a later rename can raise it again.
    m_name->setValue(1.0);
    m_name->setStoredValue(0.0);
}

void ZuAudioChannel::setSelected(bool selected)
{
    // While valueChanged applies a selection the value already holds it, so it is not written a
    // second time from its own change.
    if (!m_selecting && m_select)
        m_select->setValue(selected ? 1.0 : 0.0);
    ZuAudioValueContainer::setSelected(selected);
}

bool ZuAudioChannel::writeProperties(QDomElement& element, QDomElement& properties)
{
    // Calls the process's writer directly, not the value container's; the mute is added next and
    // the values are written last.
    ZuAudioProcess::writeProperties(element, properties);
    if (takesPartInSolo(m_channelType)) {
        // The own mute, not one implied by another channel's solo; without
        // a server the value is the own mute.
        const bool own = soloServer() ? savedMute() : m_mute->value() > 0.0;
        writeDoubleAttribute(properties, kMuteName, own ? 1.0 : 0.0);
    }
    return writeValues(element, properties);
}

bool ZuAudioChannel::readProperties(const QDomElement& element, const QDomElement& properties)
{
    const bool read = ZuAudioValueContainer::readProperties(element, properties);
    // Carries the value just read over to the process's own insert state.
    if (QGuiValue* active = valueById(InsertsActiveId))
        setInsertsActive(active->value() > 0.0);
    return read;
}

void ZuAudioChannel::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const double x = value->value();
    switch (value->id()) {
    case VolumeId:
        applyVolumeLaw(x);
        break;
    case PanId:
        applyPanLaw(float(x));
        break;
    case MuteId:
        // The render tests this flag. It is set before the meters are cleared, because a muted
        // strip no longer raises them and later blocks leave them at 0.
        m_muted.store(x > 0.0);
        if (x != 0.0) {
            for (int i = 0; i < m_stripChannels; ++i) {
                m_strip[i].meterPeak.store(0.0f);
                m_meterValues[size_t(i)]->setValue(0.0);
            }
        }
        requestMute(x != 0.0);
        break;
    case SoloId:
        if (m_channelType != kTypeDefaultOutput) {
            requestSolo(x != 0.0);
        } else {
            // The default output cannot be soloed: its value is put back to 0 and the strip
            // withdrawn from the solo server.
            value->setStoredValue(0.0);
            if (soloServer())
                soloServer()->removeClient(this);
        }
        break;
    case NameId:
        // Only a raised value is a rename request. The text is the new name, and the value returns
        // to 0 to be ready for the next.
        if (x > 0.0) {
            setName(value->text());
            value->setStoredValue(0.0);
        }
        break;
    case SelectId:
        // Keeps setSelected from writing the select value that is being handled here.
        m_selecting = true;
        setSelected(x > 0.0);
        m_selecting = false;
        break;
    case InsertsActiveId:
        setInsertsActive(x > 0.0);
        break;
    default:
        break;
    }
}

void ZuAudioChannel::editorClosed()
{
    if (QGuiValue* mox = valueById(MoxId))
        mox->setValue(0.0);
}
