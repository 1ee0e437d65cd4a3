/*
 * A simulated mixer channel that keeps a list of video callbacks and plays frames to them in
 * registration order. Adding and removing pair one reference and one step of a process-wide count
 * with each list entry, and the destructor settles both for the entries left.
 */
#include "simhost/simvideoplayer.h"

#include <atomic>

namespace SimHost {

namespace {

const QString kRegistrationInterface = QStringLiteral("IHostVideoCallbackRegistration");
std::atomic<int> s_registrations{0};

} // namespace

SimVideoPlayer::SimVideoPlayer(SimLog* log, const QString& title)
    : SimMixerChannel(log, "Video Player", title, SimMixerChannel::channelParameters("Video Player"))
{
    answer(Tarvik::IHostVideo::iid, static_cast<Tarvik::IHostVideo*>(this));
    answer(Tarvik::IHostVideoCallbackRegistration::iid, static_cast<Tarvik::IHostVideoCallbackRegistration*>(this));
    SimObject::nameId(Tarvik::IHostVideo::iid, QStringLiteral("IHostVideo"));
    SimObject::nameId(Tarvik::IHostVideoCallbackRegistration::iid, kRegistrationInterface);
}

SimVideoPlayer::~SimVideoPlayer()
{
    for (Tarvik::Video::IVideoCallback* callback : qAsConst(m_callbacks)) {
        callback->release();
        --s_registrations;
    }
}

int SimVideoPlayer::registrations()
{
    return s_registrations.load();
}

Tarvik::tresult SimVideoPlayer::addCallback(Tarvik::Video::IVideoCallback* callback)
{
    logCall(kRegistrationInterface, QStringLiteral("addCallback"));
    // A duplicate is refused before a reference is taken, so one removeCallback undoes one
    // successful addCallback.
    if (!callback || m_callbacks.contains(callback))
        return Tarvik::kResultFalse;
    callback->addRef();
    m_callbacks.append(callback);
    ++s_registrations;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimVideoPlayer::removeCallback(Tarvik::Video::IVideoCallback* callback)
{
    logCall(kRegistrationInterface, QStringLiteral("removeCallback"));
    // Null or an unknown pointer is not in the list, so nothing is released or counted down for
    // it.
    if (!m_callbacks.removeOne(callback))
        return Tarvik::kResultFalse;
    callback->release();
    --s_registrations;
    return Tarvik::kResultOk;
}

void SimVideoPlayer::deliver(Tarvik::Video::IVideoFrame* frame, double time)
{
    // The copy keeps the loop valid when a callback changes the list; one added meanwhile starts
    // with the next frame.
    const QVector<Tarvik::Video::IVideoCallback*> callbacks = m_callbacks;
    for (Tarvik::Video::IVideoCallback* callback : callbacks)
        callback->videoFrame(frame, time);
}

} // namespace SimHost
