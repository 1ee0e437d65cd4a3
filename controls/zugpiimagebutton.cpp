/*
 * Reads the image button attributes into one m_fields record, which serves both the template and
 * the items built from it.
 */
#include "controls/zugpiimagebutton.h"

// m_mouseDisabledDefault must stay declared before m_fields, because defaultFields() reads it
// during initialisation.
ZuGpiImageButton::ZuGpiImageButton(const QString& typeName, bool mouseDisabled)
    : ZuGuiPanelItem(typeName)
    , m_mouseDisabledDefault(mouseDisabled)
    , m_fields(defaultFields())
{
}

bool ZuGpiImageButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::pushStyle, m_fields.pushStyle);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

const ZuGpiImageButton::Fields& ZuGpiImageButton::itemFields(const QDomElement& element)
{
    readItemFields(m_fields, element, defaultFields());
    // Refers to the shared record, so the next call changes what an earlier caller still holds.
    return m_fields;
}

ZuGpiImageButton::Fields ZuGpiImageButton::defaultFields() const
{
    Fields fields;
    fields.mouseDisabled = m_mouseDisabledDefault;
    return fields;
}
