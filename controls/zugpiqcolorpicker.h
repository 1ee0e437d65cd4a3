#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QColorPicker": the owner's colour field; made only for a panel
// with a handler.
class ZuGpiQColorPicker : public ZuGuiPanelItem
{
public:
    ZuGpiQColorPicker();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
