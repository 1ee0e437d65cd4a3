/*
 * Supplies the label build path of ZuGpiQGuiLabel with a position label whose model comes from the
 * transport singleton; without a transport, the label is returned with no model set.
 */
#include "controls/zugpiqguipositionlabel.h"

#include "audio/zutransport.h"
#include "controls/panelitemattributes.h"
#include "controls/qguivaluepositionlabel.h"

namespace {

const QString kBpmStyle = QStringLiteral("bpmStyle");
const QString kPositionValue = QStringLiteral("Position");
constexpr bool kSampleFlag = false;

} // namespace

ZuGpiQGuiPositionLabel::ZuGpiQGuiPositionLabel(ZuObject* owner)
    : ZuGpiQGuiLabel(QStringLiteral("QGuiValuePositionLabel"), owner)
{
}

ZuGuiPanelItem* ZuGpiQGuiPositionLabel::clone()
{
    return new ZuGpiQGuiPositionLabel;
}

// The value parameter goes unused here, but createWidget may still take that value's text as the
// first text when the label is empty and the item has no "text".
QGuiLabel* ZuGpiQGuiPositionLabel::createLabel(QWidget* panel, const QDomElement& element, QGuiValue*)
{
    auto* label = new QGuiValuePositionLabel(panel, kSampleFlag, nullptr);
    // Read per item, never kept by a template.
    label->setBpmStyle(element.attribute(kBpmStyle) == panelattr::trueWord);
    // The position is the transport's, whatever value the item names.
    if (ZuTransport* transport = ZuTransport::instance())
        label->setModel(transport->valueByName(kPositionValue, panelattr::valueIndex));
    return label;
}
