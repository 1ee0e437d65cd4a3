/*
 * Bundles the sizes, audio buses, parameter changes, events and transport state that are passed to
 * a processor in one call. It holds plain pointers and has no destructor, so it owns nothing:
 * whoever fills it must keep the targets alive until the call returns. The compile-time checks fix
 * the layout with 8-byte pointers.
 */
#pragma once

#include "plugins/host/plugaudiobuffers.h"
#include "plugins/host/plugprocesscontext.h"
#include "plugins/host/plugprocesssetup.h"

#include <cstddef>
#include <cstdint>

namespace Tarvik {
namespace Mox {

// Only pointers to these are stored, so declarations are enough and the interface headers stay
// out.
class IEventList;
class IParameterChanges;

// Everything a processor gets for one block.
struct PlugProcessData
{
    std::int32_t processMode = 0;
    std::int32_t symbolicSampleSize = kSampleSize32;
    std::int32_t frameCount = 0;
    std::int32_t inputBusCount = 0;
    std::int32_t outputBusCount = 0;
    // An array with inputBusCount elements, one per bus; outputs pairs with outputBusCount in the
    // same way. The five 32-bit fields above end at 20, so four padding bytes come first.
    PlugAudioBuffers* inputs = nullptr;
    PlugAudioBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    // Null until set, like the pointers above.
    PlugProcessContext* processContext = nullptr;
};

static_assert(sizeof(PlugProcessData) == 80, "PlugProcessData size");
static_assert(offsetof(PlugProcessData, processMode) == 0, "PlugProcessData processMode");
static_assert(offsetof(PlugProcessData, symbolicSampleSize) == 4, "PlugProcessData symbolicSampleSize");
static_assert(offsetof(PlugProcessData, frameCount) == 8, "PlugProcessData frameCount");
static_assert(offsetof(PlugProcessData, inputBusCount) == 12, "PlugProcessData inputBusCount");
static_assert(offsetof(PlugProcessData, outputBusCount) == 16, "PlugProcessData outputBusCount");
static_assert(offsetof(PlugProcessData, inputs) == 24, "PlugProcessData inputs");
static_assert(offsetof(PlugProcessData, outputs) == 32, "PlugProcessData outputs");
static_assert(offsetof(PlugProcessData, inputParameterChanges) == 40, "PlugProcessData inputParameterChanges");
static_assert(offsetof(PlugProcessData, outputParameterChanges) == 48, "PlugProcessData outputParameterChanges");
static_assert(offsetof(PlugProcessData, inputEvents) == 56, "PlugProcessData inputEvents");
static_assert(offsetof(PlugProcessData, outputEvents) == 64, "PlugProcessData outputEvents");
static_assert(offsetof(PlugProcessData, processContext) == 72, "PlugProcessData processContext");

} // namespace Mox
} // namespace Tarvik
