#pragma once

#include "controls/zugpiqguilabel.h"

// Item type "QGuiValueLabel": a label showing its value as text or percentage.
class ZuGpiQGuiValueLabel : public ZuGpiQGuiLabel
{
public:
    explicit ZuGpiQGuiValueLabel(ZuObject* owner = nullptr);

    ZuGuiPanelItem* clone() override;
    QGuiLabel* createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value) override;
};
