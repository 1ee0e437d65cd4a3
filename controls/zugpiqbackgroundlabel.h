#pragma once

#include "controls/zugpiqguilabel.h"

// Item type "QBackgroundLabel": a label on a background image, named after
// its value.
class ZuGpiQBackgroundLabel : public ZuGpiQGuiLabel
{
public:
    explicit ZuGpiQBackgroundLabel(ZuObject* owner = nullptr);

    ZuGuiPanelItem* clone() override;
    QGuiLabel* createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value) override;
};
