#pragma once

#include "framework/zuobject.h"

class ZuMox3HostAudioClip;

namespace Tarvik {
class IHostAudioImage;
}

// Holds the image of a host clip (not counted) for its clip mirror, its
// owner. Making it updates the image when the host asks for that.
class ZuMox3HostAudioImage : public ZuObject
{
public:
    ZuMox3HostAudioImage(ZuMox3HostAudioClip* clip, Tarvik::IHostAudioImage* image);

    Tarvik::IHostAudioImage* image() const { return m_image; }
    ZuMox3HostAudioClip* clip() const { return m_clip; }

private:
    Tarvik::IHostAudioImage* m_image = nullptr;
    ZuMox3HostAudioClip* m_clip = nullptr;
};
