/*
 * Builds its button entirely through createModelButton() and differs from its sibling types in the
 * default for mouseDisabled.
 */
#include "controls/zugpiqguidisabledoffonbutton.h"

#include "controls/qguidisabledoffonbutton.h"
#include "controls/zuguipanel.h"

namespace {

// Disabled unless the item says otherwise.
constexpr bool kMouseDisabled = true;

} // namespace

// The default goes in through the constructor, so a clone gets it too, and an unmarked item ends
// in setEnabled(false).
ZuGpiQGuiDisabledOffOnButton::ZuGpiQGuiDisabledOffOnButton()
    : ZuGpiImageButton(QStringLiteral("QGuiDisabledOffOnButton"), kMouseDisabled)
{
}

QWidget* ZuGpiQGuiDisabledOffOnButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                                    const QDomElement& element)
{
    return createModelButton<QGuiDisabledOffOnButton>(panel, handler, element);
}

ZuGuiPanelItem* ZuGpiQGuiDisabledOffOnButton::clone()
{
    return new ZuGpiQGuiDisabledOffOnButton;
}
