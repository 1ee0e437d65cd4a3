#pragma once

#include "framework/sdkbase/ihostattributelist.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Tarvik {

// Writing one attribute through a variant that does not own its content;
// true when the list took it. A null list answers false.
bool attributeSetString8(IHostAttributeList* list, AttrID id, const char* text);
bool attributeSetString16(IHostAttributeList* list, AttrID id, const char16_t* text);
bool attributeSetInt32(IHostAttributeList* list, AttrID id, std::int32_t value);
bool attributeSetUInt32(IHostAttributeList* list, AttrID id, std::uint32_t value);
bool attributeSetInt64(IHostAttributeList* list, AttrID id, std::int64_t value);
bool attributeSetFloat(IHostAttributeList* list, AttrID id, double value);

// Reading one attribute. The integer readers answer whether the list
// answered, storing the integer (0 for another kind of value); on failure
// the out value is left alone.
bool attributeGetInt32(IHostAttributeList* list, AttrID id, std::int32_t& value);
bool attributeGetInt64(IHostAttributeList* list, AttrID id, std::int64_t& value);
bool attributeGetBool(IHostAttributeList* list, AttrID id, bool& value);
// The text readers answer a copy of the text, which stays valid after the
// list's variant is gone, or nothing when the list has no text of the kind.
std::optional<std::string> attributeGetString8(IHostAttributeList* list, AttrID id);
std::optional<std::u16string> attributeGetString16(IHostAttributeList* list, AttrID id);

} // namespace Tarvik
