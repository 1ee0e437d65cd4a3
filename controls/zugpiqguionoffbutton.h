#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiOnOffButton": an image button, or a text button showing the
// value's visual name when the item gives both "width" and "height".
class ZuGpiQGuiOnOffButton : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiOnOffButton();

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
