/*
 * Receives frames from the host and passes them to listeners through one reused pixel box. Whoever
 * registers the callback reports it with setCallbackRegistered(), and the destructor uses that
 * flag to unregister. The callback's reference count is separate from the object's own and does
 * not control its lifetime.
 */
#include "host/devices/zumox3hostvideodevice.h"

#include "host/hostapi/ihostvalue.h"
#include "host/hostapi/ihostvideo.h"
#include "host/access/hostinterface.h"
#include "host/devices/izuhostdevice.h"
#include "host/devices/izuvideolistener.h"
#include "host/devices/zupixelbox.h"

ZuMox3HostVideoDevice::ZuMox3HostVideoDevice(ZuObject* owner, Tarvik::IHostValue* hostNode,
                                             Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* server)
    : ZuMox3HostDevice(owner, IZuHostDevice::kVideoPlayer, hostNode, contextSource, server)
    , m_pixelBox(new ZuPixelBox(this))
{
}

ZuMox3HostVideoDevice::~ZuMox3HostVideoDevice()
{
    // The callback is removed before the pixel box is released, because videoFrame() writes into
    // that box.
    if (m_registered)
        unregisterCallback();
    m_pixelBox->release();
    m_pixelBox = nullptr;
}

void ZuMox3HostVideoDevice::unregisterCallback()
{
    auto* video = queryHost<Tarvik::IHostVideo>(hostNode());
    // The registration interface is asked of the video interface, not of the host node, so two
    // references are held and both are given back below.
    auto* registration = queryHost<Tarvik::IHostVideoCallbackRegistration>(video);
    if (registration)
        registration->removeCallback(this);
    m_registered = false;
    releaseInterface(registration);
    releaseInterface(video);
}

Tarvik::tresult ZuMox3HostVideoDevice::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::Video::IVideoCallback::iid) {
        // The caller receives a counted reference; for an unknown interface the pointer is set to
        // null instead.
        sdkAddRef();
        *obj = static_cast<Tarvik::Video::IVideoCallback*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3HostVideoDevice::sdkAddRef()
{
    return ++m_sdkCount;
}

std::int32_t ZuMox3HostVideoDevice::sdkRelease()
{
    // Reaching zero deletes nothing; the object lives until its owner's release() ends it.
    return --m_sdkCount;
}

void ZuMox3HostVideoDevice::videoFrame(Tarvik::Video::IVideoFrame* frame, double time)
{
    if (m_pixelBox && frame) {
        // Zero stays as the size if getSize() leaves the values unwritten.
        std::int32_t first = 0;
        std::int32_t second = 0;
        frame->getSize(first, second);
        m_pixelBox->setDimensions(first, second);
        m_pixelBox->setData(frame->data(), frame->dataSize());
    }
    // Iterates over a copy so that a listener may add or remove listeners during its call. The
    // contains() check skips one removed by an earlier listener, and one added now waits for the
    // next frame.
    const QList<IZuVideoListener*> listeners = m_listeners;
    for (IZuVideoListener* listener : listeners) {
        if (m_listeners.contains(listener))
            listener->videoFrame(m_pixelBox, time);
    }
    if (m_pixelBox)
        m_pixelBox->clearData();
}

void ZuMox3HostVideoDevice::addVideoListener(IZuVideoListener* listener)
{
    // Null and duplicates are ignored, so a listener added twice is told once per frame and a
    // single removal suffices.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3HostVideoDevice::removeVideoListener(IZuVideoListener* listener)
{
    m_listeners.removeAll(listener);
}
