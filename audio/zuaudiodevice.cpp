/*
 * Plays the output buses of an audio device into the driver's channel buffers and lends out the
 * driver's input buffers. createBus() and releaseBus() count the users of a bus and switch its
 * driver channels on and off; only output buses with users are rendered. On the audio thread
 * processBlock() lets them write straight into the driver when the block sizes agree, or through
 * one ring per bus when the process runs in a fixed block of another size. prepareRings() matches
 * the ring slots to the used buses and must run after a change of users or block size.
 */
#include "audio/zuaudiodevice.h"

#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiobus.h"
#include "audio/zuaudioring.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zupinnode.h"

#include <algorithm>
#include <cstring>

namespace {

const char kDeviceClassName[] = "ZuAudioDevice";
const char kNodeName[] = "AUDIO Device";
const char kLabel[] = "AUDIO";
const char kPairName[] = "Stereo";
const char kLeftPin[] = "Left";
const char kRightPin[] = "Right";
// Pairs are numbered once a driver has this many channels on a side.
constexpr int kNumberedPairsFrom = 4;

void fillZero(float* out, int frames)
{
    std::memset(out, 0, size_t(std::max(frames, 0)) * sizeof(float));
}

} // namespace

ZuAudioDevice::ZuAudioDevice(ZuAbstractAudio* driver, ZuObject* owner)
    : ZuAudioProcess(QLatin1String(kDeviceClassName), nullptr, owner),
      ZuMediaDevice(driver ? driver->currentDriverName() : QString(), kMediaDeviceAudio),
      m_driver(driver)
{
    ZuMediaDevice::setLabel(QLatin1String(kLabel));
    ZuAudioProcess::setName(QLatin1String(kNodeName));
    if (m_driver) {
        buildSide(kBusDirectionInput);
        buildSide(kBusDirectionOutput);
    }
    if (ZuMediaDevices* devices = ZuMediaDevices::instance())
        devices->addDevice(this);
}

ZuAudioDevice::~ZuAudioDevice()
{
    if (ZuMediaDevices* devices = ZuMediaDevices::instance())
        devices->removeDevice(this);
    for (RingSlot& slot : m_rings) {
        delete slot.ring;
        slot = RingSlot();
    }
    // The lists are emptied before the first release, so whatever a release sets off finds no bus
    // here that is already gone.
    const QList<ZuAudioBus*> buses = m_allBuses;
    m_allBuses.clear();
    m_outputBuses.clear();
    for (ZuAudioBus* bus : buses)
        bus->release();
    removeBusNodes(kBusDirectionAny);
    detachFromGraph();
}

void ZuAudioDevice::buildSide(int direction)
{
    const bool input = direction == kBusDirectionInput;
    const QStringList names = input ? m_driver->inputChannelNames() : m_driver->outputChannelNames();
    const QString pairName = cleanBusName(input ? m_driver->inputPairName() : m_driver->outputPairName());
    const int count = names.size();
    const QString pinFormat = QStringLiteral("In %1 - ");
    for (int j = 0; j < count; ++j) {
        QList<ZuBusNode*> nodes;
        const QString cleaned = cleanBusName(names.at(j));
        // Each channel gets a mono bus, and an even one with a right-hand neighbour gets a pair
        // bus before it. Four channels give pairs 1+2 and 3+4 and four mono buses; three give one
        // unnumbered pair, and the third channel is mono only. Numbers in names count from 1,
        // driver channels from 0.
        if (j % 2 == 0 && j + 1 < count) {
            QString busName = pairName.isEmpty() ? QLatin1String(kPairName) : pairName;
            if (count >= kNumberedPairsFrom)
                busName += QStringLiteral(" %1+%2").arg(j + 1).arg(j + 2);
            ZuBusNode* pair = addBusNode(busName, direction);
            pair->setLabel(QLatin1String(kLabel));
            // The pin index picks the channel within the bus, channel() the one in the driver: the
            // right pin of pair 3+4 has index 1 and channel 3.
            ZuPinNode* left = pair->addPin(QLatin1String(kLeftPin), 0);
            left->setChannel(j);
            left->setLabel(cleaned);
            ZuPinNode* right = pair->addPin(QLatin1String(kRightPin), 1);
            right->setChannel(j + 1);
            right->setLabel(names.at(j + 1));
            nodes << pair;
        }
        ZuBusNode* mono = addBusNode(cleaned, direction);
        mono->setLabel(QLatin1String(kLabel));
        ZuPinNode* pin = mono->addPin(pinFormat.arg(j + 1) + names.at(j), 0);
        pin->setChannel(j);
        pin->setLabel(cleaned);
        nodes << mono;
        for (ZuBusNode* node : qAsConst(nodes)) {
            auto* bus = new ZuAudioBus(this, this, node, nullptr);
            bus->ZuAudioProcess::setName(node->name());
            node->setBus(bus);
            m_allBuses << bus;
            if (!input)
                m_outputBuses << bus;
        }
    }
}

