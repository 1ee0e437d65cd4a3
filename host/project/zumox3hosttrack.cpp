/*
 * Mirrors one host track: it keeps an id and an owner name in the track's attributes, follows the
 * mixer channel's name and volume, and passes changes on to listeners. bindValues registers this
 * object with the host's update handler for the channel and the parameters it finds; notifyChange
 * then tells listeners of a new name or, when the channel goes, undoes the bindings. The values,
 * parameter references and registered channel are shared state, cleared by unbindValues and
 * unregisterChannel. Several media, instrument and child track methods are empty defaults that
 * derived kinds replace.
 */
#include "host/project/zumox3hosttrack.h"

#include "framework/sdkbase/ihostattributelist.h"
#include "framework/sdkbase/iupdatehandler.h"
#include "framework/zumox3ihostfactory.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostchannel.h"
#include "host/hostapi/ihostchoicelist.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihosttrack.h"
#include "host/hostapi/ihosttrackswitch.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhosttracklistener.h"
#include "host/project/zumox3hostproject.h"
#include "host/access/zumox3hostvalue.h"

#include <iterator>
#include <vector>

const QString ZuMox3HostTrack::kTrackSection = QStringLiteral("ZuMox3HostTrack");

namespace {

const QString kUniqueIdKey = QStringLiteral("UniqueId");
const QString kOwnerNameKey = QStringLiteral("ownername");
const QString kNameValue = QStringLiteral("name");
const char kInsertKeyPattern[] = "inserts:slot%1:effectType";
const char* const kLockKeys[] = {"lock", "permanentLock"};

// Whether two host objects are the same object behind the interface.
template <typename Interface>
bool sameHostInterface(Tarvik::FUnknown* a, Tarvik::FUnknown* b)
{
    // One object can be reached through different base pointers, so both sides are asked for the
    // same interface and the answers compared. Requiring first to be set keeps two objects that
    // both lack the interface, null and null, from counting as the same.
    auto* first = queryHost<Interface>(a);
    auto* second = queryHost<Interface>(b);
    const bool same = first && first == second;
    releaseInterface(first);
    releaseInterface(second);
    return same;
}

} // namespace

ZuMox3HostTrack::ZuMox3HostTrack(const QString& name, Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                                 std::int32_t trackNumber)
    : ZuMox3HostProjectDependentNode(name, owner, hostTrack)
    , m_hostTrack(hostTrack)
    , m_owner(owner)
    , m_trackNumber(trackNumber)
{
    setObjectName(name);
    // This reference is separate from the main interface the base class holds, and the destructor
    // gives it back.
    if (m_hostTrack)
        m_hostTrack->addRef();
    m_color.setHostObject(m_hostTrack);
    if (m_owner)
        setProjectSessionValue(static_cast<std::int64_t>(m_owner->projectSession()));
    string16Attribute(kTrackSection, kOwnerNameKey, m_ownerName);
}

ZuMox3HostTrack::~ZuMox3HostTrack()
{
    // Going away is no change of values to tell.
    m_listeners.clear();
    // Virtual calls in a destructor reach this class's versions, so a derived class that replaces
    // these has to undo its own bindings in its own destructor.
    unbindValues();
    unregisterChannel();
    releaseInterface(m_hostTrack);
}

Tarvik::IHostServices* ZuMox3HostTrack::hostServices()
{
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    return factory ? factory->hostContext() : nullptr;
}

Tarvik::tresult ZuMox3HostTrack::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (obj && iid == IZuMox3HostTrack::iid) {
        // The reference is added for the caller. The cast picks the IZuMox3HostTrack part of the
        // object, since a void pointer cannot be adjusted later.
        sdkAddRef();
        *obj = static_cast<IZuMox3HostTrack*>(this);
        return Tarvik::kResultOk;
    }
    return ZuMox3HostProjectDependentNode::queryInterface(iid, obj);
}

// Attributes

void ZuMox3HostTrack::setStringAttribute(const QString& section, const QString& key, const QString& value)
{
    // The class name is needed in these forwarders: each one overrides the method of IZuHostTrack,
    // and an unqualified call would call itself without end.
    ZuMox3HostProjectNode::setStringAttribute(section, key, value);
}

