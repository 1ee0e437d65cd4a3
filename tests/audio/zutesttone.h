#pragma once

#include "audio/zuaudioprocess.h"

#include <atomic>

// Source for graph tests: fills every channel with one value per block and
// counts its renders; it can be told to answer "no audio".
class ZuTestTone : public ZuAudioProcess
{
    Q_OBJECT

public:
    explicit ZuTestTone(int channels, float value = 1.0f);

    // Audio thread.
    bool process() override;

    void setValue(float value);
    void setAnswer(bool answer);
    int renders() const;

private:
    std::atomic<float> m_value;
    std::atomic<bool> m_answer{true};
    std::atomic<int> m_renders{0};
};
