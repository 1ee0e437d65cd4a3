#pragma once

#include "plugins/host/iattributelist.h"
#include "plugins/host/zumoxunknown.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The typed attributes of a message made for a plug-in. Ids, texts and
// data come from the plug-in: a null one is refused. One thread at a time.
class ZuMox3HostAttributeList final : public ZuMoxUnknown<Tarvik::Mox::IAttributeList>
{
public:
    // Value types of a record.
    enum Type : std::int32_t { IntegerType = 0, FloatType = 1, StringType = 2, BinaryType = 3 };

    // One reference, the creator's.
    ZuMox3HostAttributeList();

    // IAttributeList. A set replaces the id's record; a get of a missing id
    // answers kResultFalse. Texts are stored without their terminator and
    // read back without one, cut to the buffer.
    Tarvik::tresult setInt(Tarvik::AttrID id, std::int64_t value) override;
    Tarvik::tresult getInt(Tarvik::AttrID id, std::int64_t& value) override;
    Tarvik::tresult setFloat(Tarvik::AttrID id, double value) override;
    Tarvik::tresult getFloat(Tarvik::AttrID id, double& value) override;
    Tarvik::tresult setString(Tarvik::AttrID id, const char16_t* text) override;
    Tarvik::tresult getString(Tarvik::AttrID id, char16_t* buffer, std::uint32_t sizeInBytes) override;
    Tarvik::tresult setBinary(Tarvik::AttrID id, const void* data, std::uint32_t size) override;
    Tarvik::tresult getBinary(Tarvik::AttrID id, const void*& data, std::uint32_t& size) override;

private:
    // The value field holds an integer, a double or the copy's address;
    // a get reads it as asked, whatever was stored.
    struct Attribute
    {
        std::uint64_t value = 0;
        Type type = IntegerType;
        // Units of a string, bytes of binary data, 0 otherwise.
        std::uint32_t size = 0;
        std::vector<unsigned char> copy;
    };

    ~ZuMox3HostAttributeList() = default;

    Tarvik::tresult store(Tarvik::AttrID id, Attribute attribute);
    const Attribute* find(Tarvik::AttrID id) const;

    std::map<std::string, Attribute> m_attributes;
};
