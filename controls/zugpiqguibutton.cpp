/*
 * Builds an image button with an optional push style, attaches its value and leaves the closing
 * steps to the base class.
 */
#include "controls/zugpiqguibutton.h"

#include "controls/qguibutton.h"
#include "controls/zuguipanel.h"

ZuGpiQGuiButton::ZuGpiQGuiButton()
    : ZuGpiImageButton(QStringLiteral("QGuiButton"))
{
}

QWidget* ZuGpiQGuiButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    const Fields& fields = itemFields(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new QGuiButton(panel, resolvedImage(fields.fileName), fields.pushStyle);
    button->move(itemPosition(element));
    button->show();
    if (value)
        button->attachValue(value);
    // Uses the mouseDisabled flag that itemFields() stored, so it must come after that call. It
    // locks the button instead of disabling it.
    finishLockableButton(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQGuiButton::clone()
{
    return new ZuGpiQGuiButton;
}
