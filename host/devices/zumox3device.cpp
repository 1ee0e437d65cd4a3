/*
 * Mirrors one host node by registering this object for changes of the node and its watched
 * members. A host change enters through notifyChange(), is matched against those members in
 * updateFromHost(), updates a flag where there is one and leaves through changed() as a numbered
 * message. Watched members and the values built over them live in two lists that the destructor
 * empties, values first. The context has to outlast both, since registering and unregistering go
 * through it.
 */
#include "host/devices/zumox3device.h"

#include "host/hostapi/ihostbusarrangement.h"
#include "host/hostapi/ihostchannel.h"
#include "host/hostapi/ihostlink.h"
#include "host/hostapi/ihostspeakerarrangement.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/devices/izudevicelistener.h"
#include "host/access/zumox3hostvalue.h"

ZuMox3Device::ZuMox3Device(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode,
                           Tarvik::FUnknown* contextSource, ZuMox3Device* ownerDevice)
    : ZuFUnknownObject(QStringLiteral("ZuMox3Device"), owner)
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
    , m_ownerDevice(ownerDevice)
    , m_hostNode(hostNode)
    , m_kind(kind)
{
    // Without a node nothing is watched: the member pointers stay null, the flags false, and
    // name() falls back to its fixed text.
    if (!m_hostNode)
        return;
    // Held while mirrored: the host may drop a node (a slot's plug-in)
    // before the device goes, which then still unregisters from it.
    m_hostNode->addRef();
    followHostObject(m_context, m_hostNode, this, true);
    m_recordEnable = watch("recordEnable");
    if (m_recordEnable) {
        m_recordFlag = m_recordEnable->integerValue() > 0;
        makeValue(QStringLiteral("recordEnable"), m_recordEnable);
    }
    m_bypass = watch("bypass");
    makeValue(QStringLiteral("bypass"), m_bypass);
    m_name = watch("name");
    m_volume = watch("volume");
    makeValue(QStringLiteral("volume"), m_volume);
    m_monitor = watch("monitor");
    readBusArrangement();
}

ZuMox3Device::~ZuMox3Device()
{
    // The lists are copied and cleared before anything is released, so a lookup made during the
    // releases finds them empty. Values go before the members they were built over.
    const QList<ZuMox3HostValue*> values = m_values;
    m_values.clear();
    m_hostValues.clear();
    for (ZuMox3HostValue* value : values)
        value->ZuObject::release();
    const QList<Watched> watched = m_watched;
    m_watched.clear();
    for (const Watched& entry : watched) {
        // Members watched with follow off were never registered, so they are only released.
        if (entry.followed)
            followHostObject(m_context, entry.member, this, false);
        entry.member->release();
    }
    // The node was registered and referenced once in the constructor, so both are undone once
    // here, while the context is still held.
    if (m_hostNode) {
        followHostObject(m_context, m_hostNode, this, false);
        m_hostNode->release();
    }
    m_listeners.clear();
    releaseInterface(m_context);
}

Tarvik::FUnknown* ZuMox3Device::contextSource() const
{
    return m_context;
}

ZuMox3Device* ZuMox3Device::fromDevice(IZuDevice* device)
{
    return dynamic_cast<ZuMox3Device*>(device);
}

Tarvik::tresult ZuMox3Device::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (obj && iid == IZuDevice::iid) {
        // The reference counted here belongs to the caller. The cast matters because the IZuDevice
        // part of this object may lie at another address than the object itself.
        sdkAddRef();
        *obj = static_cast<IZuDevice*>(this);
        return Tarvik::kResultOk;
    }
    return ZuFUnknownObject::queryInterface(iid, obj);
}

Tarvik::IHostValue* ZuMox3Device::watch(const char* memberName, bool follow)
{
    return watch(m_hostNode, memberName, follow);
}

