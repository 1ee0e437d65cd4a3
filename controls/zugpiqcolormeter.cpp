/*
 * Builds a colour meter straight from an item's element: colours and direction go into the
 * constructor, then position, size and value follow. Nothing is kept between items, so the
 * template step reads nothing.
 */
#include "controls/zugpiqcolormeter.h"

#include "controls/panelitemattributes.h"
#include "controls/qcolormeter.h"
#include "controls/zuguipanel.h"

#include <QColor>

namespace {

const QString kPassiveColor = QStringLiteral("passiveColor");
const QString kActiveColor = QStringLiteral("activeColor");

} // namespace

ZuGpiQColorMeter::ZuGpiQColorMeter()
    : ZuGuiPanelItem(QStringLiteral("QColorMeter"))
{
}

bool ZuGpiQColorMeter::readTemplate(const QDomElement&)
{
    return false;
}

QWidget* ZuGpiQColorMeter::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    // A missing colour attribute yields an empty string and with it an invalid QColor. The bar is
    // horizontal when the attribute equals trueWord exactly.
    auto* meter = new QColorMeter(panel, QColor(element.attribute(kPassiveColor)),
                                  QColor(element.attribute(kActiveColor)),
                                  QColor(element.attribute(panelattr::backgroundColor)),
                                  element.attribute(panelattr::horizontal) == panelattr::trueWord);
    meter->move(itemPosition(element));
    // The size is fixed when both numbers are positive; 40 by 0 leaves the meter its own size.
    const int width = intAttribute(element, panelattr::width);
    const int height = intAttribute(element, panelattr::height);
    if (width > 0 && height > 0)
        meter->setFixedSize(width, height);
    if (QGuiValue* value = itemValue(handler, element, panelattr::value))
        meter->setModel(value);
    return meter;
}

ZuGuiPanelItem* ZuGpiQColorMeter::clone()
{
    return new ZuGpiQColorMeter;
}
