#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// One-time set-up of a fuzz target (registrations and the like), run before
// the first input by the libFuzzer executable and the replay program alike.
// A target that needs none leaves it out.
extern "C" void orvantaFuzzSetUp() __attribute__((weak));

// Where a target keeps the files it feeds its inputs through: a folder in
// memory (/dev/shm) where the machine has one, so that no input waits on a
// disk. Make a QTemporaryDir below it with fuzzScratchTemplate().
inline QString fuzzScratchTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString parent = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/orvanta-fuzz-XXXXXX");
}
