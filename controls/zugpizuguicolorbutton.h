#pragma once

#include "controls/zuguipanelitem.h"

// Item type "ZuGuiColorButton": a self-painted gradient button with a caption.
class ZuGpiZuGuiColorButton : public ZuGuiPanelItem
{
public:
    ZuGpiZuGuiColorButton();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        bool pushStyle = false;
    };
    Fields m_fields;
};
