/*
 * Declares the panel item that makes a QColorMeter; it has no fields, since createWidget() reads
 * the element directly.
 */
#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QColorMeter": a colour-blended level bar.
class ZuGpiQColorMeter : public ZuGuiPanelItem
{
public:
    ZuGpiQColorMeter();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
