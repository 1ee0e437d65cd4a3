/*
 * Builds a QGuiVuMeter from two images named by the item itself, then binds the value, places the
 * meter and gives it its tooltip.
 */
#include "controls/zugpiqguivumeter.h"

#include "controls/panelitemattributes.h"
#include "controls/qguivumeter.h"
#include "controls/zuguipanel.h"

namespace {

const QString kBack = QStringLiteral("back");
const QString kVu = QStringLiteral("vu");

} // namespace

ZuGpiQGuiVuMeter::ZuGpiQGuiVuMeter()
    : ZuGuiPanelItem(QStringLiteral("QGuiVuMeter"))
{
}

bool ZuGpiQGuiVuMeter::readTemplate(const QDomElement&)
{
    // Nothing is read from a template, since the class has no fields to hold it.
    return false;
}

QWidget* ZuGpiQGuiVuMeter::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* meter = new QGuiVuMeter(panel, resolvedImage(element.attribute(kBack)),
                                  resolvedImage(element.attribute(kVu)));
    // Without a value the meter is still created and placed, just with no model set here.
    if (value)
        meter->setModel(value);
    meter->move(itemPosition(element));
    meter->show();
    applyToolTip(meter, element);
    return meter;
}

ZuGuiPanelItem* ZuGpiQGuiVuMeter::clone()
{
    return new ZuGpiQGuiVuMeter;
}
