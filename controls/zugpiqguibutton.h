#pragma once

#include "controls/zugpiimagebutton.h"

// Item type "QGuiButton": a three-frame image button.
class ZuGpiQGuiButton : public ZuGpiImageButton
{
public:
    ZuGpiQGuiButton();

    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
