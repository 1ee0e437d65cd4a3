#pragma once

#include "controls/zuguipanelitem.h"

// Item type "ZuFaderMeter": a fader whose track is a level meter, bound to
// a fader value and a meter value.
class ZuGpiZuFaderMeter : public ZuGuiPanelItem
{
public:
    ZuGpiZuFaderMeter();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString faderHandle;
        QString activeMeter;
        int width2 = 0;
        int height2 = 0;
        int handleXoffset = 0;
        int handleYoffset = 0;
    };
    Fields m_fields;
};
