#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiButton": a three-frame image button.
class ZuGpiQGuiButton : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiButton();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        bool pushStyle = false;
        bool mouseDisabled = false;
    };
    Fields m_fields;
};
