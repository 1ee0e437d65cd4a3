/*
 * Turns the host mixer's channel nodes into device mirrors, one per node. Nodes come from rescan,
 * which walks the mixer's children, and from hostDeviceChanged; both filter them and call
 * addDevice, which picks the class by kind. Removals end in dropDevice, which undoes the
 * registrations in a fixed order and releases the device last. The maps share the node's
 * IHostValue address as key, and the input and studio maps are subsets of m_devices.
 */
#include "host/devices/zumox3hostdeviceserver.h"

#include "framework/zumox3updatehandler.h"
#include "host/hostapi/ihostinstrument.h"
#include "host/hostapi/ihostobjecttree.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/devices/izuhostdevicelistener.h"
#include "host/devices/zumox3device.h"
#include "host/devices/zumox3hostaudiodevice.h"
#include "host/devices/zumox3hostinputdevice.h"
#include "host/devices/zumox3hoststudiochanneldevice.h"
#include "host/devices/zumox3hostsynthdevice.h"

#include <cstring>

namespace {

constexpr char kMixerObjectName[] = "MOX Mixer";
constexpr char kChannelsChild[] = "Channels";
constexpr char kSynthType[] = "Synth";

// Pairs a host type name with the device kind that classify returns for it.
struct TypeKind
{
    const char* type;
    int kind;
};

// In the order they are compared; "Synth" is decided by the node.
const TypeKind kTypeKinds[] = {
    {"AudioChannel", IZuHostDevice::kAudio},
    {"GroupChannel", IZuHostDevice::kGroup},
    {"InputChannel", IZuHostDevice::kInput},
    {"OutputChannel", IZuHostDevice::kOutput},
    {"Slot", IZuHostDevice::kInsertSlot},
    {"Video Player", IZuHostDevice::kVideoPlayer},
    {"StudioChannel", IZuHostDevice::kStudioChannel},
    {"TalkbackChannel", IZuHostDevice::kTalkback},
    {"ControlRoomChannel", IZuHostDevice::kControlRoom},
    {"MidiChannel", IZuHostDevice::kMidi},
    {"FxChannel", IZuHostDevice::kEffectChannel},
};

// Unlike kTypeKinds this leaves out "Slot" and "Video Player": classify knows them, but they don't
// become top-level devices. "Synth" is listed here because the filter needs the name alone.
const char* const kChannelTypes[] = {"AudioChannel",       "GroupChannel", "InputChannel",    "OutputChannel",
                                     "StudioChannel",      "TalkbackChannel", "ControlRoomChannel", "MidiChannel",
                                     "Synth",              "FxChannel"};

struct SpeakerArrangement
{
    const char* name;
    std::uint64_t bits;
};

// Each bit is one speaker, so masks can be compared piece by piece: "LRC" is 0x7, and "LRC+LFE"
// adds 0x8 to give 0xF. The lookup compares whole names with case, so an entry must be spelled as
// the host spells it.
const SpeakerArrangement kSpeakerArrangements[] = {
    {"Mono", 0x80000},
    {"Stereo", 0x3},
    {"Stereo (Ls Rs)", 0x30},
    {"Stereo (Lc Rc)", 0xC0},
    {"Stereo (Sl Sr)", 0x600},
    {"Stereo (C LFE)", 0xC},
    {"LRC", 0x7},
    {"LRS", 0x103},
    {"LRC+LFE", 0xF},
    {"LRS+LFE", 0x10B},
    {"LRCS", 0x107},
    {"Quadro", 0x33},
    {"LRCS+LFE", 0x10F},
    {"Quadro+LFE", 0x3B},
    {"5.0", 0x37},
    {"5.1", 0x3F},
    {"6.0 Cine", 0x137},
    {"6.0 Music", 0x633},
    {"6.1 Cine", 0x13F},
    {"6.1 Music", 0x63B},
    {"7.0 Cine", 0xF7},
    {"7.0 Music", 0x637},
    {"7.1 Cine", 0xFF},
    {"7.1 Music", 0x63F},
    {"8.0 Cine", 0x1F7},
    {"8.0 Music", 0x737},
    {"8.1 Cine", 0x1FF},
    {"8.1 Music", 0x73F},
    {"10.2", 0x6F03F},
    {"12.2", 0x6F0FF},
    {"8.0 Cube", 0x2D033},
    {"BFormat", 0xF00000},
    {"7.1 Cine Top Center", 0x93F},
    {"7.1 Cine Center High", 0x213F},
    {"7.1 Cine Front High", 0x503F},
    {"7.1 Cine Side High", 0x300003F},
    {"7.1 Cine Full Rear", 0xC00003F},
    {"9.0", 0x2D037},
    {"9.1", 0x2D03F},
    {"10.0", 0x2D837},
    {"10.1", 0x2D83F},
    {"11.0", 0x2F837},
    {"11.1", 0x2F83F},
    {"13.0", 0x3F937},
    {"13.1", 0x3F93F},
    {"22.2", 0x7307FFFF},
};

const char* typeOf(Tarvik::IHostValue* node)
{
    // Callers must test for null before comparing, since strcmp can't take a null pointer.
    return node ? node->typeName() : nullptr;
}

} // namespace

