#include "controls/zugpizuguipanknob.h"

#include "controls/panelitemattributes.h"
#include "controls/zuguipanel.h"
#include "controls/zuguipanknob.h"
#include "framework/imagepath.h"

#include <QFileInfo>

namespace {

const QString kValueLabel = QStringLiteral("Pan");
constexpr int kPanRange = 200;
constexpr bool kKeepAlpha = false;

// A name that is a file as written (a disk path) is used as it is; any
// other name is a bundle image, as with every other item.
QString knobImage(const QString& fileName)
{
    if (fileName.isEmpty() || QFileInfo::exists(fileName))
        return fileName;
    return imagePath(fileName);
}

} // namespace

ZuGpiZuGuiPanKnob::ZuGpiZuGuiPanKnob()
    : ZuGuiPanelItem(QStringLiteral("ZuGuiPanKnob"))
{
}

bool ZuGpiZuGuiPanKnob::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readInt(element, panelattr::numMaps, m_fields.numMaps);
    return true;
}

QWidget* ZuGpiZuGuiPanKnob::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                         const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* knob = new ZuGuiPanKnob(panel, value, knobImage(m_fields.fileName), m_fields.numMaps, kKeepAlpha);
    knob->setValueLabel(kValueLabel);
    knob->update();
    knob->move(itemPosition(element));
    knob->setPanRange(kPanRange);
    knob->setValueToolTipEnabled(true);
    knob->show();
    return knob;
}

ZuGuiPanelItem* ZuGpiZuGuiPanKnob::clone()
{
    return new ZuGpiZuGuiPanKnob;
}
