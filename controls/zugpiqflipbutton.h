#pragma once

#include "controls/zugpiimagebutton.h"

// Item type "QFlipButton": a button that flips its value on release, named
// after its value.
class ZuGpiQFlipButton : public ZuGpiImageButton
{
public:
    ZuGpiQFlipButton();

    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
