#pragma once

#include "host/hostapi/ivideocallback.h"
#include "host/devices/zumox3hostdevice.h"

#include <QList>

#include <atomic>

class IZuVideoListener;
class ZuPixelBox;

// The mirror of a video player channel: receives the host's frames as its
// video callback and hands each, described in its pixel box, to its video
// listeners. The host may call it on a thread of its own; it takes no lock,
// so listeners are added and removed while no frame is being delivered.
class ZuMox3HostVideoDevice : public ZuMox3HostDevice, public ZuSdkCounted<Tarvik::Video::IVideoCallback>
{
public:
    ZuMox3HostVideoDevice(ZuObject* owner, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                          ZuMox3HostDeviceServer* server);
    // Unregisters the callback when it is registered.
    ~ZuMox3HostVideoDevice() override;

    using ZuObject::release;
    using ZuObject::retain;

    // Every SDK interface of the device answers FUnknown and the callback
    // with the callback, nothing else.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;

    // IVideoCallback: fills the box from the frame (a null frame leaves it
    // as it was), tells the listeners in order, then forgets the frame's
    // data, which the host may reuse once the call returns.
    void videoFrame(Tarvik::Video::IVideoFrame* frame, double time) override;

    void addVideoListener(IZuVideoListener* listener);
    void removeVideoListener(IZuVideoListener* listener);

    Tarvik::Video::IVideoCallback* callback() { return this; }
    ZuPixelBox* pixelBox() const { return m_pixelBox; }
    // Set by whoever registers the callback with the host's video
    // interface, so that destruction undoes the registration.
    void setCallbackRegistered(bool registered) { m_registered = registered; }
    bool isCallbackRegistered() const { return m_registered; }

protected:
    // The SDK count of the device's interfaces, apart from its object count.
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

private:
    void unregisterCallback();

    std::atomic<std::int32_t> m_sdkCount{1};
    QList<IZuVideoListener*> m_listeners;
    ZuPixelBox* m_pixelBox = nullptr;
    bool m_registered = false;
};
