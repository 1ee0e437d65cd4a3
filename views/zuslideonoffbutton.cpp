/*
 * Turns the numeric value of an on/off button into calls on registered listeners. updateControl
 * lets the base class handle the value first and calls the listeners after it.
 */
#include "views/zuslideonoffbutton.h"

#include "views/izuslideviewbuttonlistener.h"

namespace {
constexpr double kButtonOnThreshold = 0.5;
}

ZuSlideOnOffButton::ZuSlideOnOffButton(QWidget* parent, QGuiValue* value, const QString& imageFile)
    : QGuiOnOffButton(parent, value, imageFile, false, true)
{
}

ZuSlideOnOffButton::~ZuSlideOnOffButton() = default;

void ZuSlideOnOffButton::addListener(IZuSlideViewButtonListener* listener)
{
    if (listener)
        m_listeners.append(listener);
}

void ZuSlideOnOffButton::removeListener(IZuSlideViewButtonListener* listener)
{
    if (listener)
        m_listeners.removeAll(listener);
}

bool ZuSlideOnOffButton::isOff() const
{
    return value() < kButtonOnThreshold;
}

void ZuSlideOnOffButton::updateControl(double value)
{
    QGuiOnOffButton::updateControl(value);
    // Walking a copy lets a listener remove itself during its call; one removed by another in the
    // same round is still called.
    const QList<IZuSlideViewButtonListener*> listeners = m_listeners;
    for (IZuSlideViewButtonListener* listener : listeners)
        listener->slideButtonChanged(value > kButtonOnThreshold);
}
