#pragma once

// Told when a slide button switches.
class IZuSlideViewButtonListener
{
public:
    // on: the button's value is now above 0.5.
    virtual void slideButtonChanged(bool on) = 0;

protected:
    ~IZuSlideViewButtonListener() = default;
};
