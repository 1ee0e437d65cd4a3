#include "controls/zugpiqguidisabledoffonbutton.h"

#include "controls/panelitemattributes.h"
#include "controls/qguidisabledoffonbutton.h"
#include "controls/zuguipanel.h"

ZuGpiQGuiDisabledOffOnButton::ZuGpiQGuiDisabledOffOnButton()
    : ZuGuiPanelItem(QStringLiteral("QGuiDisabledOffOnButton"))
{
}

bool ZuGpiQGuiDisabledOffOnButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

QWidget* ZuGpiQGuiDisabledOffOnButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                                    const QDomElement& element)
{
    if (isBareType())
        m_fields = Fields();
    readTemplate(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new QGuiDisabledOffOnButton(panel, resolvedImage(m_fields.fileName));
    button->move(itemPosition(element));
    button->show();
    if (value)
        button->setModel(value);
    button->setEnabled(!m_fields.mouseDisabled);
    applyToolTip(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQGuiDisabledOffOnButton::clone()
{
    return new ZuGpiQGuiDisabledOffOnButton;
}