Tarvik::IHostValue* ZuMox3Device::watch(Tarvik::IHostValue* node, const char* memberName, bool follow)
{
    Tarvik::IHostValue* member = node ? node->findMember(memberName) : nullptr;
    if (!member)
        return nullptr;
    // The list holds one reference per member. If "volume" is watched twice, findMember() hands
    // out two references, the second is released here, and the destructor drops the one that
    // remains.
    for (Watched& entry : m_watched) {
        if (entry.member != member)
            continue;
        member->release();
        // A later call can turn following on but not off: false then true registers once, true
        // then false stays registered.
        if (follow && !entry.followed) {
            followHostObject(m_context, member, this, true);
            entry.followed = true;
        }
        return member;
    }
    m_watched.append({member, follow});
    if (follow)
        followHostObject(m_context, member, this, true);
    return member;
}

Tarvik::IHostValue* ZuMox3Device::childOfType(Tarvik::IHostValue* node, const char* typeName)
{
    const std::int32_t count = node ? node->countChildren() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        Tarvik::IHostValue* child = node->childAtIndex(i);
        const char* type = child ? child->typeName() : nullptr;
        if (type && qstrcmp(type, typeName) == 0)
            return child;
    }
    return nullptr;
}

QString ZuMox3Device::textOf(Tarvik::IHostValue* node, std::int32_t* number)
{
    if (!node)
        return QString();
    char16_t buffer[kTextCapacity] = {};
    std::int32_t integer = 0;
    if (node->getText(buffer, kTextCapacity, integer) != Tarvik::kResultOk)
        return QString();
    // Forces an end mark even if the host filled the whole buffer, so at most 127 of the 128 units
    // are text. On failure the caller's number is left untouched.
    buffer[kTextCapacity - 1] = u'\0';
    if (number)
        *number = integer;
    return QString::fromUtf16(buffer);
}

ZuMox3HostValue* ZuMox3Device::makeValue(const QString& name, Tarvik::IHostValue* member)
{
    if (!member)
        return nullptr;
    auto* value = new ZuMox3HostValue(this, name, member, m_context, true);
    m_values.append(value);
    return value;
}

ZuMox3HostValue* ZuMox3Device::ownValue(const QString& name) const
{
    for (ZuMox3HostValue* value : m_values) {
        if (value->name() == name)
            return value;
    }
    return nullptr;
}

bool ZuMox3Device::isMember(Tarvik::FUnknown* changedObject, Tarvik::IHostValue* member)
{
    // Needed because a changed object that is no host value queries to null, which would otherwise
    // equal a missing member and count as a match.
    if (!member)
        return false;
    // Both sides must be IHostValue pointers, since two interfaces of one object can have
    // different addresses.
    auto* changed = queryHost<Tarvik::IHostValue>(changedObject);
    const bool same = changed == member;
    releaseInterface(changed);
    return same;
}

std::int64_t ZuMox3Device::integerOf(Tarvik::IHostValue* member)
{
    return member ? member->integerValue() : 0;
}

void ZuMox3Device::readBusArrangement()
{
    auto* bus = queryHost<Tarvik::IHostBusArrangement>(m_hostNode);
    auto* arrangement = bus ? hostService<Tarvik::IHostSpeakerArrangement>(m_context) : nullptr;
    if (bus && arrangement && bus->fillArrangement(arrangement) == Tarvik::kResultOk) {
        std::uint64_t bits = 0;
        // Entries are merged with OR, so 0x1 and 0x2 give 0x3 and a repeated entry changes
        // nothing. One direction is stored; the other keeps its value.
        for (std::int32_t i = 0; i < arrangement->countEntries(); ++i)
            bits |= arrangement->entry(i);
        if (bus->isInput())
            m_inputArrangement = bits;
        else
            m_outputArrangement = bits;
    }
    releaseInterface(arrangement);
    releaseInterface(bus);
}

// Change messages

