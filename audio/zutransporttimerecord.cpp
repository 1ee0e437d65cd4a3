/*
 * Fills one timing record for a hosted plug-in by reading the transport, its clock and the audio
 * system in one pass. Positions are scaled from seconds to quarter notes with a single tempo
 * reading, so they agree with the tempo reported beside them. The flags are gathered last and
 * depend on process-wide memory of the previous fill.
 */
#include "audio/zutransporttimerecord.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuclock.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"

#include <atomic>

namespace {

constexpr double kRecordSecondsPerMinute = 60.0;

// The running state the previous fill saw, false at load.
std::atomic<bool> s_lastRunning{false};

double transportValue(ZuTransport* transport, int id)
{
    // A value the transport doesn't have reads as 0, which leaves its flag clear.
    QGuiValue* value = transport->valueById(id);
    return value ? value->value() : 0.0;
}

} // namespace

ZuTransportTimeRecord* fillTransportTimeRecord(ZuAudioSys* audioSys, ZuTransport* transport,
                                               ZuTransportTimeRecord* record)
{
    if (!audioSys || !transport || !record)
        return nullptr;
    const double tempo = transport->tempo();
    // At tempo 120 this is 2, so position 3 becomes quarter 6 and a marker at 8 becomes 16.
    const double beatsPerSecond = tempo / kRecordSecondsPerMinute;
    ZuClock* clock = transport->clock();

    record->samplePosition = static_cast<double>(transport->samplePosition());
    record->sampleRate = audioSys->sampleRate();
    record->systemTime = clock ? clock->timeValue() : 0.0;
    record->quarterPosition = transport->position() * beatsPerSecond;
    record->tempo = tempo;
    record->barStart = 0.0;
    record->cycleStart = transport->marker(1) * beatsPerSecond;
    record->cycleEnd = transport->marker(2) * beatsPerSecond;
    record->timeSignatureNumerator = static_cast<std::int32_t>(transport->numerator());
    record->timeSignatureDenominator = static_cast<std::int32_t>(transport->denominator());
    record->smpteOffset = 0;
    record->smpteFrameRate = ZuTransportTimeRecord::kSmpteFrameRateCode;
    record->samplesToNextClock = 0;

    std::int32_t flags = ZuTransportTimeRecord::kBaseFlags;
    const bool running = transport->isRunning();
    if (running)
        flags |= ZuTransportTimeRecord::kRunningFlag;
    // The exchange reads the old state and stores the new one in one atomic step, so a change is
    // reported by one fill and not repeated by the next.
    if (s_lastRunning.exchange(running) != running)
        flags |= ZuTransportTimeRecord::kRunningChangedFlag;
    if (transportValue(transport, ZuTransport::CycleId) != 0.0)
        flags |= ZuTransportTimeRecord::kCycleFlag;
    if (transportValue(transport, ZuTransport::RecordId) > 0.0)
        flags |= ZuTransportTimeRecord::kRecordingFlag;
    record->flags = flags;
    return record;
}
