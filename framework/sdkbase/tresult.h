#pragma once

#include <cstdint>

namespace Tarvik {

// Result of every SDK operation; the failure values are those of COM.
using tresult = std::int32_t;

constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);

// 8-bit identifier text of the SDK (class names, platform types).
using FIDString = const char*;
// 8-bit attribute id of attribute lists.
using AttrID = const char*;

} // namespace Tarvik
