/*
 * Creates a background label from the fields in m_fields and the item's element, then ties it to
 * its value when there is one.
 */
#include "controls/zugpiqbackgroundlabel.h"

#include "controls/panelitemattributes.h"
#include "controls/qbackgroundlabel.h"
#include "framework/qguivalue.h"

ZuGpiQBackgroundLabel::ZuGpiQBackgroundLabel(ZuObject* owner)
    : ZuGpiQGuiLabel(QStringLiteral("QBackgroundLabel"), owner)
{
}

ZuGuiPanelItem* ZuGpiQBackgroundLabel::clone()
{
    // The copy starts with no owner and does not take over this object's fields.
    return new ZuGpiQBackgroundLabel;
}

QGuiLabel* ZuGpiQBackgroundLabel::createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value)
{
    auto* label = new QBackgroundLabel(panel, resolvedImage(m_fields.fileName));
    if (!m_fields.fileName.isEmpty()) {
        // Kept on the item object: a template paints its background from now on.
        m_fields.paintBackground = true;
        label->setPaintBackground(true);
    }
    label->setFixedSize(m_fields.width, m_fields.height);
    // Read from the element itself, so the name is set even when no value was found for it.
    const QString valueName = element.attribute(panelattr::value);
    if (!valueName.isEmpty())
        label->setObjectName(valueName);
    if (value) {
        label->attachValue(value);
        label->setLabelText(value->text());
    }
    return label;
}