void ZuMox3HostTrack::setInt64Attribute(const QString& section, const QString& key, std::int64_t value)
{
    ZuMox3HostProjectNode::setInt64Attribute(section, key, value);
}

QString ZuMox3HostTrack::stringAttribute(const QString& section, const QString& key)
{
    return ZuMox3HostProjectNode::stringAttribute(section, key);
}

bool ZuMox3HostTrack::int32Attribute(const QString& section, const QString& key, std::int32_t& out)
{
    return ZuMox3HostProjectNode::int32Attribute(section, key, out);
}

bool ZuMox3HostTrack::int64Attribute(const QString& section, const QString& key, std::int64_t& out)
{
    return ZuMox3HostProjectNode::int64Attribute(section, key, out);
}

// Identity

void ZuMox3HostTrack::ensureUniqueId()
{
    // An id already set is kept; otherwise a missing section means a fresh id, and an existing one
    // supplies the stored id. For example, a stored 42 is taken over, but if another track of the
    // project also answers 42, the check below replaces it and the final write puts the new id
    // over the 42.
    if (ZuMox3HostProjectNode::uniqueId() == 0) {
        bool exists = false;
        Tarvik::IHostAttributeList* list = sectionList(mainInterface(), kTrackSection.toUtf8(), &exists);
        std::int64_t stored = 0;
        if (!exists)
            setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
        else if (int64Attribute(kTrackSection, kUniqueIdKey, stored))
            setUniqueId(stored);
        releaseInterface(list);
    }
    if (!isUniqueIdUnique(this))
        setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
    writeUniqueId();
}

void ZuMox3HostTrack::writeUniqueId()
{
    if (ZuMox3HostProjectNode::uniqueId() != 0 && mainInterface())
        ZuMox3HostProjectNode::setInt64Attribute(kTrackSection, kUniqueIdKey, ZuMox3HostProjectNode::uniqueId());
}

void ZuMox3HostTrack::writeOwnerName()
{
    if (!m_ownerName.isEmpty())
        setString16Attribute(kTrackSection, kOwnerNameKey, m_ownerName);
}

void ZuMox3HostTrack::setOwnerName(const QString& name)
{
    m_ownerName = name;
    writeOwnerName();
}

QString ZuMox3HostTrack::name()
{
    const char16_t* text = mainInterface() ? mainInterface()->name() : nullptr;
    return text ? QString::fromUtf16(text) : QString();
}

// Channel and values

Tarvik::FUnknown* ZuMox3HostTrack::hostChannel()
{
    auto* track = queryHost<Tarvik::IHostTrack>(m_hostTrack);
    Tarvik::FUnknown* channel = track ? track->channel() : nullptr;
    releaseInterface(track);
    return channel;
}

void ZuMox3HostTrack::registerChannel()
{
    if (m_channel)
        return;
    Tarvik::FUnknown* channel = hostChannel();
    if (!channel)
        return;
    if (auto* handler = hostService<Tarvik::IUpdateHandler>(hostServices())) {
        // Set only when there is a handler to register with, so a non-null m_channel means there
        // is a registration to undo, and without a handler a later call tries again. No reference
        // is added, so the pointer has to be cleared when the host reports the channel gone.
        m_channel = channel;
        handler->registerDependent(m_channel, dependent());
        handler->release();
    }
}

void ZuMox3HostTrack::unregisterChannel()
{
    if (!m_channel)
        return;
    if (auto* handler = hostService<Tarvik::IUpdateHandler>(hostServices())) {
        handler->unregisterDependent(m_channel, dependent());
        handler->release();
    }
    m_channel = nullptr;
}

void ZuMox3HostTrack::bindValues()
{
    m_color.refresh();
    if (!hostChannel())
        return;
    registerChannel();
    bindValue(kNameValue, "name");
    bindValue(QStringLiteral("volume"), "volume");
}

void ZuMox3HostTrack::rebindValues()
{
    // bindValue only appends, and only names not yet held, so a changed count means a new value.
    // With just the name bound the count is 1; when volume turns up it becomes 2 and listeners are
    // told, while another call leaves it at 2 and stays silent.
    const int bound = m_values.size();
    bindValues();
    if (m_values.size() != bound)
        tellListeners([](IZuHostTrackListener* listener) { listener->valuesChanged(); });
}