// Audio thread.
void ZuAudioDevice::processBlock()
{
    if (!m_driver)
        return;
    const int driverFrames = m_driver->bufferSize();
    ZuAudioSys* sys = audioSys();
    const int processFrames = sys ? sys->fixedBlockSize() : 0;
    const bool muted = m_muted.load();
    ZuPerformanceDisplayer* meter = performanceDisplayer();
    if (meter)
        meter->startMeasurement();
    // Muting takes the direct path whatever the sizes, so no bus renders, no cycle passes and this
    // block leaves the rings as they are.
    if (processFrames < 1 || processFrames == driverFrames || muted)
        directBlock(driverFrames, muted);
    else
        ringBlock(processFrames, driverFrames);
    if (meter)
        meter->stopMeasurement();
}

// Audio thread.
void ZuAudioDevice::directBlock(int driverFrames, bool muted)
{
    ZuAudioSys* sys = audioSys();
    // One cycle for the whole block, started before any bus is pulled, so that buses sharing a
    // source belong to the same cycle.
    if (!muted && sys)
        sys->advanceProcessCycle();
    // Several buses can share a driver channel, such as a pair and the mono bus of its left side.
    // The flags start cleared each block: the first writer replaces what the buffer held, later
    // ones add to it.
    for (ZuAudioBus* bus : qAsConst(m_outputBuses)) {
        for (ZuPinNode* pin : bus->pins()) {
            if (pin->channel() >= 0 && pin->channel() < kWrittenFlags)
                m_written[pin->channel()] = false;
        }
    }
    for (ZuAudioBus* bus : qAsConst(m_outputBuses)) {
        if (bus->userCount() < 1)
            continue;
        const bool has = !muted && bus->process();
        ZuAudioBuffer* out = bus->output();
        // The shorter of the two lengths bounds the reads from the bus: with 512 driver frames and
        // 480 in the bus, 480 are copied and the last 32 cleared, or left as they are when adding.
        const int frames = out ? std::min(driverFrames, out->frameCount()) : 0;
        for (ZuPinNode* pin : bus->pins()) {
            const int ch = pin->channel();
            float* target = m_driver->outputChannelBuffer(ch);
            if (!target)
                continue;
            const bool flagged = ch >= 0 && ch < kWrittenFlags;
            const bool adding = flagged && m_written[ch];
            const float* source = muted || !has ? nullptr : bus->outputChannel(pin->pinIndex());
            if (!source) {
                // A silent bus adds nothing; as the first writer it clears,
                // so the channel never keeps an earlier block.
                if (!adding)
                    fillZero(target, driverFrames);
            } else {
                if (adding) {
                    for (int i = 0; i < frames; ++i)
                        target[i] += source[i];
                } else {
                    std::memcpy(target, source, size_t(frames) * sizeof(float));
                    fillZero(target + frames, driverFrames - frames);
                }
            }
            if (flagged)
                m_written[ch] = true;
        }
    }
}

