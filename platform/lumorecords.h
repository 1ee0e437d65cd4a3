#pragma once

#include <cstddef>
#include <cstdint>

// Records passed between the program and a low-latency (Lumo) driver. The
// drivers are binary objects, so the layouts are fixed: little-endian,
// packed to 4 bytes, sizes and offsets checked below.

// Result codes of the driver list and the call layer.
constexpr std::int32_t kLumoOk = 0;
constexpr std::int32_t kLumoNoDriver = -1000;
constexpr std::int32_t kLumoInvalidArgument = -5001;
constexpr std::int32_t kLumoAlreadyOpen = -5002;
constexpr std::int32_t kLumoDriverNotFound = -5003;

// Text fields.
constexpr int kLumoNameSize = 32;
constexpr int kLumoErrorTextSize = 124;

// Sample types a driver reports per channel (big-endian first, then the
// little-endian counterparts at +16).
enum LumoSampleType : std::int32_t {
    kLumoInt16BE = 0,
    kLumoInt24BE = 1,
    kLumoInt32BE = 2,
    kLumoFloat32BE = 3,
    kLumoInt32In16BE = 8,
    kLumoInt32In18BE = 9,
    kLumoInt32In20BE = 10,
    kLumoInt32In24BE = 11,
    kLumoInt16LE = 16,
    kLumoInt24LE = 17,
    kLumoInt32LE = 18,
    kLumoFloat32LE = 19,
    kLumoInt32In16LE = 24,
    kLumoInt32In18LE = 25,
    kLumoInt32In20LE = 26,
    kLumoInt32In24LE = 27,
};

// Message selectors a driver sends through the message callback.
constexpr std::int32_t kLumoSelectorSupported = 1;
constexpr std::int32_t kLumoEngineVersion = 2;
constexpr std::int32_t kLumoResetRequest = 3;
constexpr std::int32_t kLumoSupportsTimeInfo = 7;
constexpr std::int32_t kLumoSupportsTimeCode = 8;

#pragma pack(push, 4)

// A 64-bit count carried as two unsigned halves, the high half first.
struct LumoWide
{
    std::uint32_t high;
    std::uint32_t low;
};

struct LumoDriverInfo
{
    std::int32_t hostVersion;
    std::int32_t driverVersion;
    char name[kLumoNameSize];
    char errorText[kLumoErrorTextSize];
    void* systemHandle;
};

struct LumoChannelInfo
{
    std::int32_t channel;
    std::int32_t isInput;
    std::int32_t isActive;
    std::int32_t group;
    std::int32_t sampleType;
    char name[kLumoNameSize];
};

// One channel of a buffer request; the driver fills the two halves.
struct LumoBufferInfo
{
    std::int32_t isInput;
    std::int32_t channel;
    void* buffers[2];
};

struct LumoClockSource
{
    std::int32_t index;
    std::int32_t channel;
    std::int32_t group;
    std::int32_t isCurrent;
    char name[kLumoNameSize];
};

// The time record of the time-info buffer switch; the program reads only the
// system time stamp (nanoseconds) and the sample position.
struct LumoTime
{
    std::uint8_t reserved1[24];
    LumoWide systemTime;
    std::uint8_t reserved2[40];
    LumoWide samplePosition;
    std::uint8_t reserved3[68];
};

struct LumoCallbacks
{
    void (*bufferSwitch)(std::int32_t half, std::int32_t directProcess);
    void (*sampleRateChanged)(double rate);
    std::int32_t (*message)(std::int32_t selector, std::int32_t value, void* message, double* opt);
    LumoTime* (*bufferSwitchTimeInfo)(LumoTime* time, std::int32_t half, std::int32_t directProcess);
};

#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the driver records are laid out for 64-bit builds");
static_assert(sizeof(LumoWide) == 8, "wide count");
static_assert(sizeof(LumoDriverInfo) == 172, "information record");
static_assert(offsetof(LumoDriverInfo, name) == 8, "information record");
static_assert(offsetof(LumoDriverInfo, errorText) == 40, "information record");
static_assert(offsetof(LumoDriverInfo, systemHandle) == 164, "information record");
static_assert(sizeof(LumoChannelInfo) == 52, "channel information");
static_assert(offsetof(LumoChannelInfo, sampleType) == 16, "channel information");
static_assert(offsetof(LumoChannelInfo, name) == 20, "channel information");
static_assert(sizeof(LumoBufferInfo) == 24, "buffer request entry");
static_assert(offsetof(LumoBufferInfo, buffers) == 8, "buffer request entry");
static_assert(sizeof(LumoClockSource) == 48, "clock source record");
static_assert(offsetof(LumoClockSource, isCurrent) == 12, "clock source record");
static_assert(offsetof(LumoClockSource, name) == 16, "clock source record");
static_assert(sizeof(LumoTime) == 148, "time record");
static_assert(offsetof(LumoTime, systemTime) == 24, "time record");
static_assert(offsetof(LumoTime, samplePosition) == 72, "time record");
static_assert(sizeof(LumoCallbacks) == 32, "callback record");
static_assert(offsetof(LumoCallbacks, bufferSwitchTimeInfo) == 24, "callback record");

// Joins and splits a wide count.
inline double lumoWideValue(const LumoWide& w)
{
    return double(w.high) * 4294967296.0 + double(w.low);
}

inline LumoWide lumoWide(std::uint64_t value)
{
    return LumoWide{std::uint32_t(value >> 32), std::uint32_t(value & 0xffffffffu)};
}