void ZuMox3HostTrack::bindValue(const QString& valueName, const char* parameterName, bool anyway)
{
    if (hostValue(valueName))
        return;
    auto* channel = queryHost<Tarvik::IHostChannel>(hostChannel());
    Tarvik::FUnknown* parameter = channel ? channel->findParameter(parameterName) : nullptr;
    releaseInterface(channel);
    auto* handler = hostService<Tarvik::IUpdateHandler>(hostServices());
    if (parameter && handler) {
        handler->registerDependent(parameter, dependent());
        m_hostNodes.append(parameter);
        // The reference from findParameter now belongs to m_hostNodes, and unbindValues releases
        // it; clearing the local keeps the release below from dropping it as well.
        parameter = nullptr;
        m_values.append(new ZuMox3HostValue(this, valueName, m_hostNodes.last(), hostServices(), true));
    } else if (anyway) {
        // No node is recorded here, so m_values can be longer than m_hostNodes and their positions
        // need not match.
        m_values.append(new ZuMox3HostValue(this, valueName, nullptr, hostServices(), true));
    }
    releaseInterface(parameter);
    releaseInterface(handler);
}

ZuMox3HostValue* ZuMox3HostTrack::hostValue(const QString& name) const
{
    for (ZuMox3HostValue* value : m_values) {
        if (value->name() == name)
            return value;
    }
    return nullptr;
}

IZuHostValue* ZuMox3HostTrack::findValue(const QString& name)
{
    return hostValue(name);
}

void ZuMox3HostTrack::unbindValues()
{
    auto* handler = m_hostNodes.isEmpty() ? nullptr : hostService<Tarvik::IUpdateHandler>(hostServices());
    for (Tarvik::FUnknown* node : qAsConst(m_hostNodes)) {
        if (handler)
            handler->unregisterDependent(node, dependent());
        node->release();
    }
    m_hostNodes.clear();
    releaseInterface(handler);
    // The member list is emptied first and the values kept in a copy, so a listener that calls
    // findValue during valuesChanged already gets null, while pointers it took earlier last until
    // the loop below.
    const QList<ZuMox3HostValue*> values = m_values;
    m_values.clear();
    // Told while the values still live, so a listener can let go of them.
    if (!values.isEmpty())
        tellListeners([](IZuHostTrackListener* listener) { listener->valuesChanged(); });
    for (ZuMox3HostValue* value : values)
        value->ZuObject::release();
}

void ZuMox3HostTrack::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    auto* changed = queryHost<Tarvik::IHostValue>(changedObject);
    ZuMox3HostValue* name = hostValue(kNameValue);
    // The result is kept in a bool so that the queried interface can be released before any
    // listener runs.
    const bool nameChanged = changed && name && changed == name->hostNode();
    releaseInterface(changed);
    if (nameChanged)
        tellListeners([](IZuHostTrackListener* listener) { listener->nameChanged(); });
    // Messages 2 and 3 count only when they concern the registered channel; the same number sent
    // for a parameter is ignored here. After both steps below m_channel is null, so a second
    // notice, say 3 and then 2, no longer matches.
    if ((message == kChannelGoneMessage || message == kChannelGoingMessage) && m_channel &&
        sameHostInterface<Tarvik::IHostChannel>(changedObject, m_channel)) {
        unbindValues();
        unregisterChannel();
    }
}

void ZuMox3HostTrack::setInsertEffect(const QString& effectName, std::int32_t slot)
{
    auto* channel = queryHost<Tarvik::IHostChannel>(hostChannel());
    if (!channel)
        return;
    // Slot 3 gives the key inserts:slot3:effectType; the number goes in as passed, without a
    // shift.
    const QByteArray key = QString::fromLatin1(kInsertKeyPattern).arg(slot).toUtf8();
    Tarvik::FUnknown* parameter = channel->findParameter(key.constData());
    channel->release();
    chooseByText(parameter, effectName);
    releaseInterface(parameter);
}

void ZuMox3HostTrack::chooseByText(Tarvik::FUnknown* parameter, const QString& text)
{
    auto* choices = queryHost<Tarvik::IHostChoiceList>(parameter);
    auto* value = queryHost<Tarvik::IHostValue>(parameter);
    if (choices && value) {
        // The count is read anew: a choice may change the list.
        for (std::int32_t i = 0; i < choices->countChoices(); ++i) {
            const char16_t* choice = choices->choiceText(i);
            if (choice && QString::fromUtf16(choice) == text)
                value->setValue(choices->choiceValue(i), true, 0);
        }
    }
    releaseInterface(choices);
    releaseInterface(value);
}

