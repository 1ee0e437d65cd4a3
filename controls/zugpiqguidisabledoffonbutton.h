#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiDisabledOffOnButton": a three-state button, created
// disabled unless "mouseDisabled" says otherwise.
class ZuGpiQGuiDisabledOffOnButton : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiDisabledOffOnButton();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        bool mouseDisabled = true;
    };
    Fields m_fields;
};
