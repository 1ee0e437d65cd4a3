/*
 * Longer fixed-layout record of a factory class, 440 bytes in all, whose first 116 bytes are laid
 * out exactly like PlugClassInfo. The defaults zero its texts, so a record nobody has filled reads
 * as empty strings, and the compile-time checks pin the offsets.
 */
#pragma once

#include "framework/sdkbase/tuid.h"

#include <cstddef>
#include <cstdint>

namespace Tarvik {

// One class of a module's factory, second revision: adds flags,
// sub-categories, vendor and versions.
struct PlugClassInfo2
{
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;
    static constexpr int kSubCategoriesSize = 128;
    static constexpr int kVendorSize = 64;
    // Sizes both version and sdkVersion, so a change moves the last field and alters the total
    // twice over.
    static constexpr int kVersionSize = 64;

    TUID classId = {};
    std::int32_t cardinality = 0;
    char category[kCategorySize] = {};
    char name[kNameSize] = {};
    std::uint32_t classFlags = 0;
    // Categories joined by '|', as "Fx|Instrument|Synth".
    char subCategories[kSubCategoriesSize] = {};
    char vendor[kVendorSize] = {};
    char version[kVersionSize] = {};
    char sdkVersion[kVersionSize] = {};
};

static_assert(sizeof(PlugClassInfo2) == 440, "PlugClassInfo2 size");
static_assert(offsetof(PlugClassInfo2, classId) == 0, "PlugClassInfo2 classId");
static_assert(offsetof(PlugClassInfo2, cardinality) == 16, "PlugClassInfo2 cardinality");
static_assert(offsetof(PlugClassInfo2, category) == 20, "PlugClassInfo2 category");
static_assert(offsetof(PlugClassInfo2, name) == 52, "PlugClassInfo2 name");
// 116 is also the size of PlugClassInfo: the added fields begin where the first revision ends.
static_assert(offsetof(PlugClassInfo2, classFlags) == 116, "PlugClassInfo2 classFlags");
static_assert(offsetof(PlugClassInfo2, subCategories) == 120, "PlugClassInfo2 subCategories");
static_assert(offsetof(PlugClassInfo2, vendor) == 248, "PlugClassInfo2 vendor");
static_assert(offsetof(PlugClassInfo2, version) == 312, "PlugClassInfo2 version");
// 376 + 64 = 440, so no padding follows the last text.
static_assert(offsetof(PlugClassInfo2, sdkVersion) == 376, "PlugClassInfo2 sdkVersion");

} // namespace Tarvik