ZuMox3HostDeviceServer::ZuMox3HostDeviceServer(ZuObject* owner, Tarvik::FUnknown* contextSource)
    : ZuFUnknownObject(QStringLiteral("ZuMox3HostDeviceServer"), owner)
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
{
    // No listener can be registered yet, so the devices made here are announced to nobody. A later
    // listener has to read them from devices().
    rescan();
}

ZuMox3HostDeviceServer::~ZuMox3HostDeviceServer()
{
    // Goes first because dropping a device still uses the listeners and the context.
    removeAllDevices();
    m_listeners.clear();
    releaseInterface(m_context);
}

// Classifier

int ZuMox3HostDeviceServer::classify(Tarvik::IHostValue* node)
{
    const char* type = typeOf(node);
    if (!type)
        return IZuHostDevice::kOther;
    for (const TypeKind& entry : kTypeKinds) {
        if (std::strcmp(type, entry.type) == 0)
            return entry.kind;
    }
    if (std::strcmp(type, kSynthType) == 0) {
        // The same type name covers two kinds, told apart by whether the node answers to
        // IHostInstrument. The answer is all that is needed, so the reference goes back at once.
        auto* instrument = queryHost<Tarvik::IHostInstrument>(node);
        const bool answers = instrument != nullptr;
        releaseInterface(instrument);
        return answers ? IZuHostDevice::kInstrument : IZuHostDevice::kSynth;
    }
    return IZuHostDevice::kOther;
}

bool ZuMox3HostDeviceServer::passesFilter(Tarvik::IHostValue* node)
{
    const char* type = typeOf(node);
    if (!type)
        return false;
    for (const char* channelType : kChannelTypes) {
        if (std::strcmp(type, channelType) == 0)
            return true;
    }
    return false;
}

std::uint64_t ZuMox3HostDeviceServer::speakerArrangement(const QString& name)
{
    for (const SpeakerArrangement& entry : kSpeakerArrangements) {
        if (name == QLatin1String(entry.name))
            return entry.bits;
    }
    return 0;
}

// Devices

Tarvik::IHostValue* ZuMox3HostDeviceServer::keyOf(Tarvik::FUnknown* object)
{
    // One object can be reached through interface pointers with different addresses, so the maps
    // use the address of its IHostValue interface. The key returned carries no reference and
    // doesn't keep the node alive.
    auto* node = queryHost<Tarvik::IHostValue>(object);
    Tarvik::IHostValue* key = node;
    releaseInterface(node);
    return key;
}

void ZuMox3HostDeviceServer::rescan()
{
    auto* tree = hostService<Tarvik::IHostObjectTree>(m_context);
    Tarvik::IHostValue* mixer = tree ? tree->findObject(kMixerObjectName, 0) : nullptr;
    releaseInterface(tree);
    // Without a mixer the devices already known stay as they are. A rescan adds devices and
    // doesn't drop those whose channel has gone.
    if (!mixer)
        return;
    Tarvik::IHostValue* channels = ZuMox3Device::childOfType(mixer, kChannelsChild);
    for (std::int32_t i = 0; channels && i < channels->countChildren(); ++i) {
        Tarvik::IHostValue* channel = channels->childAtIndex(i);
        if (passesFilter(channel))
            addDevice(channel);
    }
    mixer->release();
}

