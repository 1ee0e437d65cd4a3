#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiFaderMeter": a fader with level meters; without an owner's
// value it works on a value of its own, a child of the widget.
class ZuGpiQGuiFaderMeter : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiFaderMeter();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
};
