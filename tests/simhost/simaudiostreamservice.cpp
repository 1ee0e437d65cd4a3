/*
 * Plays the host's part in pulling audio: it holds one stream and the reader created from it, and
 * reads blocks on request or on a thread. startPulling provides the reader that pull and
 * startThread need. Stopping, changing streams and destruction go through letGo, which ends the
 * thread before it releases anything.
 */
#include "simhost/simaudiostreamservice.h"

#include "framework/sdkbase/iaudiostream.h"
#include "framework/sdkbase/iaudiostreamaccessor.h"

#include <algorithm>

namespace SimHost {

namespace {

const QString kStreamServiceInterface = QStringLiteral("IHostAudioStreamService");

// Floats one read of frames needs; none for a count below 1.
std::size_t floatsFor(Tarvik::IAudioStream* stream, std::int32_t frames)
{
    // A channel count below 1 is taken as 1. For two channels, 256 frames need 512 floats.
    const std::int32_t channels = std::max<std::int32_t>(stream->channelCount(), 1);
    return frames > 0 ? std::size_t(frames) * std::size_t(channels) : 0;
}

} // namespace

SimAudioStreamService::SimAudioStreamService(SimLog* log)
    : SimObject(log, QStringLiteral("audio streams"))
{
    answer(Tarvik::IHostAudioStreamService::iid, static_cast<Tarvik::IHostAudioStreamService*>(this));
}

SimAudioStreamService::~SimAudioStreamService()
{
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program.
    letGo();
}

Tarvik::tresult SimAudioStreamService::startPulling(Tarvik::IAudioStream* stream, std::int32_t value,
                                                    std::int32_t mask, bool flag)
{
    logCall(kStreamServiceInterface, QStringLiteral("startPulling"),
            QStringLiteral("%1 %2 %3 %4")
                .arg(stream ? QStringLiteral("stream") : QStringLiteral("null"))
                .arg(value)
                .arg(mask)
                .arg(flag ? 1 : 0));
    if (!stream)
        return Tarvik::kInvalidArgument;
    // Pulling that stream already: its reader stays (dropping a reader
    // stops the module's transport).
    if (stream == m_stream)
        return Tarvik::kResultOk;
    letGo();
    stream->addRef();
    m_stream = stream;
    // If no accessor is created, pull returns kNoStream and startThread returns false.
    m_reader = stream->createAccessor();
    return Tarvik::kResultOk;
}

Tarvik::tresult SimAudioStreamService::stopPulling()
{
    logCall(kStreamServiceInterface, QStringLiteral("stopPulling"));
    letGo();
    return Tarvik::kResultOk;
}

std::int32_t SimAudioStreamService::pull(std::int32_t frames)
{
    if (!m_reader)
        return kNoStream;
    // Zeroing the buffer keeps samples of an earlier pull from showing where the reader writes
    // less.
    m_lastRead.assign(floatsFor(m_stream, frames), 0.0f);
    return m_reader->read(frames, m_lastRead.data());
}

bool SimAudioStreamService::startThread(std::int32_t frames)
{
    // A running thread must be joined before m_thread is assigned again, so a second start is
    // refused.
    if (!m_reader || m_thread.joinable() || frames < 1)
        return false;
    // An earlier stopThread leaves the flag set, and the new loop would end at once if it were not
    // cleared first.
    m_stopThread.store(false);
    m_threadReads.store(0);
    m_threadFailures.store(0);
    Tarvik::IAudioStreamAccessor* reader = m_reader;
    std::vector<float> buffer(floatsFor(m_stream, frames));
    // The thread reads into its own buffer, so m_lastRead keeps the result of the last pull.
    m_thread = std::thread([this, reader, frames, buffer]() mutable {
        while (!m_stopThread.load()) {
            // A short read counts as a failure and still as a read.
            if (reader->read(frames, buffer.data()) != frames)
                m_threadFailures.fetch_add(1);
            m_threadReads.fetch_add(1);
        }
    });
    return true;
}

void SimAudioStreamService::stopThread()
{
    m_stopThread.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void SimAudioStreamService::letGo()
{
    // The thread holds the reader without a reference of its own, so it has to finish before the
    // release.
    stopThread();
    if (m_reader)
        m_reader->release();
    m_reader = nullptr;
    if (m_stream)
        m_stream->release();
    m_stream = nullptr;
}

} // namespace SimHost
