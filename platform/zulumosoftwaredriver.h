#pragma once

#include "platform/zulumostandindriver.h"

#include <atomic>
#include <thread>

// The driver every machine has: no hardware, a thread paced by the monotonic
// clock runs one block per block time. Inputs are silent or a test tone;
// outputs end in the capture.
class ZuLumoSoftwareDriver : public ZuLumoStandInDriver
{
public:
    // Built-in server name and class id, as the registry resource lists them.
    static constexpr const char* kServerName = "builtin:software";
    static constexpr const char* kClassIdText = "{6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A20}";
    static constexpr const char* kDriverName = "Orvanta Software Driver";

    // Creator of the class-factory table.
    static std::int32_t create(const ZuClassId& classId, const ZuClassId& iid, void** object);

protected:
    bool startBlocks() override;
    void stopBlocks() override;

private:
    explicit ZuLumoSoftwareDriver(const ZuClassId& classId);
    ~ZuLumoSoftwareDriver() override;

    // The block thread's loop.
    void pace();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
