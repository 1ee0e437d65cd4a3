/*
 * Builds a QGuiMovie from panel XML, keeping the direction of the filmstrip apart from the
 * direction of the mouse drag. readTemplate gathers both in m_fields, where one can follow the
 * other. createWidget reads the item over those fields, constructs the movie, binds the value and
 * then applies the mouse settings.
 */
#include "controls/zugpiqguimovie.h"

#include "controls/panelitemattributes.h"
#include "controls/qguimovie.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"

namespace {

const QString kMouseHorizontal = QStringLiteral("mouseHorizontal");
const QString kMouseOpposite = QStringLiteral("mouseOpposite");
const QString kFixedMouseValue = QStringLiteral("fixedMouseValue");
const QString kMouseEnabled = QStringLiteral("mouseEnabled");
// "mouseHorizontal" with this number keeps the direction "horizontal" gave.
constexpr int kKeepMouseDirection = 99;

} // namespace

ZuGpiQGuiMovie::ZuGpiQGuiMovie()
    : ZuGuiPanelItem(QStringLiteral("QGuiMovie"))
{
}

bool ZuGpiQGuiMovie::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readInt(element, panelattr::numMaps, m_fields.numMaps);
    // The order matters: "horizontal" sets both directions, then "mouseHorizontal" can change the
    // drag direction alone. With "horizontal" read as false and "mouseHorizontal" at 99, both end
    // up false; without either attribute, both keep their earlier values.
    if (element.hasAttribute(panelattr::horizontal)) {
        readPositiveFlag(element, panelattr::horizontal, m_fields.horizontal);
        m_fields.mouseHorizontal = m_fields.horizontal;
    }
    if (element.hasAttribute(kMouseHorizontal) && element.attribute(kMouseHorizontal).toInt() != kKeepMouseDirection)
        readPositiveFlag(element, kMouseHorizontal, m_fields.mouseHorizontal);
    readPositiveFlag(element, kMouseOpposite, m_fields.mouseOpposite);
    if (element.hasAttribute(kFixedMouseValue))
        m_fields.fixedMouseValue = element.attribute(kFixedMouseValue).toDouble();
    readUnlessFalse(element, kMouseEnabled, m_fields.mouseEnabled);
    return true;
}

QWidget* ZuGpiQGuiMovie::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* movie = new QGuiMovie(panel, imagePath(m_fields.fileName), m_fields.numMaps, m_fields.horizontal,
                                m_fields.mouseOpposite);
    // The constructor is given only the filmstrip's direction, so the drag direction is set
    // separately.
    movie->setMouseHorizontal(m_fields.mouseHorizontal);
    movie->setModel(value);
    movie->move(itemPosition(element));
    movie->show();
    if (m_fields.fixedMouseValue >= 0.0)
        movie->setFixedMouseValue(m_fields.fixedMouseValue);
    if (!m_fields.mouseEnabled)
        movie->setMouseDisabled(true);
    applyToolTip(movie, element);
    return movie;
}

ZuGuiPanelItem* ZuGpiQGuiMovie::clone()
{
    return new ZuGpiQGuiMovie;
}
