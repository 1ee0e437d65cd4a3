#pragma once

#include "platform/lumorecords.h"
#include "platform/zuclassid.h"

#include <cstdint>

// A low-latency (Lumo) driver object as the program calls it. Slot order is
// binding: three reference-counting slots, then the driver operations. No
// virtual destructor, so that no slot moves; an object is ended by its last
// release.
class ILumoDriver
{
public:
    // Slots 0 to 2.
    virtual std::int32_t queryInterface(const ZuClassId& iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

    // Slot 3: non-zero when the driver is ready.
    virtual std::int32_t initialise(void* systemHandle) = 0;
    // Slots 4 to 6: name (32 bytes), version, reason of a failed initialise (124 bytes).
    virtual std::int32_t driverName(char* name) = 0;
    virtual std::int32_t driverVersion() = 0;
    virtual std::int32_t errorText(char* text) = 0;

    // Slots 7 and 8.
    virtual std::int32_t start() = 0;
    virtual std::int32_t stop() = 0;

    // Slots 9 to 11; latencies and sizes in frames.
    virtual std::int32_t channelCounts(std::int32_t* inputs, std::int32_t* outputs) = 0;
    virtual std::int32_t latencies(std::int32_t* input, std::int32_t* output) = 0;
    virtual std::int32_t bufferSizes(std::int32_t* minimum, std::int32_t* maximum,
                                     std::int32_t* preferred, std::int32_t* granularity) = 0;

    // Slots 12 to 14.
    virtual std::int32_t rateSupported(double rate) = 0;
    virtual std::int32_t currentRate(double* rate) = 0;
    virtual std::int32_t setRate(double rate) = 0;

    // Slots 15 and 16; count is the capacity on the way in.
    virtual std::int32_t clockSources(LumoClockSource* sources, std::int32_t* count) = 0;
    virtual std::int32_t setClockSource(std::int32_t index) = 0;

    // Slot 17: position of the current block and its time stamp.
    virtual std::int32_t samplePosition(LumoWide* position, LumoWide* timeStamp) = 0;
    // Slot 18: channel and input flag set by the caller.
    virtual std::int32_t channelInformation(LumoChannelInfo* info) = 0;

    // Slots 19 and 20.
    virtual std::int32_t createBuffers(LumoBufferInfo* requests, std::int32_t count,
                                       std::int32_t frames, const LumoCallbacks* callbacks) = 0;
    virtual std::int32_t disposeBuffers() = 0;

    // Slot 21: shows the driver's settings.
    virtual std::int32_t controlPanel() = 0;
    // Slot 22: not called by the program.
    virtual std::int32_t reserved(std::int32_t selector, void* argument) = 0;
    // Slot 23: 0 when the driver takes being told that the outputs are written.
    virtual std::int32_t outputReady() = 0;

protected:
    ~ILumoDriver() = default;
};
