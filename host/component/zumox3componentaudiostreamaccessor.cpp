/*
 * Gives a host a reader whose read passes straight to the stream's render, with two buffers of the
 * reader's own as working space. The rate, channel count and settings are plain stored values that
 * do not affect what is read. The reader keeps its stream alive by a reference from construction
 * to destruction, and its destructor first has the transport stopped on the GUI thread, then drops
 * that reference. The buffers serve one read after another, so reads on the same reader must not
 * overlap.
 */
#include "host/component/zumox3componentaudiostreamaccessor.h"

#include "audio/zuaudiobuffer.h"
#include "host/component/zumox3componentaudiostream.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

const QString kAccessorName = QStringLiteral("ZuMox3ComponentAudioStreamAccessor");
constexpr std::int32_t kReservedConstant8 = 100000;
constexpr std::int32_t kReservedConstant19 = 2;
constexpr float kReservedConstant23 = 1.0f;
// Upper limit of channels with sound: render fills the further channels of an instance with
// silence.
constexpr int kAccessorChannels = 2;

// Stops the module's transport on the GUI thread: at once there, queued
// from any other thread (the host may drop a reader on its audio thread).
// The queued call holds the stream until it has run.
void stopOnGuiThread(ZuMox3ComponentAudioStream* stream)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, so the stop then runs on
    // the calling thread.
    if (!application || QThread::currentThread() == application->thread()) {
        stream->stopFromHost();
        return;
    }
    Tarvik::IAudioStream* held = stream;
    // Taken before posting, because the destructor drops the reader's reference right after this
    // function. If that was the only one, the count goes from 1 to 2 here, and whichever release
    // comes second deletes the stream.
    held->addRef();
    QMetaObject::invokeMethod(
        application,
        [stream, held] {
            stream->stopFromHost();
            held->release();
        },
        Qt::QueuedConnection);
}

} // namespace

ZuMox3ComponentAudioStreamAccessor::ZuMox3ComponentAudioStreamAccessor(ZuMox3ComponentAudioStream* stream)
    : ZuObject(kAccessorName, nullptr)
    , m_input(new ZuAudioBuffer(kCapacityFrames, kAccessorChannels))
    , m_output(new ZuAudioBuffer(kCapacityFrames, kAccessorChannels))
    , m_stream(stream)
{
    // The cast picks the interface's count, which is the one that decides the stream's life;
    // ZuObject brings counting of its own.
    static_cast<Tarvik::IAudioStream*>(m_stream)->addRef();
}

ZuMox3ComponentAudioStreamAccessor::~ZuMox3ComponentAudioStreamAccessor()
{
    // Must come before the stream is released below, as that release may delete it.
    stopOnGuiThread(m_stream);
    m_input->release();
    m_output->release();
    static_cast<Tarvik::IAudioStream*>(m_stream)->release();
}

Tarvik::tresult ZuMox3ComponentAudioStreamAccessor::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IAudioStreamAccessor::iid) {
        // This reference belongs to the caller, who has to release it.
        retain();
        *obj = static_cast<Tarvik::IAudioStreamAccessor*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::sdkAddRef()
{
    return retain();
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::sdkRelease()
{
    // The count before the release tells what is left, since a release that
    // reaches 0 deletes the object.
    const std::int32_t left = referenceCount() - 1;
    ZuObject::release();
    return left;
}

bool ZuMox3ComponentAudioStreamAccessor::reservedQuery4() { return true; }
void ZuMox3ComponentAudioStreamAccessor::reservedHook5() {}
void ZuMox3ComponentAudioStreamAccessor::reservedHook6() {}
void ZuMox3ComponentAudioStreamAccessor::reservedHook7() {}
std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedConstant8() { return kReservedConstant8; }
float ZuMox3ComponentAudioStreamAccessor::sampleRate() { return m_sampleRate; }

bool ZuMox3ComponentAudioStreamAccessor::setSampleRate(float rate)
{
    // Accepts whatever rate it is given. The stream's own sampleRate keeps answering the audio
    // system's rate, so the two can differ.
    m_sampleRate = rate;
    return true;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::settingA() { return m_settingA; }

bool ZuMox3ComponentAudioStreamAccessor::setSettingA(std::int32_t value)
{
    // Like the other setters here, it stores the value unchecked and reports success.
    m_settingA = value;
    return true;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::settingC() { return m_settingC; }

bool ZuMox3ComponentAudioStreamAccessor::setSettingC(std::int32_t value)
{
    m_settingC = value;
    return true;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::settingB() { return m_settingB; }

bool ZuMox3ComponentAudioStreamAccessor::setSettingB(std::int32_t value)
{
    m_settingB = value;
    return true;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::channelCount() { return m_channelCount; }

bool ZuMox3ComponentAudioStreamAccessor::setChannelCount(std::int32_t channels)
{
    // Does not change the layout of read: after a call with 6, a stream of 2 channels still writes
    // 2 floats per frame.
    m_channelCount = channels;
    return true;
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedConstant19() { return kReservedConstant19; }
bool ZuMox3ComponentAudioStreamAccessor::reservedQuery20() { return true; }
std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedConstant21() { return 0; }
void ZuMox3ComponentAudioStreamAccessor::reservedHook22() {}
float ZuMox3ComponentAudioStreamAccessor::reservedConstant23() { return kReservedConstant23; }
void ZuMox3ComponentAudioStreamAccessor::reservedHook24() {}

// Audio thread.
std::int32_t ZuMox3ComponentAudioStreamAccessor::read(std::int32_t frames, float* buffer)
{
    // The buffer needs room for frames times the stream's channelCount floats, so 512 frames of 2
    // channels take 1024. Reads longer than kCapacityFrames are allowed, since render splits them.
    return m_stream->render(frames, buffer, *m_input, *m_output);
}

std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedConstant26() { return 0; }
std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedPassThrough27(std::int32_t value) { return value; }
std::int32_t ZuMox3ComponentAudioStreamAccessor::reservedConstant28() { return 0; }
bool ZuMox3ComponentAudioStreamAccessor::reservedQuery29() { return false; }
