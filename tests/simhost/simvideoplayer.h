#pragma once

#include "host/hostapi/ihostvideo.h"
#include "host/hostapi/ivideocallback.h"
#include "simhost/simmixerchannel.h"

#include <QVector>

namespace SimHost {

// One frame the host hands to video callbacks.
class SimVideoFrame : public Tarvik::Video::IVideoFrame
{
public:
    SimVideoFrame(std::int32_t first, std::int32_t second, std::int32_t size, void* data)
        : m_first(first), m_second(second), m_size(size), m_data(data)
    {
    }
    virtual ~SimVideoFrame() = default;

    void getSize(std::int32_t& first, std::int32_t& second) override
    {
        first = m_first;
        second = m_second;
    }
    std::int32_t dataSize() override { return m_size; }
    void* data() override { return m_data; }

private:
    std::int32_t m_first;
    std::int32_t m_second;
    std::int32_t m_size;
    void* m_data;
};

// A "Video Player" channel of the host's mixer: its node answers the video
// interface, which answers the callback registration. The host holds a
// reference to each registered callback.
class SimVideoPlayer : public SimMixerChannel,
                       public Tarvik::IHostVideo,
                       public Tarvik::IHostVideoCallbackRegistration
{
public:
    SimVideoPlayer(SimLog* log, const QString& title);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult addCallback(Tarvik::Video::IVideoCallback* callback) override;
    Tarvik::tresult removeCallback(Tarvik::Video::IVideoCallback* callback) override;

    // The host plays a frame (null: a call without one) to every
    // registered callback, on the calling thread.
    void deliver(Tarvik::Video::IVideoFrame* frame, double time);
    int callbackCount() const { return m_callbacks.size(); }
    // Callbacks registered with any player of the process.
    static int registrations();

private:
    ~SimVideoPlayer() override;

    QVector<Tarvik::Video::IVideoCallback*> m_callbacks;
};

} // namespace SimHost
