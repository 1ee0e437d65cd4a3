#pragma once

class ZuPixelBox;

// Receives the frames of a video device. The box's data is valid only
// during the call.
class IZuVideoListener
{
public:
    virtual void videoFrame(ZuPixelBox* box, double time) = 0;

protected:
    ~IZuVideoListener() = default;
};
