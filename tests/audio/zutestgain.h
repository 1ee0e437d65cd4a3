#pragma once

#include "audio/zuaudioprocess.h"

#include <QStringList>

// Gain insert for graph tests and benchmarks: scales its input (its one
// source's block read in place, or the sum of several) into its output,
// then runs its own inserts; with a log it notes its name each time it
// renders.
class ZuTestGain : public ZuAudioProcess
{
    Q_OBJECT

public:
    explicit ZuTestGain(float gain, QStringList* log = nullptr);

    // Audio thread.
    bool process() override;

private:
    float m_gain;
    QStringList* m_log;
};