void ZuMox3HostDeviceServer::hostDeviceChanged(Tarvik::FUnknown* hostObject, std::int32_t message)
{
    Tarvik::IHostValue* node = keyOf(hostObject);
    // Removal skips the filter because the map lookup in removeDevice decides whether the node is
    // known.
    if (message == kDestroyedMessage || message == kWillDestroyMessage)
        removeDevice(node);
    else if (node && passesFilter(node))
        addDevice(node);
}

void ZuMox3HostDeviceServer::addDevice(Tarvik::IHostValue* node)
{
    // A channel can be met by a rescan and also be announced by the host; the second meeting ends
    // here.
    if (!node || m_devices.contains(node))
        return;
    ZuMox3Device* device = nullptr;
    switch (classify(node)) {
    case IZuHostDevice::kAudio:
        device = new ZuMox3HostAudioDevice(this, node, m_context, this);
        break;
    case IZuHostDevice::kInput:
        device = new ZuMox3HostInputDevice(this, node, m_context, this);
        m_inputDevices.insert(node, device);
        break;
    case IZuHostDevice::kStudioChannel:
        device = new ZuMox3HostStudioChannelDevice(this, node, m_context, this);
        m_studioDevices.insert(node, device);
        break;
    case IZuHostDevice::kSynth:
        device = new ZuMox3HostSynthDevice(this, node, m_context, this);
        break;
    // Kinds without a class of their own, such as kGroup and kMidi, share the plain channel device
    // and differ by the kind passed in.
    default:
        device = new ZuMox3HostDevice(this, classify(node), node, m_context, this);
        break;
    }
    // In the maps before the listeners are told, so a listener that calls devices() finds the new
    // device.
    m_devices.insert(node, device);
    addUpdateDependent(device, this);
    tellListeners([device](IZuHostDeviceListener* listener) { listener->hostDeviceAdded(device->device()); });
    followHostObject(m_context, node, this, true);
}

void ZuMox3HostDeviceServer::removeDevice(Tarvik::IHostValue* node)
{
    ZuMox3Device* device = node ? m_devices.value(node) : nullptr;
    // A node's end may be reported both to hostDeviceChanged and to notifyChange; the second
    // report finds no device and stops here.
    if (!device)
        return;
    // The maps are changed from inside dropDevice, so during hostDeviceRemoved the device is still
    // listed in devices().
    dropDevice(node, device, [this, node] {
        m_devices.remove(node);
        m_inputDevices.remove(node);
        m_studioDevices.remove(node);
    });
}

void ZuMox3HostDeviceServer::removeAllDevices()
{
    // The maps are emptied before the walk over the copy. A removal set off by a listener then
    // finds nothing and can't release the same device twice.
    const QMap<Tarvik::IHostValue*, ZuMox3Device*> devices = m_devices;
    m_devices.clear();
    m_inputDevices.clear();
    m_studioDevices.clear();
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        dropDevice(it.key(), it.value(), [] {});
}

template <typename Forget>
void ZuMox3HostDeviceServer::dropDevice(Tarvik::IHostValue* node, ZuMox3Device* device, Forget forget)
{
    followHostObject(m_context, node, this, false);
    tellListeners([device](IZuHostDeviceListener* listener) { listener->hostDeviceRemoved(device->device()); });
    removeUpdateDependent(device, this);
    forget();
    // Last, because the listeners and removeUpdateDependent still need the device, and this may be
    // its final reference.
    device->release();
}

void ZuMox3HostDeviceServer::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    // Two senders arrive here: host nodes followed since addDevice, and the devices this server
    // depends on, which report their renames.
    if (message == kWillDestroyMessage) {
        removeDevice(keyOf(changedObject));
    } else if (message == ZuMox3Device::kNameChanged) {
        auto* device = queryHost<IZuDevice>(changedObject);
        if (!device)
            return;
        tellListeners([device](IZuHostDeviceListener* listener) { listener->hostDeviceRenamed(device); });
        // Gives back the reference from the query once the listeners have seen the device.
        device->release();
    }
}

// Listeners

void ZuMox3HostDeviceServer::addDeviceListener(IZuHostDeviceListener* listener)
{
    // The duplicate check keeps a listener from being told twice of one event.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3HostDeviceServer::removeDeviceListener(IZuHostDeviceListener* listener)
{
    m_listeners.removeAll(listener);
}
