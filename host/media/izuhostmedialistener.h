#pragma once

class IZuHostMedia;

// Told when a host media's colour changed.
class IZuHostMediaListener
{
public:
    virtual void mediaColorChanged(IZuHostMedia* media) = 0;

protected:
    ~IZuHostMediaListener() = default;
};
