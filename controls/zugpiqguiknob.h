#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiKnob": a filmstrip knob bound to a value.
class ZuGpiQGuiKnob : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiKnob();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        int numMaps = 0;
        bool useAlpha = false;
    };
    Fields m_fields;
};
