#pragma once

#include "framework/sdkbase/idependent.h"

namespace Tarvik {
namespace Update {

// Records of the update handler's table. Each starts with the identity of
// the observed object, the key its containers sort and search by.

// One registration: dependent follows object.
struct Dependency
{
    FUnknown* object;
    IDependent* dependent;
};

// One queued change.
struct DeferedChange
{
    FUnknown* object;
    std::int32_t message;
};

// One delivery in progress: the dependents being told, in order. Entries
// unregistered meanwhile are set to null so that the delivery skips them.
struct UpdateData
{
    FUnknown* object;
    IDependent** dependents;
    std::int32_t count;
};

} // namespace Update
} // namespace Tarvik