void ZuMox3Device::changed(std::int32_t message)
{
    ZuFUnknownObject::changed(message);
    // Listeners may add or remove themselves while being called. The copy keeps the loop valid,
    // the check skips one removed earlier in this round, and one added now first hears the next
    // message.
    const QList<IZuDeviceListener*> listeners = m_listeners;
    for (IZuDeviceListener* listener : listeners) {
        if (m_listeners.contains(listener))
            listener->deviceChanged(this, message);
    }
}

void ZuMox3Device::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    updateFromHost(changedObject, message);
}

void ZuMox3Device::updateFromHost(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    // The flag is set before the message goes out, so listeners that ask isRecordEnabled() read
    // the new state. If the query disagrees, neither flag nor message 101 follows.
    if (isMember(changedObject, m_recordEnable) && m_recordEnable->passQuery(kRecordQueryCode)) {
        setRecordFlag(m_recordEnable->integerValue() > 0);
        changed(kRecordChanged);
    } else if (isMember(changedObject, m_name)) {
        changed(kNameChanged);
    } else if (isMember(changedObject, m_bypass)) {
        setBypassFlag(m_bypass->integerValue() > 0);
        changed(kBypassChanged);
    } else if (isMember(changedObject, m_monitor)) {
        changed(kMonitorChanged);
    }
    // Checked apart from the chain above, so one call can report twice: an edit of the node itself
    // matches no member and gives just 102, provided it answers the channel interface.
    if (message == kHostEditMessage) {
        if (auto* channel = queryHost<Tarvik::IHostChannel>(changedObject)) {
            channel->release();
            changed(kNodeChanged);
        }
    }
}

// IZuDevice

IZuDevice* ZuMox3Device::parentDevice()
{
    return m_ownerDevice ? m_ownerDevice->device() : nullptr;
}

int ZuMox3Device::subDeviceCount(int)
{
    return 0;
}

bool ZuMox3Device::linkedInto(IZuDevice* other)
{
    Tarvik::IHostValue* otherNode = other ? other->hostNode() : nullptr;
    // The question goes to the other node here, whereas linksTo() puts it to this device's own
    // node.
    auto* link = queryHost<Tarvik::IHostLink>(otherNode);
    const bool linked = link && m_hostNode && link->isFedBy(m_hostNode);
    releaseInterface(link);
    return linked;
}

bool ZuMox3Device::linksTo(IZuDevice* other)
{
    Tarvik::IHostValue* otherNode = other ? other->hostNode() : nullptr;
    auto* link = queryHost<Tarvik::IHostLink>(m_hostNode);
    // The host answers with a result code, not a bool, hence the comparison.
    const bool links = link && otherNode && link->linksTo(otherNode) == Tarvik::kResultOk;
    releaseInterface(link);
    return links;
}

void ZuMox3Device::addDeviceListener(IZuDeviceListener* listener)
{
    // Refusing duplicates keeps it at one call per message for each listener.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3Device::removeDeviceListener(IZuDeviceListener* listener)
{
    m_listeners.removeAll(listener);
}

IZuHostValue* ZuMox3Device::hostValue(const QString& name)
{
    // A listed name still gives null when the node lacked that member, as no value was made for
    // it.
    if (name == QLatin1String("volume") || name == QLatin1String("bypass") || name == QLatin1String("recordEnable"))
        return ownValue(name);
    return nullptr;
}

IZuHostValue* ZuMox3Device::findHostValue(const QString& name)
{
    // Searches the values added by appendHostValue(), not those from makeValue(), so "volume" is
    // found here only if it was appended too.
    for (IZuHostValue* value : qAsConst(m_hostValues)) {
        if (value->name() == name)
            return value;
    }
    return nullptr;
}

QString ZuMox3Device::name()
{
    if (!m_hostNode)
        return QStringLiteral("no name");
    const char16_t* title = m_hostNode->displayTitle();
    // A node without a title gives an empty string, which callers can tell from the "no name" of a
    // missing node.
    return title ? QString::fromUtf16(title) : QString();
}
