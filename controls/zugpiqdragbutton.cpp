/*
 * Builds a drag button from the shared image button fields and the item's value.
 */
#include "controls/zugpiqdragbutton.h"

#include "controls/qdragbutton.h"
#include "controls/zuguipanel.h"

ZuGpiQDragButton::ZuGpiQDragButton()
    : ZuGpiImageButton(QStringLiteral("QDragButton"))
{
}

QWidget* ZuGpiQDragButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                        const QDomElement& element)
{
    const Fields& fields = itemFields(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    // The value goes in through the constructor, whereas createModelButton() passes panel and
    // image alone and binds with setModel(). That is why the steps are spelled out here.
    auto* button = new QDragButton(panel, resolvedImage(fields.fileName), value);
    button->move(itemPosition(element));
    button->show();
    if (fields.mouseDisabled)
        button->setEnabled(false);
    applyToolTip(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQDragButton::clone()
{
    return new ZuGpiQDragButton;
}
