#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QDragButton": a button that drags its slot's content.
class ZuGpiQDragButton : public ZuGuiPanelItem
{
public:
    ZuGpiQDragButton();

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
