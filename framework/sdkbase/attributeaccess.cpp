/*
 * Reads and writes single attributes of a host attribute list, carrying each value in a
 * short-lived FVariant. The setters fill a variant and hand it over in setVariant; the getters let
 * getVariant fill one and then look at its kind. Integers travel as 64 bits, so the narrower
 * functions only widen or narrow around the 64-bit path.
 */
#include "framework/sdkbase/attributeaccess.h"

namespace Tarvik {

namespace {

bool setVariant(IHostAttributeList* list, AttrID id, FVariant& variant)
{
    const bool taken = list && list->set(id, variant) == kResultOk;
    // Emptied whether or not the list took it. The setters here leave the owner flag off, so this
    // drops the pointer without freeing the caller's text.
    variant.empty();
    return taken;
}

// Asks the list into variant; whether it answered.
bool getVariant(IHostAttributeList* list, AttrID id, FVariant& variant)
{
    return list && list->get(id, variant) == kResultOk;
}

bool getInteger(IHostAttributeList* list, AttrID id, std::int64_t& value)
{
    FVariant variant;
    if (!getVariant(list, id, variant))
        return false;
    value = (variant.type() & FVariant::kInteger) ? variant.intValue() : 0;
    return true;
}

} // namespace

bool attributeSetString8(IHostAttributeList* list, AttrID id, const char* text)
{
    FVariant variant;
    variant.setString8(text);
    return setVariant(list, id, variant);
}

bool attributeSetString16(IHostAttributeList* list, AttrID id, const char16_t* text)
{
    FVariant variant;
    variant.setString16(text);
    return setVariant(list, id, variant);
}

bool attributeSetInt32(IHostAttributeList* list, AttrID id, std::int32_t value)
{
    return attributeSetInt64(list, id, value);
}

bool attributeSetUInt32(IHostAttributeList* list, AttrID id, std::uint32_t value)
{
    // Widening keeps the unsigned value: 4294967295 is stored as that number, not as -1, although
    // attributeGetInt32 would read it back as -1.
    return attributeSetInt64(list, id, static_cast<std::int64_t>(value));
}

bool attributeSetInt64(IHostAttributeList* list, AttrID id, std::int64_t value)
{
    FVariant variant;
    variant.setInt(value);
    return setVariant(list, id, variant);
}

bool attributeSetFloat(IHostAttributeList* list, AttrID id, double value)
{
    FVariant variant;
    variant.setFloat(value);
    return setVariant(list, id, variant);
}

bool attributeGetInt32(IHostAttributeList* list, AttrID id, std::int32_t& value)
{
    std::int64_t wide = 0;
    if (!getInteger(list, id, wide))
        return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool attributeGetInt64(IHostAttributeList* list, AttrID id, std::int64_t& value)
{
    return getInteger(list, id, value);
}

bool attributeGetBool(IHostAttributeList* list, AttrID id, bool& value)
{
    std::int64_t wide = 0;
    if (!getInteger(list, id, wide))
        return false;
    // Compared at full width: 4294967296 gives true although its low 32 bits are 0.
    value = wide != 0;
    return true;
}

std::optional<std::string> attributeGetString8(IHostAttributeList* list, AttrID id)
{
    FVariant variant;
    // A value of another kind gives a null pointer here, and std::string must not be built from
    // null.
    if (!getVariant(list, id, variant) || !variant.string8())
        return std::nullopt;
    return std::string(variant.string8());
}

std::optional<std::u16string> attributeGetString16(IHostAttributeList* list, AttrID id)
{
    FVariant variant;
    if (!getVariant(list, id, variant) || !variant.string16())
        return std::nullopt;
    return std::u16string(variant.string16());
}

} // namespace Tarvik
