#pragma once

// Paired rounds for the benchmarks' target figures: both sides of a ratio
// run in the same process, round after round, the side that goes first
// alternating, and each figure is reported as min / median / max over the
// rounds.
#include "percentile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

constexpr int kBenchRounds = 5;

struct RoundFigures
{
    std::vector<double> values;

    double min() const { return percentile(values, 0.0); }
    double median() const { return percentile(values, 0.5); }
    double max() const { return percentile(values, 1.0); }
};

// The calling thread's CPU time in nanoseconds.
inline double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Seconds a call takes.
inline double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the reference once per round, ours first in even rounds
// and second in odd ones; each returns the figure it measured.
inline void pairedRounds(const std::function<double()>& ours, const std::function<double()>& reference,
                         RoundFigures& oursFigures, RoundFigures& referenceFigures, int rounds = kBenchRounds)
{
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            oursFigures.values.push_back(ours());
            referenceFigures.values.push_back(reference());
        } else {
            referenceFigures.values.push_back(reference());
            oursFigures.values.push_back(ours());
        }
    }
}

// Per round: a over b.
inline RoundFigures ratios(const RoundFigures& a, const RoundFigures& b)
{
    RoundFigures out;
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        out.values.push_back(b.values[i] > 0 ? a.values[i] / b.values[i] : 0.0);
    return out;
}

// "label  min / median / max  unit".
inline void printFigures(const char* label, const RoundFigures& f, const char* unit)
{
    std::printf("  %-34s %10.3f / %10.3f / %10.3f  %s\n", label, f.min(), f.median(), f.max(), unit);
}

// The median ratio beside its target; atLeast: the target is a floor.
inline void printTarget(const char* label, const RoundFigures& f, double target, bool atLeast)
{
    const double median = f.median();
    const bool met = atLeast ? median >= target : median <= target;
    std::printf("  %-34s %10.3f / %10.3f / %10.3f  target %s %.2f: %s\n", label, f.min(), median, f.max(),
                atLeast ? ">=" : "<=", target, met ? "met" : "missed");
}
