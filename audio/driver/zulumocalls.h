#pragma once

#include "platform/ilumodriver.h"

#include <cstdint>

// The call layer: each function forwards to the loaded driver object and
// returns its result, or kLumoNoDriver (filling the outputs as noted) when no
// driver is loaded. GUI thread, except driverPosition and driverOutputReady,
// which the block thread calls.

// The loaded driver object; set by the driver list when it loads one.
ILumoDriver* currentLumoDriver();
void setCurrentLumoDriver(ILumoDriver* driver);

// Name "No Lumo Driver" and version 0 until a driver initialises.
std::int32_t driverInitialise(LumoDriverInfo* info);
// Closes the loaded driver.
std::int32_t driverShutdown();
std::int32_t driverStart();
std::int32_t driverStop();
// Without a driver: both 0.
std::int32_t driverChannelCounts(std::int32_t* inputs, std::int32_t* outputs);
std::int32_t driverLatencies(std::int32_t* input, std::int32_t* output);
// Without a driver: all 0.
std::int32_t driverBufferSizes(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity);
std::int32_t driverSupportsRate(double rate);
// Without a driver the rate is left as it is.
std::int32_t driverRate(double* rate);
std::int32_t driverSetRate(double rate);
// Without a driver: count 0.
std::int32_t driverClockSources(LumoClockSource* sources, std::int32_t* count);
std::int32_t driverSetClockSource(std::int32_t index);
// Block thread as well.
std::int32_t driverPosition(LumoWide* position, LumoWide* timeStamp);
// Without a driver: group -1, sample type 0, name "None".
std::int32_t driverChannelInfo(LumoChannelInfo* info);
// Without a driver every entry's buffer pointers are null.
std::int32_t driverCreateBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                                 const LumoCallbacks* callbacks);
std::int32_t driverDisposeBuffers();
std::int32_t driverControlPanel();
// Block thread as well.
std::int32_t driverOutputReady();
