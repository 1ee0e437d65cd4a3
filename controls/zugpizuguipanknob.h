#pragma once

#include "controls/zuguipanelitem.h"

// Item type "ZuGuiPanKnob": the pan knob, its value text as tooltip.
class ZuGpiZuGuiPanKnob : public ZuGuiPanelItem
{
public:
    ZuGpiZuGuiPanKnob();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        int numMaps = 0;
    };
    Fields m_fields;
};