// Audio thread.
void ZuAudioDevice::ringBlock(int processFrames, int driverFrames)
{
    ZuAudioSys* sys = audioSys();
    // Rendering goes on only while the rings hold less than a driver block, so the fill stays
    // below driverFrames + processFrames, and twice the larger has room for that. prepareRings()
    // must use the same formula, as a ring of another size is not used here.
    const qint64 ringFrames = 2 * qint64(std::max(processFrames, driverFrames));
    // Slots whose ring fits this block shape; the others wait for
    // prepareRings on the GUI thread and stay silent meanwhile.
    bool usable[kMaxRings] = {};
    // The first usable ring; since all are written and read by the same amounts, its fill tells
    // when to render again. With 512 process and 480 driver frames, one render leaves 32 over, the
    // next 64, and after fifteen blocks 480, so the sixteenth plays without rendering.
    int reference = -1;
    for (int i = 0; i < kMaxRings; ++i) {
        const RingSlot& slot = m_rings[i];
        usable[i] = slot.ring && slot.bus && slot.bus->userCount() > 0 && slot.ring->size() == ringFrames;
        if (usable[i] && reference < 0)
            reference = i;
    }
    // Without a ring to fill, processes pulled from elsewhere still see one
    // new cycle per driver block.
    if (reference < 0 && sys)
        sys->advanceProcessCycle();
    // Every used bus renders in the same cycles; the rings fill in step.
    while (reference >= 0 && m_rings[reference].ring->available() < driverFrames) {
        if (sys)
            sys->advanceProcessCycle();
        bool wrote = true;
        for (int i = 0; i < kMaxRings; ++i) {
            if (!usable[i])
                continue;
            ZuAudioBus* bus = m_rings[i].bus;
            ZuAudioRing* ring = m_rings[i].ring;
            // A bus with no output still writes processFrames of silence; skipping it would leave
            // its ring behind the reference.
            const bool has = bus->process();
            ZuAudioBuffer* out = bus->output();
            if (has && out)
                wrote &= ring->write(out->channels(), out->channelCount(), out->frameCount(), processFrames);
            else
                wrote &= ring->write(nullptr, 0, 0, processFrames);
        }
        // Stops when a ring cannot take the block, as the fill might then not grow and the loop
        // would hold up the audio thread.
        if (!wrote)
            break;
    }
    for (ZuAudioBus* bus : qAsConst(m_outputBuses)) {
        for (ZuPinNode* pin : bus->pins()) {
            if (pin->channel() >= 0 && pin->channel() < kWrittenFlags)
                m_written[pin->channel()] = false;
        }
    }
    for (int i = 0; i < kMaxRings; ++i) {
        if (!usable[i])
            continue;
        ZuAudioRing* ring = m_rings[i].ring;
        for (ZuPinNode* pin : m_rings[i].bus->pins()) {
            const int ch = pin->channel();
            if (ch < 0 || ch >= kWrittenFlags)
                continue;
            float* target = m_driver->outputChannelBuffer(ch);
            if (!target)
                continue;
            const bool done = m_written[ch] ? ring->addTo(target, pin->pinIndex(), driverFrames)
                                            : ring->copyTo(target, pin->pinIndex(), driverFrames);
            if (!done && !m_written[ch])
                fillZero(target, driverFrames);
            m_written[ch] = true;
        }
        // Moved once per ring, after its last pin, because the pins read the same stretch of
        // frames.
        ring->advanceRead(driverFrames);
    }
    // Used buses without a fitting ring (past the ring limit, or waiting for
    // new rings) are refused: their channels stay silent.
    for (ZuAudioBus* bus : qAsConst(m_outputBuses)) {
        // Buses that played from a ring pass through here too; their channels are flagged as
        // written, so nothing is cleared. A refused mono bus likewise leaves the sound a pair has
        // put on its channel.
        if (bus->userCount() > 0)
            writeSilence(bus, driverFrames);
    }
}

// Audio thread: zeros into the bus's channels that nothing wrote yet.
void ZuAudioDevice::writeSilence(ZuAudioBus* bus, int driverFrames)
{
    for (ZuPinNode* pin : bus->pins()) {
        const int ch = pin->channel();
        if (ch < 0 || ch >= kWrittenFlags || m_written[ch])
            continue;
        if (float* target = m_driver->outputChannelBuffer(ch))
            fillZero(target, driverFrames);
        m_written[ch] = true;
    }
}

void ZuAudioDevice::setMuted(bool on)
{
    m_muted.store(on);
}

bool ZuAudioDevice::isMuted() const
{
    return m_muted.load();
}

ZuAbstractAudio* ZuAudioDevice::driver() const
{
    return m_driver;
}

QList<ZuAudioBus*> ZuAudioDevice::allBuses() const
{
    return m_allBuses;
}

QList<ZuAudioBus*> ZuAudioDevice::outputBuses() const
{
    return m_outputBuses;
}

int ZuAudioDevice::ringCount() const
{
    int n = 0;
    for (const RingSlot& slot : m_rings)
        n += slot.ring ? 1 : 0;
    return n;
}

// Audio thread.
bool ZuAudioDevice::process()
{
    // The device computes nothing itself: input pins read the driver's buffers and output goes out
    // in processBlock().
    return true;
}

// Audio thread.
float* ZuAudioDevice::channelForPin(ZuPinNode* pin)
{
    if (!pin || !m_driver || pin->direction() != kBusDirectionInput)
        return nullptr;
    return m_driver->inputChannelBuffer(pin->channel());
}

void ZuAudioDevice::blockSizeChanged()
{
    ZuAudioProcess::blockSizeChanged();
    prepareRings();
}

ZuBus* ZuAudioDevice::createInputBus(const QString& name)
{
    return createBus(name, kBusDirectionInput);
}

