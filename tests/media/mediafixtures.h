#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small media files for the clip and drop tests.
namespace orvanta::test {

// A silent 16-bit mono WAV file of the given length at 1000 Hz.
bool writeSilentWave(const QString& path, int seconds);
// A format-0 Standard MIDI File at 480 ticks per quarter, 120 bpm: notes
// at the given seconds (multiples of 1/960), the track ending at endSeconds.
QByteArray midiFileBytes(const QList<double>& noteSeconds, double endSeconds);
bool writeBytes(const QString& path, const QByteArray& data);

} // namespace orvanta::test
