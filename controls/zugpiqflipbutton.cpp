/*
 * Builds a flip button through the shared createModelButton() and names it after the item's value
 * attribute, whether or not such a value was found.
 */
#include "controls/zugpiqflipbutton.h"

#include "controls/qflipbutton.h"
#include "controls/zuguipanel.h"

ZuGpiQFlipButton::ZuGpiQFlipButton()
    : ZuGpiImageButton(QStringLiteral("QFlipButton"))
{
}

QWidget* ZuGpiQFlipButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    auto* button = createModelButton<QFlipButton>(panel, handler, element);
    button->setObjectName(element.attribute(panelattr::value));
    return button;
}

ZuGuiPanelItem* ZuGpiQFlipButton::clone()
{
    return new ZuGpiQFlipButton;
}
