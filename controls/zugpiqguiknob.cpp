/*
 * Builds a QGuiKnob from panel XML: the file name, numMaps and alpha flag can come from a template
 * through readTemplate, and createWidget passes them through readItemFields before it looks up the
 * value and constructs the knob.
 */
#include "controls/zugpiqguiknob.h"

#include "controls/panelitemattributes.h"
#include "controls/qguiknob.h"
#include "controls/zuguipanel.h"

namespace {

const QString kUseAlpha = QStringLiteral("useAlpha");

} // namespace

ZuGpiQGuiKnob::ZuGpiQGuiKnob()
    : ZuGuiPanelItem(QStringLiteral("QGuiKnob"))
{
}

bool ZuGpiQGuiKnob::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readInt(element, panelattr::numMaps, m_fields.numMaps);
    readPositiveFlag(element, kUseAlpha, m_fields.useAlpha);
    return true;
}

QWidget* ZuGpiQGuiKnob::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* knob = new QGuiKnob(panel, value, resolvedImage(m_fields.fileName), m_fields.numMaps, m_fields.useAlpha);
    knob->update();
    knob->move(itemPosition(element));
    knob->show();
    applyToolTip(knob, element);
    return knob;
}

ZuGuiPanelItem* ZuGpiQGuiKnob::clone()
{
    // Starts from the defaults in Fields, numMaps 0 and no alpha, whatever readTemplate has set on
    // this object.
    return new ZuGpiQGuiKnob;
}
