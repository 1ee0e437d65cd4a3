/*
 * Builds a ZuFaderMeter, one widget fed by two values, from panel XML. The images, handle size and
 * handle offsets can come from a template through readTemplate and are read over by the item in
 * createWidget. The two value names, the scale word and the position come from the item's element
 * alone.
 */
#include "controls/zugpizufadermeter.h"

#include "controls/panelitemattributes.h"
#include "controls/zufadermeter.h"
#include "controls/zuguipanel.h"

namespace {

const QString kActiveMeter = QStringLiteral("activeMeter");
const QString kWidth2 = QStringLiteral("width2");
const QString kHeight2 = QStringLiteral("height2");
const QString kHandleXoffset = QStringLiteral("handleXoffset");
const QString kHandleYoffset = QStringLiteral("handleYoffset");
const QString kFaderValue = QStringLiteral("faderValue");
const QString kMeterValue = QStringLiteral("meterValue");
const QString kScaleType = QStringLiteral("scaleType");

// The scale words, compared exactly; "suqre" is the skin's spelling.
int scaleTypeOf(const QString& word)
{
    if (word == QLatin1String("log"))
        return ZuFaderMeter::Log;
    if (word == QLatin1String("inverseLog"))
        return ZuFaderMeter::InverseLog;
    if (word == QLatin1String("suqre"))
        return ZuFaderMeter::Square;
    // Any other word, "Log" and "square" included, ends up here, as does a missing attribute.
    return ZuFaderMeter::Linear;
}

} // namespace

ZuGpiZuFaderMeter::ZuGpiZuFaderMeter()
    : ZuGuiPanelItem(QStringLiteral("ZuFaderMeter"))
{
}

bool ZuGpiZuFaderMeter::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::faderHandle, m_fields.faderHandle);
    readText(element, kActiveMeter, m_fields.activeMeter);
    readInt(element, kWidth2, m_fields.width2);
    readInt(element, kHeight2, m_fields.height2);
    readInt(element, kHandleXoffset, m_fields.handleXoffset);
    readInt(element, kHandleYoffset, m_fields.handleYoffset);
    return true;
}

QWidget* ZuGpiZuFaderMeter::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                         const QDomElement& element)
{
    readItemFields(m_fields, element);
    // Fader and meter are looked up under attribute names of their own, so the plain "value"
    // attribute has no part here.
    QGuiValue* faderValue = itemValue(handler, element, kFaderValue);
    QGuiValue* meterValue = itemValue(handler, element, kMeterValue);
    // Without a size of its own the handle takes its image's.
    const QRect handle = m_fields.width2 >= 1 && m_fields.height2 >= 1
                             ? QRect(0, 0, m_fields.width2, m_fields.height2)
                             : QRect();
    // The handle rectangle has a size only when both fields are at least 1: a width2 of 20 with a
    // height2 of 0 gives the same null QRect as 0 and 0.
    auto* meter = new ZuFaderMeter(panel, faderValue, meterValue, resolvedImage(m_fields.faderHandle),
                                   resolvedImage(m_fields.activeMeter), m_fields.handleXoffset,
                                   m_fields.handleYoffset, handle);
    // Read per item and not held in Fields, so a template cannot supply a scale.
    meter->setScaleType(scaleTypeOf(element.attribute(kScaleType)));
    meter->move(itemPosition(element));
    return meter;
}

ZuGuiPanelItem* ZuGpiZuFaderMeter::clone()
{
    return new ZuGpiZuFaderMeter;
}
