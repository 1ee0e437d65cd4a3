/*
 * Reduces an audio file to a peak file on a background thread, at most one build per peak path in
 * the process. The caller must first win claim() for the path and then construct the thread, which
 * takes over that claim without checking it. run() builds the file, stores the result and gives
 * the claim back; the destructor does so for a thread that never ran. The claimed paths are shared
 * by all builders under one mutex.
 */
#include "audio/files/zuaudioimagefilethread.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioimagefile.h"
#include "framework/zusavefile.h"

#include <QByteArray>
#include <mutex>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Peak paths that a builder holds, process-wide.
std::mutex g_claimMutex;
QSet<QString> g_claimedPaths;

constexpr float kPeakByteScale = 256.0f;
constexpr float kPeakByteMax = 255.0f;

// A sample magnitude as a peak byte: 256 per full scale, at most 255.
char peakByte(float magnitude)
{
    // Written as a negated comparison so that NaN also gives 0 and never reaches the cast to int.
    if (!(magnitude > 0.0f))
        return 0;
    // For example 0.5 gives 128, while 1.0 gives 256 and is limited to 255.
    const float scaled = magnitude * kPeakByteScale;
    return char(scaled >= kPeakByteMax ? int(kPeakByteMax) : int(scaled));
}

} // namespace

bool ZuAudioImageFileThread::claim(const QString& peakPath)
{
    const std::lock_guard<std::mutex> locker(g_claimMutex);
    // Test and insert share one lock, so of two callers asking for the same path only one gets
    // true.
    if (g_claimedPaths.contains(peakPath))
        return false;
    g_claimedPaths.insert(peakPath);
    return true;
}

bool ZuAudioImageFileThread::isClaimed(const QString& peakPath)
{
    const std::lock_guard<std::mutex> locker(g_claimMutex);
    return g_claimedPaths.contains(peakPath);
}

ZuAudioImageFileThread::ZuAudioImageFileThread(const QString& audioPath, const QString& peakPath, int pauseMs)
    : m_audioPath(audioPath)
    , m_peakPath(peakPath)
    , m_pauseMs(pauseMs)
{
}

ZuAudioImageFileThread::~ZuAudioImageFileThread()
{
    // The flag must be cleared before the wait, or the join would last until the whole audio file
    // is reduced.
    stop();
    wait();
    {
        const std::lock_guard<std::mutex> ended(m_runMutex);
    }
    releaseClaim();
}

void ZuAudioImageFileThread::releaseClaim()
{
    // The exchange lets only the first call through. A later call from the destructor could
    // otherwise remove a claim that a new builder of the same path has taken since.
    if (!m_claimHeld.exchange(false))
        return;
    const std::lock_guard<std::mutex> locker(g_claimMutex);
    g_claimedPaths.remove(m_peakPath);
}

void ZuAudioImageFileThread::run()
{
    const std::lock_guard<std::mutex> running(m_runMutex);
    setPriority(QThread::LowestPriority);
    // Stored before the claim is released, so whoever sees holdsClaim() turn false no longer reads
    // Pending.
    m_result = buildPeakFile();
    releaseClaim();
}

ZuAudioImageFileThread::Result ZuAudioImageFileThread::buildPeakFile()
{
    // Written aside and renamed at the end: the path never holds a partial file.
    ZuSaveFile out(m_peakPath);
    if (!m_running)
        return Result::Stopped;
    if (!out.open())
        return Result::Failed;
    const ZuAudioImageFile::ReaderPtr reader = ZuAudioImageFile::openAudioReader(m_audioPath);
    if (!reader)
        return Result::Failed;
    const qint64 frames = reader->frameCount();
    const int channels = reader->channels();
    if (frames <= 0 || channels <= 0 || channels > ZuAudioFile::kMaxChannels)
        return Result::Failed;

    ZuAudioImageFile::Header header = ZuAudioImageFile::makePeakHeader();
    header.channels = channels;
    header.frames = quint32(frames);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        ZuAudioImageFile::swapPeakHeader(header);
    if (!out.write(reinterpret_cast<const char*>(&header), sizeof header))
        return Result::Failed;

    const qint64 blockFrames = ZuAudioImageFile::kBlockFrames;
    const qint64 chunkFrames = std::min(ZuAudioImageFile::kBuildChunkFrames, frames);
    // Rounded up: 1000 frames make 4 blocks, the last of 232 frames.
    const qint64 chunkBlocks = (chunkFrames + blockFrames - 1) / blockFrames;
    std::vector<std::vector<float>> samples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(chunkFrames)));
    std::vector<float*> pointers;
    for (auto& channel : samples)
        pointers.push_back(channel.data());
    QByteArray bytes(int(chunkBlocks * channels * 2), '\0');

    // Each pass writes a full chunk, the last one padded with silent blocks: 40000 frames take 3
    // passes and 192 blocks, though 157 cover the audio.
    for (qint64 position = 0; position < frames; position += chunkFrames) {
        if (!m_running)
            return Result::Stopped;
        // Reads past the end of the audio give silence.
        if (!reader->readFrames(pointers.data(), position, chunkFrames, nullptr))
            return Result::Failed;
        for (int c = 0; c < channels; ++c) {
            const float* channel = pointers[size_t(c)];
            for (qint64 b = 0; b < chunkBlocks; ++b) {
                const qint64 first = b * blockFrames;
                const qint64 last = std::min(first + blockFrames, chunkFrames);
                float high = 0.0f;
                float low = 0.0f;
                for (qint64 i = first; i < last; ++i) {
                    high = std::max(high, channel[i]);
                    low = std::min(low, channel[i]);
                }
                // Channels are interleaved within a block: in stereo, block 3 of channel 1 starts
                // at byte 14.
                char* pair = bytes.data() + (b * channels + c) * 2;
                pair[0] = peakByte(high);
                pair[1] = peakByte(-low);
            }
        }
        if (!out.write(bytes))
            return Result::Failed;
        if (m_pauseMs > 0)
            QThread::msleep(ulong(m_pauseMs));
    }
    return out.commit() ? Result::Written : Result::Failed;
}
