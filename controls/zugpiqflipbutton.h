#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QFlipButton": a button that flips its value on release, named
// after its value.
class ZuGpiQFlipButton : public ZuGuiPanelItem
{
public:
    ZuGpiQFlipButton();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        bool mouseDisabled = false;
    };
    Fields m_fields;
};
