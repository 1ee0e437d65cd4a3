/*
 * Builds a QGuiImage from panel XML: readTemplate fills m_fields, createWidget runs readItemFields
 * over them with the item's element and hands the resulting name to the widget through imagePath.
 */
#include "controls/zugpiqguiimage.h"

#include "controls/panelitemattributes.h"
#include "controls/qguiimage.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"

ZuGpiQGuiImage::ZuGpiQGuiImage()
    : ZuGuiPanelItem(QStringLiteral("QGuiImage"))
{
}

bool ZuGpiQGuiImage::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    return true;
}

QWidget* ZuGpiQGuiImage::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler*, const QDomElement& element)
{
    readItemFields(m_fields, element);
    // Not resolved: an empty name gives the bundle's folder, which loads nothing.
    auto* image = new QGuiImage(panel, imagePath(m_fields.fileName));
    image->move(itemPosition(element));
    image->show();
    return image;
}

ZuGuiPanelItem* ZuGpiQGuiImage::clone()
{
    // m_fields is not copied, so a clone starts with an empty file name.
    return new ZuGpiQGuiImage;
}
