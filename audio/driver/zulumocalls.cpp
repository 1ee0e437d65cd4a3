/*
 * Forwards driver operations to one process-wide driver object, held in an atomic pointer, and
 * answers kLumoNoDriver while that pointer is null. The pointer does not own the object: the
 * driver list creates and releases it and sets or clears the pointer through setCurrentLumoDriver.
 * A driver that fails to initialise is dropped from the pointer, so later calls act as if none
 * were loaded. Shutdown goes back through the list, so that the object is released where it is
 * owned.
 */
#include "audio/driver/zulumocalls.h"

#include "audio/driver/zulumodriverlist.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr char kNoDriverName[] = "No Lumo Driver";
constexpr char kNoDriverError[] = "No Lumo Driver Error";
constexpr char kNoChannelName[] = "None";
// The error text written on success goes through a name-sized copy.
constexpr int kNoDriverErrorCopy = 32;

// Atomic because the block thread loads it while the GUI thread may store. This covers the pointer
// only and does not keep the object alive, so a call already under way must end before the list
// releases the driver.
std::atomic<ILumoDriver*> g_driver{nullptr};

// Needs size of at least 1. Copying at most size - 1 characters into zeroed memory guarantees the
// terminator: "No Lumo Driver" with size 5 gives "No L" and a zero.
void copyText(char* out, const char* text, int size)
{
    std::memset(out, 0, size_t(size));
    std::strncpy(out, text, size_t(size - 1));
}

} // namespace

ILumoDriver* currentLumoDriver()
{
    return g_driver.load();
}

void setCurrentLumoDriver(ILumoDriver* driver)
{
    g_driver.store(driver);
}

std::int32_t driverInitialise(LumoDriverInfo* info)
{
    if (!info)
        return kLumoInvalidArgument;
    // Written before the driver is looked up, so both failure returns still leave a readable name
    // and version 0.
    info->driverVersion = 0;
    copyText(info->name, kNoDriverName, kLumoNameSize);
    ILumoDriver* driver = currentLumoDriver();
    if (!driver)
        return kLumoNoDriver;
    // Here the driver reports success as non-zero.
    if (driver->initialise(info->systemHandle) != 0) {
        // The smaller of the two sizes keeps the copy inside the field. The 20 characters of the
        // text fit in 32 bytes; bytes of errorText beyond the copy keep their content.
        copyText(info->errorText, kNoDriverError, std::min(kNoDriverErrorCopy, kLumoErrorTextSize));
        driver->driverName(info->name);
        // The driver filled the field itself, so the last byte is forced to zero in case it left
        // no terminator.
        info->name[kLumoNameSize - 1] = 0;
        info->driverVersion = driver->driverVersion();
        return kLumoOk;
    }
    driver->errorText(info->errorText);
    info->errorText[kLumoErrorTextSize - 1] = 0;
    // Only the call layer lets go of the driver. The list still holds the object and releases it
    // when it loads another driver, removes the current one or is destroyed.
    setCurrentLumoDriver(nullptr);
    return kLumoNoDriver;
}

std::int32_t driverShutdown()
{
    if (currentLumoDriver()) {
        if (ZuLumoDriverList* list = ZuLumoDriverList::instance())
            list->removeCurrentDriver();
    }
    // The list already clears the pointer when it closes this driver; this store covers the case
    // where no list instance is set.
    setCurrentLumoDriver(nullptr);
    return kLumoOk;
}

std::int32_t driverStart()
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->start() : kLumoNoDriver;
}

std::int32_t driverStop()
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->stop() : kLumoNoDriver;
}

std::int32_t driverChannelCounts(std::int32_t* inputs, std::int32_t* outputs)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->channelCounts(inputs, outputs);
    // Each output is tested by itself, so without a driver a caller may pass null for a count it
    // does not need.
    if (inputs)
        *inputs = 0;
    if (outputs)
        *outputs = 0;
    return kLumoNoDriver;
}

std::int32_t driverLatencies(std::int32_t* input, std::int32_t* output)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->latencies(input, output);
    if (input)
        *input = 0;
    if (output)
        *output = 0;
    return kLumoNoDriver;
}

std::int32_t driverBufferSizes(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->bufferSizes(minimum, maximum, preferred, granularity);
    for (std::int32_t* p : {minimum, maximum, preferred, granularity}) {
        if (p)
            *p = 0;
    }
    return kLumoNoDriver;
}

std::int32_t driverSupportsRate(double rate)
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->rateSupported(rate) : kLumoNoDriver;
}

std::int32_t driverRate(double* rate)
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->currentRate(rate) : kLumoNoDriver;
}

std::int32_t driverSetRate(double rate)
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->setRate(rate) : kLumoNoDriver;
}

std::int32_t driverClockSources(LumoClockSource* sources, std::int32_t* count)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->clockSources(sources, count);
    if (count)
        *count = 0;
    return kLumoNoDriver;
}

std::int32_t driverSetClockSource(std::int32_t index)
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->setClockSource(index) : kLumoNoDriver;
}

// Audio thread as well.
std::int32_t driverPosition(LumoWide* position, LumoWide* timeStamp)
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->samplePosition(position, timeStamp) : kLumoNoDriver;
}

std::int32_t driverChannelInfo(LumoChannelInfo* info)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->channelInformation(info);
    // Only these three fields are filled; the others keep what the caller put in.
    if (info) {
        info->group = -1;
        info->sampleType = 0;
        copyText(info->name, kNoChannelName, kLumoNameSize);
    }
    return kLumoNoDriver;
}

std::int32_t driverCreateBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                                 const LumoCallbacks* callbacks)
{
    if (ILumoDriver* driver = currentLumoDriver())
        return driver->createBuffers(requests, count, frames, callbacks);
    // Testing requests in the loop condition makes a null array a no-op, as a count of 0 or less
    // is.
    for (std::int32_t i = 0; requests && i < count; ++i)
        requests[i].buffers[0] = requests[i].buffers[1] = nullptr;
    return kLumoNoDriver;
}

std::int32_t driverDisposeBuffers()
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->disposeBuffers() : kLumoNoDriver;
}

std::int32_t driverControlPanel()
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->controlPanel() : kLumoNoDriver;
}

// Audio thread as well.
std::int32_t driverOutputReady()
{
    ILumoDriver* driver = currentLumoDriver();
    return driver ? driver->outputReady() : kLumoNoDriver;
}
