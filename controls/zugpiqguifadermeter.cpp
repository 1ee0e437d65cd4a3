/*
 * Builds a fader with meters from an item's element. The fader value comes from the owner or,
 * failing that, is created here and handed to the widget; the meter values come from the handler.
 * Both must be ready before the widget, whose constructor takes them. Nothing is stored in the
 * item object.
 */
#include "controls/zugpiqguifadermeter.h"

#include "controls/panelitemattributes.h"
#include "controls/qguifadermeter.h"
#include "controls/zuguipanel.h"
#include "framework/iguipanelitemhandler.h"
#include "framework/qguivalue.h"

namespace {

const QString kMeter = QStringLiteral("meter");
const QString kNumMeterSegments = QStringLiteral("numMeterSegments");
const QString kNumMeterValues = QStringLiteral("numMeterValues");
const QString kOrientation = QStringLiteral("orientation");
const QString kMargin = QStringLiteral("margin");
const QString kVuXoffset = QStringLiteral("vuXoffset");
const QString kVuYoffset = QStringLiteral("vuYoffset");
const QString kUseGuiMeter = QStringLiteral("useGuiMeter");
const QString kHorizontalWord = QStringLiteral("horizontal");
constexpr int kDefaultMeterSegments = 1;
constexpr int kDefaultMeterValues = 1;
// The type of the value a fader meter makes when its owner has none.
constexpr int kOwnValueType = 0;

} // namespace

ZuGpiQGuiFaderMeter::ZuGpiQGuiFaderMeter()
    : ZuGuiPanelItem(QStringLiteral("QGuiFaderMeter"))
{
}

bool ZuGpiQGuiFaderMeter::readTemplate(const QDomElement&)
{
    return false;
}

QWidget* ZuGpiQGuiFaderMeter::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                           const QDomElement& element)
{
    // Set when the value is made here. A value from the owner must not be given to the widget,
    // which would delete it along with itself.
    QGuiValue* ownValue = nullptr;
    QGuiValue* faderValue = itemValue(handler, element, panelattr::value);
    if (!faderValue) {
        // Has no parent yet because the widget does not exist. Once it is the widget's child, Qt
        // deletes it after the widget's own destructor has run.
        ownValue = new QGuiValue(kOwnValueType);
        faderValue = ownValue;
    }
    // Stays empty without a handler, so the widget is then built with no meter values.
    QList<QGuiValue*> meterValues;
    if (handler) {
        // The meters are looked up under the fader value's name, one of them unless the item gives
        // another number.
        meterValues = handler->meterValues(element.attribute(panelattr::value),
                                           intAttribute(element, kNumMeterValues, kDefaultMeterValues));
    }
    // Orientation and useGuiMeter are exact word matches, so a missing or differently spelled word
    // counts as not horizontal and as false.
    auto* faderMeter = new QGuiFaderMeter(
        panel, resolvedImage(element.attribute(panelattr::faderBack)),
        resolvedImage(element.attribute(panelattr::faderHandle)), resolvedImage(element.attribute(kMeter)),
        intAttribute(element, kNumMeterSegments, kDefaultMeterSegments), faderValue, meterValues,
        element.attribute(kOrientation) == kHorizontalWord, intAttribute(element, kMargin),
        intAttribute(element, kVuXoffset), intAttribute(element, kVuYoffset),
        element.attribute(kUseGuiMeter) == panelattr::trueWord);
    // A value of its own belongs to no container: it goes with the widget.
    if (ownValue)
        ownValue->setParent(faderMeter);
    faderMeter->move(itemPosition(element));
    faderMeter->show();
    applyToolTip(faderMeter, element);
    return faderMeter;
}

ZuGuiPanelItem* ZuGpiQGuiFaderMeter::clone()
{
    return new ZuGpiQGuiFaderMeter;
}
