/*
 * Supplies the label build path of ZuGpiQGuiLabel with a QGuiValueLabel that already carries its
 * value's text.
 */
#include "controls/zugpiqguivaluelabel.h"

#include "controls/qguivaluelabel.h"
#include "framework/qguivalue.h"

ZuGpiQGuiValueLabel::ZuGpiQGuiValueLabel(ZuObject* owner)
    : ZuGpiQGuiLabel(QStringLiteral("QGuiValueLabel"), owner)
{
}

ZuGuiPanelItem* ZuGpiQGuiValueLabel::clone()
{
    return new ZuGpiQGuiValueLabel;
}

QGuiLabel* ZuGpiQGuiValueLabel::createLabel(QWidget* panel, const QDomElement&, QGuiValue* value)
{
    auto* label = new QGuiValueLabel(panel, value);
    label->setPercentDisplay(m_fields.percentDisplay);
    if (value) {
        label->attachValue(value);
        // Because of this text, createWidget looks at the "text" attribute only when the value's
        // own text is empty.
        label->setLabelText(value->text());
    }
    return label;
}
