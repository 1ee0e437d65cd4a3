#pragma once

#include "controls/qguionoffbutton.h"
#include "views/izuslideviewbutton.h"

#include <QList>

// The toggle button of one ZuSlideViews page; tells its listeners when its
// value switches.
class ZuSlideOnOffButton : public QGuiOnOffButton, public IZuSlideViewButton
{
public:
    // A toggle over the image's two frames stacked one above the other.
    ZuSlideOnOffButton(QWidget* parent, QGuiValue* value, const QString& imageFile);
    ~ZuSlideOnOffButton() override;

    void addListener(IZuSlideViewButtonListener* listener) override;
    void removeListener(IZuSlideViewButtonListener* listener) override;
    QWidget* widget() override { return this; }
    int height() const override { return QGuiOnOffButton::height(); }
    bool isOff() const override;

    // Repaints, then tells each listener (over a copy, in registration order).
    void updateControl(double value) override;

private:
    QList<IZuSlideViewButtonListener*> m_listeners;
};
