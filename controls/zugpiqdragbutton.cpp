#include "controls/zugpiqdragbutton.h"

#include "controls/panelitemattributes.h"
#include "controls/qdragbutton.h"
#include "controls/zuguipanel.h"

ZuGpiQDragButton::ZuGpiQDragButton()
    : ZuGuiPanelItem(QStringLiteral("QDragButton"))
{
}

bool ZuGpiQDragButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

QWidget* ZuGpiQDragButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                        const QDomElement& element)
{
    if (isBareType())
        m_fields = Fields();
    readTemplate(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new QDragButton(panel, resolvedImage(m_fields.fileName), value);
    button->move(itemPosition(element));
    button->show();
    if (m_fields.mouseDisabled)
        button->setEnabled(false);
    applyToolTip(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQDragButton::clone()
{
    return new ZuGpiQDragButton;
}
