#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiVuMeter": a level meter drawn lit over unlit.
class ZuGpiQGuiVuMeter : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiVuMeter();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
