#pragma once

#include "platform/zulumostandindriver.h"

#include <QHash>

// The driver of tests: no thread; the test pumps blocks and injects what a
// real driver may do (failures, unsupported sample types, reset and rate
// requests). A test sets the setup of the next object before the program
// creates it, and reaches the object through current().
class ZuLumoManualDriver : public ZuLumoStandInDriver
{
public:
    static constexpr const char* kServerName = "builtin:manual";
    static constexpr const char* kClassIdText = "{0C7E5B92-41D8-4A6F-9E3B-7D2A5C8F1B64}";
    static constexpr const char* kDriverName = "Manual Test Driver";

    // Creator of the class-factory table.
    static std::int32_t create(const ZuClassId& classId, const ZuClassId& iid, void** object);

    // Setup of objects created from now on; defaults(): two inputs and two
    // outputs of 32-bit float, 256 frames preferred, 48000 Hz.
    static void setNextSetup(const Setup& setup);
    static Setup defaults();
    // The newest live object, or null.
    static ZuLumoManualDriver* current();
    // Objects created so far, also counting failed creations.
    static int createdCount();
    // Makes the next creation fail with the given code (0: no failure).
    static void failNextCreation(std::int32_t code);

    // Runs blocks while started; returns how many ran.
    int pump(int blocks = 1);
    // Input samples of a channel for the next block (the rest stays silent).
    void setInputSamples(int channel, const QVector<float>& samples);
    // The program's answer to a reset request.
    std::int32_t requestReset();
    // Changes the rate as a driver would on its own and tells the program.
    void requestRateChange(double rate);
    // Any message; 0 without buffers.
    std::int32_t message(std::int32_t selector, std::int32_t value);

    // Calls seen.
    int startCalls() const;
    int stopCalls() const;
    int createBuffersCalls() const;
    int disposeBuffersCalls() const;

    // Setup changes after creation (before the program initialises it).
    void setSetup(const Setup& setup);
    // Makes a rate change ask the program for a reset, as drivers that
    // cannot change the rate on the fly do; later objects keep the rate.
    void setResetOnRateChange(bool on);

    std::int32_t start() override;
    std::int32_t stop() override;
    std::int32_t setRate(double rate) override;
    std::int32_t createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                               const LumoCallbacks* callbacks) override;
    std::int32_t disposeBuffers() override;

protected:
    bool startBlocks() override;
    void stopBlocks() override;
    void fillInput(int channel, float* samples, int frames) override;

private:
    ZuLumoManualDriver(const ZuClassId& classId, const Setup& setup);
    ~ZuLumoManualDriver() override;

    QHash<int, QVector<float>> m_pendingInputs;
    int m_startCalls = 0;
    int m_stopCalls = 0;
    int m_createCalls = 0;
    int m_disposeCalls = 0;
    bool m_resetOnRateChange = false;
};
