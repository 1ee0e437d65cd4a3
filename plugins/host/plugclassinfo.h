/*
 * Fixed-layout record of one class, 116 bytes without padding; the compile-time checks stop the
 * build when a field moves, which would shift what the other side of the module boundary reads.
 */
#pragma once

#include "framework/sdkbase/tuid.h"

#include <cstddef>
#include <cstdint>

namespace Tarvik {

// One class of a module's factory.
struct PlugClassInfo
{
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;

    TUID classId = {};
    std::int32_t cardinality = 0;
    char category[kCategorySize] = {};
    char name[kNameSize] = {};
};

static_assert(sizeof(PlugClassInfo) == 116, "PlugClassInfo size");
static_assert(offsetof(PlugClassInfo, classId) == 0, "PlugClassInfo classId");
static_assert(offsetof(PlugClassInfo, cardinality) == 16, "PlugClassInfo cardinality");
static_assert(offsetof(PlugClassInfo, category) == 20, "PlugClassInfo category");
// 20 + 32 bytes of category put name at 52.
static_assert(offsetof(PlugClassInfo, name) == 52, "PlugClassInfo name");

} // namespace Tarvik
