/*
 * Creates a colour picker on the colour handler that the panel's handler supplies, and places and
 * sizes it from the item's element. It keeps no state, so the template step has nothing to read.
 */
#include "controls/zugpiqcolorpicker.h"

#include "controls/panelitemattributes.h"
#include "controls/qguicolorpicker.h"
#include "controls/zuguipanel.h"
#include "framework/iguipanelitemhandler.h"

ZuGpiQColorPicker::ZuGpiQColorPicker()
    : ZuGuiPanelItem(QStringLiteral("QColorPicker"))
{
}

bool ZuGpiQColorPicker::readTemplate(const QDomElement&)
{
    return true;
}

// The result is null without a handler, so callers must be ready for an item that makes no widget.
QWidget* ZuGpiQColorPicker::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                         const QDomElement& element)
{
    // The picker edits the owner's colour: without an owner there is none.
    if (!handler)
        return nullptr;
    auto* picker = new QGuiColorPicker(panel, handler->colorHandler());
    picker->move(itemPosition(element));
    picker->setFixedSize(intAttribute(element, panelattr::width), intAttribute(element, panelattr::height));
    return picker;
}

ZuGuiPanelItem* ZuGpiQColorPicker::clone()
{
    return new ZuGpiQColorPicker;
}
