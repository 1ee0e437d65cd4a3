#pragma once

#include "framework/sdkbase/tuid.h"

#include <cstdint>

// What the test modules tell about themselves, shared with the tests.
namespace MoxClasses {

// Class ids: the plug-in (its component) and its edit controller.
constexpr Tarvik::TUID kGainComponent = Tarvik::makeIid(0xECD46928, 0x8CDFD121, 0x6C27BD24, 0xAA10C63C);
constexpr Tarvik::TUID kGainController = Tarvik::makeIid(0x009A15A9, 0x9B9EED42, 0x2795B96E, 0x228DDBBD);
constexpr Tarvik::TUID kInstrumentComponent = Tarvik::makeIid(0xC33E9AB1, 0xD0043204, 0x0CFA9193, 0x7C1977BD);
constexpr Tarvik::TUID kInstrumentController = Tarvik::makeIid(0x7DACA00D, 0x82C606A8, 0x37ED58BC, 0xEAFAB202);

constexpr const char* kVendor = "Orvanta Test Modules";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kGainName = "Mox Gain";
constexpr const char* kGainSubCategories = "Fx";
constexpr const char* kGainVersion = "2.1";
constexpr const char* kInstrumentName = "Mox Instrument";
constexpr const char* kInstrumentSubCategories = "Fx|Instrument|Synth";
constexpr const char* kInstrumentVersion = "";
constexpr const char* kPlainSubCategories = "Fx|instrument|Synth";
constexpr const char* kPlainVersion = "beta";

// The gain: its parameter, driven by MIDI controller 7 on bus 0 (any
// channel), and its value until a change arrives.
constexpr std::uint32_t kGainParameter = 4096;
constexpr std::int16_t kGainMidiController = 7;
constexpr double kDefaultGain = 0.5;

// The instrument's editor: its size, the size it asks for, and the one
// colour it paints (0xRRGGBB).
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 300;
constexpr int kEditorRequestWidth = 500;
constexpr int kEditorRequestHeight = 350;
constexpr std::uint32_t kEditorColor = 0x1F7A8C;

// Channel counts the changing variant tells, call after call.
constexpr std::int32_t kChangingChannels[] = {2, 16, 1, 64};
// Counts of the huge variant.
constexpr std::int32_t kHugeCount = 0x7FFFFFFF;
constexpr std::int32_t kNegativeCount = -2;

// A test hook the instrument exports (not part of the plug-in interface):
// its live editor asks its frame for width x height; answers the frame's
// result, or 1 without a view or frame.
constexpr const char* kRequestResizeHook = "MoxTestRequestResize";
using RequestResizeHook = std::int32_t (*)(std::int32_t width, std::int32_t height);

} // namespace MoxClasses
