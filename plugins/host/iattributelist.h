#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {
namespace Mox {

// Typed attributes of a message between a plug-in's parts.
class IAttributeList : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IAttributeList;

    // 4 to 7
    virtual tresult setInt(AttrID id, std::int64_t value) = 0;
    virtual tresult getInt(AttrID id, std::int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    // 8: a zero-terminated text.
    virtual tresult setString(AttrID id, const char16_t* text) = 0;
    // 9: copies the text into the buffer, at most sizeInBytes.
    virtual tresult getString(AttrID id, char16_t* buffer, std::uint32_t sizeInBytes) = 0;
    // 10: copies size bytes.
    virtual tresult setBinary(AttrID id, const void* data, std::uint32_t size) = 0;
    // 11: the stored bytes, still owned by the list.
    virtual tresult getBinary(AttrID id, const void*& data, std::uint32_t& size) = 0;

protected:
    ~IAttributeList() = default;
};

} // namespace Mox
} // namespace Tarvik
