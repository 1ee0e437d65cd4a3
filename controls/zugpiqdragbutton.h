#pragma once

#include "controls/zugpiimagebutton.h"

// Item type "QDragButton": a button that drags its slot's content.
class ZuGpiQDragButton : public ZuGpiImageButton
{
public:
    ZuGpiQDragButton();

    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