bool ZuMox3HostTrack::parameterText(Tarvik::FUnknown* parameter, QString& text)
{
    auto* value = queryHost<Tarvik::IHostValue>(parameter);
    if (!value)
        return false;
    // Zero-filled, and the last unit is set to zero again after the read, so fromUtf16 finds an
    // end inside the buffer even when the host fills it all; at most 255 units of text come
    // through.
    std::vector<char16_t> buffer(kTextCapacity, u'\0');
    std::int32_t number = 0;
    const bool read = value->getText(buffer.data(), kTextCapacity, number) == Tarvik::kResultOk;
    value->release();
    if (!read)
        return false;
    buffer.back() = u'\0';
    text = QString::fromUtf16(buffer.data());
    return true;
}

void ZuMox3HostTrack::tellPluginLoaded(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellListeners([=](IZuHostTrackListener* listener) { listener->pluginLoaded(plugin, slot); });
}

void ZuMox3HostTrack::tellPluginRemoved(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellListeners([=](IZuHostTrackListener* listener) { listener->pluginRemoved(plugin, slot); });
}

void ZuMox3HostTrack::setHostLock(std::int32_t which, bool on)
{
    // The number indexes kLockKeys, so 0 and 1 pass, while -1 and 2 are refused before the array
    // is read.
    if (which < 0 || which >= static_cast<std::int32_t>(std::size(kLockKeys)))
        return;
    if (auto* switches = queryHost<Tarvik::IHostTrackSwitch>(m_hostTrack)) {
        switches->setSwitch(kLockKeys[which], on);
        switches->release();
    }
}

Tarvik::FUnknown* ZuMox3HostTrack::trackContextOf(Tarvik::FUnknown* hostContainer, Tarvik::FUnknown* object)
{
    auto* container = queryHost<Tarvik::IHostEventObject>(hostContainer);
    Tarvik::FUnknown* context = container && object ? container->containerOf(object) : nullptr;
    releaseInterface(container);
    return context;
}

// Listeners

