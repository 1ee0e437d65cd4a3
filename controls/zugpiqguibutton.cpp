#include "controls/zugpiqguibutton.h"

#include "controls/panelitemattributes.h"
#include "controls/qguibutton.h"
#include "controls/zuguipanel.h"

ZuGpiQGuiButton::ZuGpiQGuiButton()
    : ZuGuiPanelItem(QStringLiteral("QGuiButton"))
{
}

bool ZuGpiQGuiButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::pushStyle, m_fields.pushStyle);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

QWidget* ZuGpiQGuiButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    if (isBareType())
        m_fields = Fields();
    readTemplate(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new QGuiButton(panel, resolvedImage(m_fields.fileName), m_fields.pushStyle);
    button->move(itemPosition(element));
    button->show();
    if (value)
        button->attachValue(value);
    const QString opacity = element.attribute(panelattr::disabledOpacity);
    if (!opacity.isEmpty())
        button->setDisabledOpacity(opacity.toFloat());
    button->setLocked(m_fields.mouseDisabled);
    applyToolTip(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQGuiButton::clone()
{
    return new ZuGpiQGuiButton;
}
