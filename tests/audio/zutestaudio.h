#pragma once

#include "audio/driver/zuabstractaudio.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// Driver device for tests: no hardware; the test runs each block by hand
// with runBlock, on whatever thread it likes.
class ZuTestAudio : public ZuAbstractAudio
{
public:
    explicit ZuTestAudio(IAudioClient* client, int inputs = 2, int outputs = 2);

    // Audio thread: one block under the block protocol; the device's block
    // runs, then blockWork. Returns whether the block rendered.
    bool runBlock();

    // Called inside every rendering block after the device's own block.
    std::function<void()> blockWork;
    // Called inside every block, rendering or not, before anything else.
    std::function<void()> blockEntered;

    // Test controls.
    void setDriverList(const QStringList& names);
    void setBufferSizeForTest(int frames);
    void setDefaultDriverFails(bool fails);
    int renderedBlocks() const;
    int defaultDriverRequests() const;
    QStringList selectedDrivers() const;

    // ZuAbstractAudio
    bool isRunning() override;
    bool selectDefaultDriver() override;
    int currentDriverIndex() override;
    bool selectDriver(int index) override;
    float* inputChannelBuffer(int channel) override;
    float* outputChannelBuffer(int channel) override;
    bool setSampleRate(double rate) override;

private:
    void shapeBuffers();

    int m_current = -1;
    bool m_defaultFails = false;
    int m_defaultRequests = 0;
    QStringList m_selected;
    std::atomic<int> m_rendered{0};
    std::vector<std::vector<float>> m_inputs;
    std::vector<std::vector<float>> m_outputs;
};
