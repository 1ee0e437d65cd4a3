// Reads arbitrary bytes as the peak file of a fixed stereo WAV file: a file
// that is accepted must fit the audio, peak reads at every zoom must stay
// inside the caller's columns, and a refused file is rebuilt into one that
// fits. The files lie in memory.
#include "fuzzsetup.h"

#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuwavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr qint64 kFrames = 20000;
constexpr double kRate = 48000.0;
constexpr int kColumns = 97;
constexpr unsigned long kBuildPollMicroseconds = 100;
// Frames per pixel of the reads: fine, at a block, between and coarse.
const double kFramesPerPixel[] = {100.0, 256.0, 700.5, 1024.0, 30000.0};

struct Fixture
{
    QTemporaryDir dir{fuzzScratchTemplate()};
    QString audioPath;
    QString peakPath;
};

// A stereo tone, written once.
const Fixture& fixture()
{
    static const std::unique_ptr<Fixture> made = [] {
        auto f = std::make_unique<Fixture>();
        f->audioPath = f->dir.filePath(QStringLiteral("fuzz.wav"));
        f->peakPath = f->audioPath + QStringLiteral(".peak");
        ZuWaveFile wave(f->audioPath, nullptr);
        wave.setChannels(kChannels);
        wave.setBitsPerSample(16);
        wave.setSampleRate(kRate);
        std::vector<std::vector<float>> planar(kChannels, std::vector<float>(size_t(kFrames)));
        std::vector<float*> pointers;
        for (int c = 0; c < kChannels; ++c) {
            for (qint64 i = 0; i < kFrames; ++i)
                planar[size_t(c)][size_t(i)] = float(std::sin(0.01 * double(i) * (c + 1)));
            pointers.push_back(planar[size_t(c)].data());
        }
        if (!wave.createFile(f->audioPath, true, false) || !wave.writeFrames(pointers.data(), 0, kFrames))
            __builtin_trap();
        wave.close();
        ZuAudioImageFile::setBuildPauseMs(0);
        return f;
    }();
    return *made;
}

void readAtEveryZoom(ZuAudioImageFile& peaks)
{
    std::vector<std::vector<char>> columns(kChannels, std::vector<char>(size_t(kColumns) * 2));
    char* pointers[kChannels] = {columns[0].data(), columns[1].data()};
    for (double framesPerPixel : kFramesPerPixel) {
        for (double start : {0.0, 0.2, 0.4}) {
            peaks.readPeaks(start, kRate / framesPerPixel, kColumns, pointers, kChannels, kColumns);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fixture& f = fixture();
    {
        QFile out(f.peakPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (size >= sizeof(ZuAudioImageFile::Header)) {
        ZuAudioImageFile::Header header;
        std::memcpy(&header, data, sizeof header);
        ZuAudioImageFile::checkPeakHeader(header, true);
    }
    ZuWaveFile audio(f.audioPath, nullptr);
    if (!audio.headerValid())
        __builtin_trap();
    ZuAudioImageFile peaks(&audio);
    if (peaks.isReady()
        && QFileInfo(f.peakPath).size() < ZuAudioImageFile::requiredFileSize(kFrames, kChannels))
        __builtin_trap();
    readAtEveryZoom(peaks);
    // A refused file is rebuilt into one that fits. The wait sleeps: a
    // yielding one spends the processor the builder needs.
    while (peaks.isBuilding())
        QThread::usleep(kBuildPollMicroseconds);
    if (!peaks.isReady())
        __builtin_trap();
    readAtEveryZoom(peaks);
    return 0;
}
