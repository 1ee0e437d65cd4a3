/*
 * Answers the driver-device questions with fixed values: one listed driver, one clock source, and
 * the rate already in force. Selecting index 0 or the current rate succeeds without doing
 * anything, and other choices are refused, while rendering and client handling stay in the base
 * class.
 */
#include "audio/driver/zumox3componentaudio.h"

namespace {

const QString kComponentAudioName = QStringLiteral("ZuMox3PluginAudio");
const QString kComponentDriverListName = QStringLiteral("MOX3 Host Application");
const QString kComponentDriverName = QStringLiteral("MOX3 Plugin Host");
const QString kComponentClockName = QStringLiteral("MOX Host Application");

} // namespace

ZuMox3ComponentAudio::ZuMox3ComponentAudio(ZuObject* owner, IAudioClient* client)
    : ZuPluginAudio(kComponentAudioName, owner, client)
{
    m_driverNames.append(kComponentDriverListName);
}

QString ZuMox3ComponentAudio::currentDriverName() { return kComponentDriverName; }
bool ZuMox3ComponentAudio::selectDriver(int index) { return index == 0; }
QStringList ZuMox3ComponentAudio::clockSourceNames() { return {kComponentClockName}; }
int ZuMox3ComponentAudio::clockSourceCount() { return 1; }
bool ZuMox3ComponentAudio::selectClockSource(int index) { return index == 0; }
int ZuMox3ComponentAudio::updateSampleRates() { return m_sampleRates.size(); }

bool ZuMox3ComponentAudio::setSampleRate(double rate)
{
    // An exact comparison: with 48000 in force, 48000 is accepted and 44100 refused.
    return rate == sampleRate();
}
