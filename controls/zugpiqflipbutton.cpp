#include "controls/zugpiqflipbutton.h"

#include "controls/panelitemattributes.h"
#include "controls/qflipbutton.h"
#include "controls/zuguipanel.h"

ZuGpiQFlipButton::ZuGpiQFlipButton()
    : ZuGuiPanelItem(QStringLiteral("QFlipButton"))
{
}

bool ZuGpiQFlipButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

QWidget* ZuGpiQFlipButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    if (isBareType())
        m_fields = Fields();
    readTemplate(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new QFlipButton(panel, resolvedImage(m_fields.fileName));
    button->move(itemPosition(element));
    button->show();
    if (value)
        button->setModel(value);
    button->setEnabled(!m_fields.mouseDisabled);
    applyToolTip(button, element);
    button->setObjectName(element.attribute(panelattr::value));
    return button;
}

ZuGuiPanelItem* ZuGpiQFlipButton::clone()
{
    return new ZuGpiQFlipButton;
}
