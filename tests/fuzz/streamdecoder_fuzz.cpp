// Decodes arbitrary bytes with the WAV and the AIFF block decoders: an
// accepted format must be one the decoder can convert, reads must stay
// within the block, the data and the caller's buffers, and decoding must
// reach the end of the data.
#include "audio/files/zuaudiodecoder.h"
#include "audio/files/zuaudiofile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Small blocks, so that even short inputs take several reads.
constexpr int kFuzzBlockFrames = 64;
// Frames decoded per input at most.
constexpr qint64 kFuzzMaxFrames = 20000;

const QTemporaryDir& fuzzDir()
{
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return *dir;
}

void decode(const QString& path)
{
    std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(path, kFuzzBlockFrames));
    if (!decoder)
        __builtin_trap();
    const ZuAudioFormat* format = decoder->open();
    if (!format)
        return;
    if (format->channels < 1 || format->channels > ZuAudioFile::kMaxChannels || format->frameBytes <= 0
        || format->sampleFormat < ZuAudioFile::kSample8 || format->sampleFormat > ZuAudioFile::kSampleFloat
        || format->frames < 0
        || (format->frames > 0 && format->dataStart + format->frames * format->frameBytes > QFile(path).size()))
        __builtin_trap();
    // Buffers of exactly one block: a read past it would be caught.
    std::vector<std::vector<float>> planar(size_t(format->channels), std::vector<float>(size_t(kFuzzBlockFrames)));
    std::vector<float*> pointers;
    for (auto& channel : planar)
        pointers.push_back(channel.data());
    decoder->seekFrame(format->frames / 2);
    decoder->seekFrame(0);
    const qint64 frames = std::min(format->frames, kFuzzMaxFrames);
    qint64 done = 0;
    while (done < frames) {
        const unsigned got = decoder->read(pointers.data(), unsigned(kFuzzBlockFrames - done % 3));
        if (got == 0 || got > unsigned(kFuzzBlockFrames))
            __builtin_trap();
        done += got;
    }
    if (decoder->currentFrame() != done)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const char* name : {"input.wav", "input.aif"}) {
        const QString path = fuzzDir().filePath(QLatin1String(name));
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return 0;
            out.write(reinterpret_cast<const char*>(data), qint64(size));
        }
        decode(path);
    }
    return 0;
}
