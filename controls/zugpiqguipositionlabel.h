#pragma once

#include "controls/zugpiqguilabel.h"

// Item type "QGuiValuePositionLabel": the transport's position, bound to
// the transport's "Position" value whatever the item names.
class ZuGpiQGuiPositionLabel : public ZuGpiQGuiLabel
{
public:
    explicit ZuGpiQGuiPositionLabel(ZuObject* owner = nullptr);

    ZuGuiPanelItem* clone() override;
    QGuiLabel* createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value) override;
};