void ZuMox3HostTrack::addTrackListener(IZuHostTrackListener* listener)
{
    // A listener is held once, so one removeOne is enough to drop it. Only the pointer is kept: a
    // listener has to be removed before it is destroyed.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3HostTrack::removeTrackListener(IZuHostTrackListener* listener)
{
    m_listeners.removeOne(listener);
}

void ZuMox3HostTrack::colorChanged()
{
    tellListeners([](IZuHostTrackListener* listener) { listener->colorChanged(); });
}

// Media

QList<IZuHostMedia*> ZuMox3HostTrack::mediaChildren(const char* className) const
{
    QList<IZuHostMedia*> list;
    for (ZuNode* child : children()) {
        // Children are picked by comparing their ZuObject name with the class name; the cast below
        // then drops those without the media interface.
        if (child->ZuObject::name() != QLatin1String(className))
            continue;
        if (auto* media = dynamic_cast<IZuHostMedia*>(child))
            list.append(media);
    }
    return list;
}

void ZuMox3HostTrack::removeMedia(IZuHostMedia* media)
{
    if (!media)
        return;
    const std::int64_t id = media->mediaId();
    // The node is found by id, not by pointer, so the media's id must equal the unique id of its
    // node.
    for (ZuNode* child : children()) {
        auto* node = qobject_cast<ZuMox3HostProjectNode*>(child);
        if (!node || node->uniqueId() != id)
            continue;
        // Told before the child is removed, while the media can still be used.
        tellListeners([media](IZuHostTrackListener* listener) { listener->mediaRemoved(media); });
        removeChild(node);
        return;
    }
}

void ZuMox3HostTrack::addAudioClip(IZuHostMedia*, IZuHostProjectEdit*, std::int64_t) {}

QList<IZuHostMedia*> ZuMox3HostTrack::media()
{
    return {};
}

IZuHostMedia* ZuMox3HostTrack::findMedia(std::int64_t mediaId)
{
    for (IZuHostMedia* item : media()) {
        if (item->mediaId() == mediaId)
            return item;
    }
    return nullptr;
}

QList<IZuHostMedia*> ZuMox3HostTrack::allMedia()
{
    QList<IZuHostMedia*> list;
    for (IZuHostTrack* child : childTracks(IZuHostProject::kAllTracks))
        list += child->allMedia();
    list += media();
    return list;
}

void ZuMox3HostTrack::syncMedia() {}

// Instruments and plug-ins: the kinds that have them replace these.

void ZuMox3HostTrack::setInstrument(const QString&) {}

QString ZuMox3HostTrack::instrumentName()
{
    return QString();
}

void ZuMox3HostTrack::setLock(std::int32_t, bool) {}

void ZuMox3HostTrack::pluginInsertLoaded(IZuHostPlugin*, std::int32_t) {}

void ZuMox3HostTrack::pluginInsertRemoved(IZuHostPlugin*, std::int32_t) {}

void ZuMox3HostTrack::updateFromHost()
{
    rebindValues();
}

// The track tree

QList<ZuMox3HostTrack*> ZuMox3HostTrack::trackChildren(std::int32_t kindMask) const
{
    QList<ZuMox3HostTrack*> list;
    for (ZuNode* child : children()) {
        auto* track = qobject_cast<ZuMox3HostTrack*>(child);
        if (track && (track->kind() & kindMask) != 0)
            list.append(track);
    }
    return list;
}

bool ZuMox3HostTrack::removeTrack(IZuHostTrack*)
{
    return false;
}

QList<IZuHostTrack*> ZuMox3HostTrack::childTracks(std::int32_t)
{
    return {};
}

QList<IZuHostTrack*> ZuMox3HostTrack::descendantTracks(std::int32_t)
{
    return {};
}

QList<ZuMox3HostTrack*> ZuMox3HostTrack::childTrackMirrors(std::int32_t)
{
    return {};
}

QList<ZuMox3HostTrack*> ZuMox3HostTrack::descendantTrackMirrors(std::int32_t kindMask)
{
    QList<ZuMox3HostTrack*> list;
    // The walk takes child tracks of every kind, so matching tracks below a folder that does not
    // match are still found; the mask is applied only by trackChildren. With children A and B, and
    // A1 under A, all matching, the result is A1, A, B.
    for (ZuMox3HostTrack* child : childTrackMirrors(IZuHostProject::kAllTracks))
        list += child->descendantTrackMirrors(kindMask);
    list += trackChildren(kindMask);
    return list;
}

void ZuMox3HostTrack::detachChildTrack(ZuNode*) {}

void ZuMox3HostTrack::attachChildTrack(ZuNode*) {}

IZuHostProject* ZuMox3HostTrack::project()
{
    // Looked up among the ancestors and not taken from m_owner, so the answer is null while no
    // project node is above this one, and the id checks below then answer true.
    return qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
}

bool ZuMox3HostTrack::isUniqueIdFree(std::int64_t id)
{
    IZuHostProject* owner = project();
    if (!owner)
        return true;
    // No track is left out, so an id counts as taken even when this track itself holds it;
    // isUniqueIdUnique makes that exception.
    for (IZuHostTrack* track : owner->allTracks(IZuHostProject::kAllTracks)) {
        if (track->uniqueId() == id)
            return false;
    }
    return true;
}

bool ZuMox3HostTrack::isUniqueIdUnique(IZuHostTrack* track)
{
    IZuHostProject* owner = project();
    if (!owner || !track)
        return true;
    const std::int64_t id = track->uniqueId();
    for (IZuHostTrack* other : owner->allTracks(IZuHostProject::kAllTracks)) {
        // The given track is skipped by pointer; otherwise it would clash with its own id.
        if (other != track && other->uniqueId() == id)
            return false;
    }
    return true;
}

bool ZuMox3HostTrack::isMediaIdFree(std::int64_t id)
{
    IZuHostProject* owner = project();
    if (!owner)
        return true;
    for (IZuHostTrack* track : owner->allTracks(IZuHostProject::kAllTracks)) {
        // By default findMedia searches just the track's own media() and not that of its child
        // tracks, so the check depends on allTracks listing those too.
        if (track->findMedia(id))
            return false;
    }
    return true;
}
