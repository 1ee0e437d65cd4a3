/*
 * Stores values under string ids for a plug-in's message. Each setter builds a complete record,
 * and store replaces the one under that id; each getter goes through find. Numbers live as raw
 * bits in the 8-byte value field, texts and binary data in the record's own copy. The stored type
 * is not compared on reading, so the caller must ask for the kind it set.
 */
#include "plugins/host/zumox3hostattributelist.h"

#include <algorithm>
#include <cstring>

ZuMox3HostAttributeList::ZuMox3HostAttributeList() = default;

Tarvik::tresult ZuMox3HostAttributeList::store(Tarvik::AttrID id, Attribute attribute)
{
    // The map's key is a std::string, which must not be built from null.
    if (!id)
        return Tarvik::kResultFalse;
    if (!attribute.copy.empty()) {
        const void* address = attribute.copy.data();
        // The address stays right after the move below: moving a vector hands over its buffer
        // instead of copying the bytes.
        std::memcpy(&attribute.value, &address, sizeof address);
    }
    // The old record and its copy go first.
    m_attributes.erase(id);
    // emplace keeps an entry that already exists, so without the erase a second set would have no
    // effect.
    m_attributes.emplace(id, std::move(attribute));
    return Tarvik::kResultOk;
}

const ZuMox3HostAttributeList::Attribute* ZuMox3HostAttributeList::find(Tarvik::AttrID id) const
{
    if (!id)
        return nullptr;
    const auto it = m_attributes.find(id);
    // The pointer into the map holds until this id is set again; other ids don't disturb it.
    return it == m_attributes.end() ? nullptr : &it->second;
}

Tarvik::tresult ZuMox3HostAttributeList::setInt(Tarvik::AttrID id, std::int64_t value)
{
    Attribute attribute;
    std::memcpy(&attribute.value, &value, sizeof value);
    attribute.type = IntegerType;
    return store(id, std::move(attribute));
}

Tarvik::tresult ZuMox3HostAttributeList::getInt(Tarvik::AttrID id, std::int64_t& value)
{
    const Attribute* attribute = find(id);
    if (!attribute)
        return Tarvik::kResultFalse;
    // Copies the bits without conversion: after setFloat of 1.0 this gives 0x3FF0000000000000, not
    // 1.
    std::memcpy(&value, &attribute->value, sizeof value);
    return Tarvik::kResultOk;
}

Tarvik::tresult ZuMox3HostAttributeList::setFloat(Tarvik::AttrID id, double value)
{
    Attribute attribute;
    std::memcpy(&attribute.value, &value, sizeof value);
    attribute.type = FloatType;
    return store(id, std::move(attribute));
}

Tarvik::tresult ZuMox3HostAttributeList::getFloat(Tarvik::AttrID id, double& value)
{
    const Attribute* attribute = find(id);
    if (!attribute)
        return Tarvik::kResultFalse;
    std::memcpy(&value, &attribute->value, sizeof value);
    return Tarvik::kResultOk;
}

Tarvik::tresult ZuMox3HostAttributeList::setString(Tarvik::AttrID id, const char16_t* text)
{
    if (!text)
        return Tarvik::kResultFalse;
    std::uint32_t length = 0;
    while (text[length])
        ++length;
    Attribute attribute;
    attribute.type = StringType;
    attribute.size = length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The size counts units while the copy counts bytes: "Hi" gives size 2 and 4 bytes.
    attribute.copy.assign(bytes, bytes + length * sizeof(char16_t));
    return store(id, std::move(attribute));
}

Tarvik::tresult ZuMox3HostAttributeList::getString(Tarvik::AttrID id, char16_t* buffer, std::uint32_t sizeInBytes)
{
    const Attribute* attribute = find(id);
    if (!attribute || !buffer)
        return Tarvik::kResultFalse;
    std::uint32_t bytes = std::min<std::uint32_t>(sizeInBytes, attribute->size * sizeof(char16_t));
    // A binary record's size is already in bytes, so the product above would be twice its copy;
    // this limit stops the read at the end of the data.
    bytes = std::min<std::uint32_t>(bytes, static_cast<std::uint32_t>(attribute->copy.size()));
    // Keeps whole units only. Five stored units are 10 bytes; a 7-byte buffer lowers that to 7,
    // and this step to 6, three units. No terminator is written.
    bytes -= bytes % sizeof(char16_t);
    if (bytes > 0)
        std::memcpy(buffer, attribute->copy.data(), bytes);
    return Tarvik::kResultOk;
}

Tarvik::tresult ZuMox3HostAttributeList::setBinary(Tarvik::AttrID id, const void* data, std::uint32_t size)
{
    if (!data)
        return Tarvik::kResultFalse;
    Attribute attribute;
    attribute.type = BinaryType;
    attribute.size = size;
    const auto* bytes = static_cast<const unsigned char*>(data);
    attribute.copy.assign(bytes, bytes + size);
    return store(id, std::move(attribute));
}

Tarvik::tresult ZuMox3HostAttributeList::getBinary(Tarvik::AttrID id, const void*& data, std::uint32_t& size)
{
    const Attribute* attribute = find(id);
    if (!attribute) {
        size = 0;
        return Tarvik::kResultFalse;
    }
    // The caller gets a pointer into the record, not a copy: it is good until the id is set again
    // or the list is gone. A number or an empty block answers null with size 0 and still
    // kResultOk.
    data = attribute->copy.empty() ? nullptr : attribute->copy.data();
    size = attribute->size;
    return Tarvik::kResultOk;
}
