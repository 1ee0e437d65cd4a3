/*
 * Keeps typed values by name for the simulated host, filling them from variants and reading them
 * back into variants. The interface's set and get log the call and hand on to store and load,
 * which do the work. Texts are copied both ways, while each object slot holds one reference that
 * drop gives back. snapshot makes a copy free of object pointers, and fromSnapshot builds a new
 * tree of lists from it.
 */
#include "simhost/simattributelist.h"

#include <cstdlib>
#include <cstring>

namespace SimHost {

namespace {

// Clears the owner bit, so owned and borrowed values of one kind are stored alike.
constexpr std::uint16_t kKindMask = static_cast<std::uint16_t>(~Tarvik::FVariant::kOwner);

// A C-heap copy, as an owning variant frees it.
template <typename Char>
std::uint64_t heapCopy(const std::basic_string<Char>& text)
{
    // The extra character is the terminator: three char16_t characters take (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(Char);
    void* copy = std::malloc(bytes);
    if (copy)
        std::memcpy(copy, text.c_str(), bytes);
    return reinterpret_cast<std::uintptr_t>(copy);
}

} // namespace

SimAttributeList::SimAttributeList(SimLog* log, const QString& name)
    : SimObject(log, name)
{
    // With two base classes the interface's address can differ from the object's, hence the cast
    // before it is registered.
    answer(Tarvik::IHostAttributeList::iid, static_cast<Tarvik::IHostAttributeList*>(this));
}

SimAttributeList::~SimAttributeList()
{
    for (Value& value : m_values)
        drop(value);
}

void SimAttributeList::drop(Value& value)
{
    if (value.object)
        value.object->release();
    // Resetting the slot clears the pointer, so a second drop cannot release the object again.
    value = Value();
}

Tarvik::tresult SimAttributeList::set(Tarvik::AttrID id, const Tarvik::FVariant& value)
{
    logCall(QStringLiteral("IHostAttributeList"), QStringLiteral("set"), QString::fromUtf8(id ? id : ""));
    return store(id, value);
}

Tarvik::tresult SimAttributeList::get(Tarvik::AttrID id, Tarvik::FVariant& value)
{
    logCall(QStringLiteral("IHostAttributeList"), QStringLiteral("get"), QString::fromUtf8(id ? id : ""));
    return load(id, value);
}

// The new value is built completely before the map is touched, so a rejected id, kind or null
// object leaves the old entry as it was.
Tarvik::tresult SimAttributeList::store(Tarvik::AttrID id, const Tarvik::FVariant& value)
{
    if (!id || !*id)
        return Tarvik::kInvalidArgument;
    Value stored;
    stored.type = value.type() & kKindMask;
    switch (stored.type) {
    case Tarvik::FVariant::kInteger:
        stored.integer = value.intValue();
        break;
    case Tarvik::FVariant::kFloat:
        stored.number = value.floatValue();
        break;
    case Tarvik::FVariant::kString8:
        // A std::string cannot be built from a null pointer, so a null text is stored as an empty
        // one.
        stored.text8 = value.string8() ? value.string8() : "";
        break;
    case Tarvik::FVariant::kString16:
        stored.text16 = value.string16() ? value.string16() : u"";
        break;
    case Tarvik::FVariant::kObject:
        stored.object = value.object();
        if (!stored.object)
            return Tarvik::kInvalidArgument;
        // Taken before the old slot is dropped: storing the same object again must not release its
        // last reference.
        stored.object->addRef();
        break;
    default:
        return Tarvik::kInvalidArgument;
    }
    // A new name creates an empty Value here, for which drop has nothing to release.
    Value& slot = m_values[QString::fromUtf8(id)];
    drop(slot);
    slot = stored;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimAttributeList::load(Tarvik::AttrID id, Tarvik::FVariant& value) const
{
    const auto found = m_values.constFind(QString::fromUtf8(id ? id : ""));
    if (found == m_values.constEnd()) {
        value.empty();
        return Tarvik::kResultFalse;
    }
    const Value& stored = found.value();
    switch (stored.type) {
    case Tarvik::FVariant::kInteger:
        value.setInt(stored.integer);
        break;
    case Tarvik::FVariant::kFloat:
        value.setFloat(stored.number);
        break;
    case Tarvik::FVariant::kString8:
        value.setOwned(Tarvik::FVariant::kString8, heapCopy(stored.text8));
        break;
    case Tarvik::FVariant::kString16:
        value.setOwned(Tarvik::FVariant::kString16, heapCopy(stored.text16));
        break;
    default:
        // store admits five kinds, so only an object is left here. The added reference belongs to
        // the caller's variant, and the slot keeps its own.
        stored.object->addRef();
        value.setOwned(Tarvik::FVariant::kObject, reinterpret_cast<std::uintptr_t>(stored.object));
        break;
    }
    return Tarvik::kResultOk;
}

SimAttributeList::Snapshot SimAttributeList::snapshot() const
{
    Snapshot kept;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (!it.value().object) {
            kept.values.insert(it.key(), it.value());
            continue;
        }
        // The cast tells this class's lists from other objects; lists are copied recursively and
        // the rest is left out.
        if (auto* own = dynamic_cast<SimAttributeList*>(it.value().object))
            kept.lists.insert(it.key(), std::make_shared<const Snapshot>(own->snapshot()));
    }
    return kept;
}

SimAttributeList* SimAttributeList::fromSnapshot(SimLog* log, const Snapshot& snapshot)
{
    auto* list = new SimAttributeList(log);
    // The snapshot's values hold no object pointers, so copying them needs no references.
    list->m_values = snapshot.values;
    for (auto it = snapshot.lists.constBegin(); it != snapshot.lists.constEnd(); ++it) {
        SimAttributeList* nested = fromSnapshot(log, *it.value());
        Value& slot = list->m_values[it.key()];
        slot.type = Tarvik::FVariant::kObject;
        // The slot takes over the nested list's first reference, so there is no addRef; drop
        // releases it later.
        slot.object = static_cast<Tarvik::IHostAttributeList*>(nested);
    }
    return list;
}

} // namespace SimHost
