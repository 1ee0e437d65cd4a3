#pragma once

#include <QString>

#include <cstdint>

// One process's record for the load meter: two counters, the meter slot it
// falls into and the label it is shown under.
class IPerformanceMeasurement
{
public:
    std::int64_t measurementCounters[2] = {0, 0};
    int measurementSlot = 0;
    QString measurementLabel = QStringLiteral("NO LABEL");

protected:
    ~IPerformanceMeasurement() = default;
};