ZuBus* ZuAudioDevice::createOutputBus(const QString& name)
{
    return createBus(name, kBusDirectionOutput);
}

ZuBus* ZuAudioDevice::createBus(const QString& name, int direction)
{
    ZuBusNode* node = findBusNode(name, direction, true);
    ZuBus* bus = node ? node->bus() : nullptr;
    if (!bus)
        return nullptr;
    for (ZuPinNode* pin : node->pins()) {
        if (!m_driver)
            break;
        if (direction == kBusDirectionInput)
            m_driver->setInputChannelActive(pin->channel(), true);
        else
            m_driver->setOutputChannelActive(pin->channel(), true);
    }
    // Counted before prepareRings(), which gives rings only to buses with users. Each successful
    // call needs one releaseBus() to balance it.
    bus->addUser();
    if (direction == kBusDirectionOutput)
        prepareRings();
    return bus;
}

void ZuAudioDevice::releaseBus(ZuBus* bus)
{
    if (!bus || bus->userCount() < 1)
        return;
    // Only the last user switches the channels off: after two createBus() calls the first release
    // ends here with one user left.
    if (bus->removeUser() > 0)
        return;
    ZuBusNode* node = busNodeFor(bus);
    if (!node)
        return;
    for (ZuPinNode* pin : node->pins()) {
        if (!m_driver)
            break;
        if (node->direction() == kBusDirectionInput)
            m_driver->setInputChannelActive(pin->channel(), false);
        else
            m_driver->setOutputChannelActive(pin->channel(), false);
    }
    if (node->direction() == kBusDirectionOutput)
        prepareRings();
}

void ZuAudioDevice::prepareRings()
{
    ZuAudioSys* sys = audioSys();
    if (!m_driver || !sys)
        return;
    const int driverFrames = m_driver->bufferSize();
    const int processFrames = sys->fixedBlockSize();
    // Outside ring mode the wanted slots stay empty, which further down frees the rings that
    // exist.
    const bool ringMode = processFrames >= 1 && processFrames != driverFrames;
    const qint64 ringFrames = 2 * qint64(std::max(processFrames, driverFrames));

    RingSlot wanted[kMaxRings];
    int used = 0;
    for (ZuAudioBus* bus : qAsConst(m_outputBuses)) {
        if (!ringMode || used == kMaxRings)
            break;
        if (bus->userCount() > 0)
            wanted[used++].bus = bus;
    }
    // Rings that fit stay with their bus; their fill level is the one new
    // rings start at, in silence, so that all rings stay in step.
    qint64 level = -1;
    bool changed = false;
    for (int i = 0; i < kMaxRings; ++i) {
        ZuAudioBus* bus = wanted[i].bus;
        const int channels = bus ? std::max(bus->outputChannelCount(), bus->pins().size()) : 0;
        for (RingSlot& old : m_rings) {
            // A ring is matched by its bus, not by its slot: when the first of three buses is
            // released, the other two move up a slot and keep their rings with the sound in them.
            if (bus && old.bus == bus && old.ring && old.ring->size() == ringFrames
                && old.ring->channelCount() == channels) {
                wanted[i].ring = old.ring;
                if (level < 0)
                    level = old.ring->available();
            }
        }
        changed |= wanted[i].bus != m_rings[i].bus || wanted[i].ring != m_rings[i].ring;
    }
    // Leaving here spares a needless mute, for instance when a second user joins a bus that has
    // its ring.
    if (!changed)
        return;
    for (RingSlot& slot : wanted) {
        // New rings are built before the driver is muted and old ones freed after, so only the
        // swap itself runs under the mute. If the kept rings hold 64 frames, a new one starts with
        // 64 frames of silence; if none was kept, all start empty.
        if (slot.bus && !slot.ring) {
            const int channels = std::max(slot.bus->outputChannelCount(), slot.bus->pins().size());
            slot.ring = new ZuAudioRing(channels, ringFrames);
            if (level > 0)
                slot.ring->write(nullptr, 0, 0, int(level));
        }
    }
    RingSlot previous[kMaxRings];
    // No block may run while the slots change.
    const bool wasMuted = m_driver->isMuted();
    m_driver->setMuted(true);
    for (int i = 0; i < kMaxRings; ++i) {
        previous[i] = m_rings[i];
        m_rings[i] = wanted[i];
    }
    m_driver->setMuted(wasMuted);
    for (const RingSlot& old : previous) {
        bool kept = false;
        for (const RingSlot& now : m_rings)
            kept |= old.ring && now.ring == old.ring;
        if (!kept)
            delete old.ring;
    }
}
