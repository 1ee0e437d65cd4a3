#pragma once

#include "controls/zugpiqguilabel.h"

// Item type "QLabelOptionMenu": a label that pops up its value's menu items.
class ZuGpiQLabelOptionMenu : public ZuGpiQGuiLabel
{
public:
    explicit ZuGpiQLabelOptionMenu(ZuObject* owner = nullptr);

    ZuGuiPanelItem* clone() override;
    QGuiLabel* createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value) override;
};
