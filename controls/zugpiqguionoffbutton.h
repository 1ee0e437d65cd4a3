#pragma once

#include "controls/zugpiimagebutton.h"

// Item type "QGuiOnOffButton": an image button, or a text button showing the
// value's visual name when the item gives both "width" and "height".
class ZuGpiQGuiOnOffButton : public ZuGpiImageButton
{
public:
    ZuGpiQGuiOnOffButton();

    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
