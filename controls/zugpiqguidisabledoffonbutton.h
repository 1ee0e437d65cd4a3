#pragma once

#include "controls/zugpiimagebutton.h"

// Item type "QGuiDisabledOffOnButton": a three-state button, created
// disabled unless "mouseDisabled" says otherwise.
class ZuGpiQGuiDisabledOffOnButton : public ZuGpiImageButton
{
public:
    ZuGpiQGuiDisabledOffOnButton();

    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
