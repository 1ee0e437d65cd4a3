/*
 * Builds a fader from two images, an optional track size and an optional exponential scale.
 * readTemplate() and createWidget() work on the same m_fields, so what a template set can carry
 * over to its items.
 */
#include "controls/zugpiqguifader.h"

#include "controls/panelitemattributes.h"
#include "controls/qguifader.h"
#include "controls/zuguipanel.h"

namespace {

const QString kExpScale = QStringLiteral("expScale");
constexpr bool kHandleHalfTransparent = false;

} // namespace

ZuGpiQGuiFader::ZuGpiQGuiFader()
    : ZuGuiPanelItem(QStringLiteral("QGuiFader"))
{
}

bool ZuGpiQGuiFader::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::faderBack, m_fields.faderBack);
    readText(element, panelattr::faderHandle, m_fields.faderHandle);
    // Width and height count as a pair: 20 by 120 gives a track of that size, while 20 by 0 passes
    // a null rectangle to the fader.
    readInt(element, panelattr::width, m_fields.width);
    readInt(element, panelattr::height, m_fields.height);
    readPositiveFlag(element, kExpScale, m_fields.expScale);
    return true;
}

QWidget* ZuGpiQGuiFader::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    // Without a size of its own the track takes the background's.
    const QRect track = m_fields.width >= 1 && m_fields.height >= 1
                            ? QRect(0, 0, m_fields.width, m_fields.height)
                            : QRect();
    auto* fader = new QGuiFader(panel, resolvedImage(m_fields.faderBack), resolvedImage(m_fields.faderHandle),
                                kHandleHalfTransparent, track, QPoint(0, 0));
    if (value)
        fader->setModel(value);
    fader->move(itemPosition(element));
    fader->show();
    applyToolTip(fader, element);
    // The scale is switched on here but never off; without the flag the fader keeps the scale it
    // was built with.
    if (m_fields.expScale)
        fader->setExpScale(true);
    return fader;
}

ZuGuiPanelItem* ZuGpiQGuiFader::clone()
{
    // A new object with empty fields; the template's fields are not copied.
    return new ZuGpiQGuiFader;
}
