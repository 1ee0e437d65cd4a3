#pragma once

class IZuSlideViewButtonListener;
class QWidget;

// A page button of ZuSlideViews as other views see it.
class IZuSlideViewButton
{
public:
    // Null is ignored; adding a listener twice makes it hear twice.
    virtual void addListener(IZuSlideViewButtonListener* listener) = 0;
    // Removes every registration of the listener; null is ignored.
    virtual void removeListener(IZuSlideViewButtonListener* listener) = 0;
    // The button itself.
    virtual QWidget* widget() = 0;
    virtual int height() const = 0;
    // True while the button's value is below 0.5 (its page is closed).
    virtual bool isOff() const = 0;

protected:
    ~IZuSlideViewButton() = default;
};
