// Reads arbitrary bytes as a WAV file and as an AIFF file: a header that is
// accepted must describe a usable format whose data lies inside the file,
// and reading its frames must stay inside the caller's buffers.
#include "audio/files/zuaifffile.h"
#include "audio/files/zuwavefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Frames read per accepted input, in two calls that cross block borders.
constexpr qint64 kFuzzReadFrames = 5000;

const QTemporaryDir& fuzzDir()
{
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return *dir;
}

void readAsAudioFile(ZuAudioFile& file)
{
    if (!file.load())
        return;
    const int channels = file.channels();
    const int bits = file.bitsPerSample();
    const qint64 frames = file.frameCount();
    if (channels < 1 || channels > ZuAudioFile::kMaxChannels || !(bits == 8 || bits == 16 || bits == 24 || bits == 32)
        || !(file.sampleRate() >= ZuAudioFile::kMinSampleRate && file.sampleRate() <= ZuAudioFile::kMaxSampleRate)
        || frames < 0 || (frames > 0 && file.dataOffset() + frames * channels * bits / 8 > file.fileSize()))
        __builtin_trap();
    // Buffers sized exactly: a read past the data must fill them, not more.
    const qint64 wanted = std::min(frames + 3, kFuzzReadFrames);
    std::vector<std::vector<float>> planar(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(wanted)));
    std::vector<float*> pointers;
    for (auto& channel : planar)
        pointers.push_back(channel.data());
    const qint64 first = wanted / 3;
    if (!file.readFrames(pointers.data(), 0, first, nullptr))
        __builtin_trap();
    for (float*& p : pointers)
        p += first;
    if (!file.readFrames(pointers.data(), first, wanted - first, nullptr))
        __builtin_trap();
    file.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzDir().filePath(QStringLiteral("input"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZuWaveFile wave(path, nullptr);
    readAsAudioFile(wave);
    ZuAIFFFile aiff(path, nullptr);
    readAsAudioFile(aiff);
    return 0;
}
