/*
 * Supplies the label build path of ZuGpiQGuiLabel with a QLabelOptionMenu.
 */
#include "controls/zugpiqlabeloptionmenu.h"

#include "controls/qlabeloptionmenu.h"

ZuGpiQLabelOptionMenu::ZuGpiQLabelOptionMenu(ZuObject* owner)
    : ZuGpiQGuiLabel(QStringLiteral("QLabelOptionMenu"), owner)
{
}

ZuGuiPanelItem* ZuGpiQLabelOptionMenu::clone()
{
    return new ZuGpiQLabelOptionMenu;
}

QGuiLabel* ZuGpiQLabelOptionMenu::createLabel(QWidget* panel, const QDomElement&, QGuiValue* value)
{
    // The same file name is used again in createWidget, which sets it as the background image.
    auto* menu = new QLabelOptionMenu(panel, resolvedImage(m_fields.fileName));
    if (value)
        menu->attachValue(value);
    return menu;
}
