/*
 * Holds the process-wide list of item types and the parts they share: template handling, name
 * lookup and attribute reading. The types must be registered before templates can be added;
 * addTemplate then clones a type, names the clone and lets it read its presets, and findItem later
 * resolves an item's type name to the type or one of those clones. Each type owns its templates,
 * so releasing the types frees both.
 */
#include "controls/zuguipanelitem.h"

#include "controls/panelitemattributes.h"
#include "controls/zugpiqbackgroundlabel.h"
#include "controls/zugpiqcolormeter.h"
#include "controls/zugpiqcolorpicker.h"
#include "controls/zugpiqdragbutton.h"
#include "controls/zugpiqflipbutton.h"
#include "controls/zugpiqguibutton.h"
#include "controls/zugpiqguidisabledoffonbutton.h"
#include "controls/zugpiqguifader.h"
#include "controls/zugpiqguifadermeter.h"
#include "controls/zugpiqguiimage.h"
#include "controls/zugpiqguiknob.h"
#include "controls/zugpiqguilabel.h"
#include "controls/zugpiqguimovie.h"
#include "controls/zugpiqguionoffbutton.h"
#include "controls/zugpiqguipositionlabel.h"
#include "controls/zugpiqguivaluelabel.h"
#include "controls/zugpiqguivumeter.h"
#include "controls/zugpiqlabeloptionmenu.h"
#include "controls/zugpizufadermeter.h"
#include "controls/zugpizuguicolorbutton.h"
#include "controls/zugpizuguipanknob.h"
#include "framework/iguipanelitemhandler.h"
#include "framework/imagepath.h"

#include <QWidget>

namespace {

// One object of each item type, GUI thread only.
QList<ZuGuiPanelItem*> s_itemTypes;

} // namespace

ZuGuiPanelItem::ZuGuiPanelItem(const QString& typeName)
    : m_typeName(typeName)
{
}

ZuGuiPanelItem::~ZuGuiPanelItem()
{
    qDeleteAll(m_templates);
}

QString ZuGuiPanelItem::name() const
{
    return m_name;
}

QString ZuGuiPanelItem::typeName() const
{
    return m_typeName;
}

void ZuGuiPanelItem::setName(const QString& name)
{
    m_name = name;
}

bool ZuGuiPanelItem::addTemplate(const QString& templateName, const QDomElement& element)
{
    // Each build offers the skin's templates again while the types live on, so a known name is an
    // expected case and not a failure.
    for (const ZuGuiPanelItem* existing : qAsConst(m_templates)) {
        if (existing->name() == templateName)
            return true;
    }
    ZuGuiPanelItem* made = clone();
    if (!made)
        return false;
    // Listed before it is read, so the clone stays registered and owned even when readTemplate
    // answers false. The name is set first too, so isBareType is already false during the read
    // unless the name is empty.
    m_templates.append(made);
    made->setName(templateName);
    return made->readTemplate(element);
}

ZuGuiPanelItem* ZuGuiPanelItem::findItem(const QString& name)
{
    // The type's own name wins over a template that was given the same name.
    if (name == m_typeName)
        return this;
    for (ZuGuiPanelItem* made : qAsConst(m_templates)) {
        if (made->name() == name)
            return made;
    }
    return nullptr;
}

void ZuGuiPanelItem::registerItemTypes(ZuObject* owner)
{
    if (!s_itemTypes.isEmpty())
        return;
    // The order matters because createItems takes the first match: a template name registered
    // under both ZuGpiQGuiKnob and ZuGpiQGuiFader resolves to the knob's.
    s_itemTypes = {
        new ZuGpiQGuiImage,
        new ZuGpiQGuiKnob,
        new ZuGpiQGuiFader,
        new ZuGpiZuGuiPanKnob,
        new ZuGpiQGuiMovie,
        new ZuGpiQGuiLabel(owner),
        new ZuGpiQGuiValueLabel(owner),
        new ZuGpiQLabelOptionMenu(owner),
        new ZuGpiQBackgroundLabel(owner),
        new ZuGpiQGuiPositionLabel(owner),
        new ZuGpiQDragButton,
        new ZuGpiQGuiOnOffButton,
        new ZuGpiQGuiButton,
        new ZuGpiZuGuiColorButton,
        new ZuGpiQColorPicker,
        new ZuGpiQGuiDisabledOffOnButton,
        new ZuGpiQFlipButton,
        new ZuGpiZuFaderMeter,
        new ZuGpiQGuiFaderMeter,
        new ZuGpiQGuiVuMeter,
        new ZuGpiQColorMeter,
    };
}

QList<ZuGuiPanelItem*> ZuGuiPanelItem::itemTypes()
{
    return s_itemTypes;
}

void ZuGuiPanelItem::releaseItemTypes()
{
    // The registry is emptied before the deletes, so itemTypes cannot hand out a pointer to a type
    // being destroyed, and the next registerItemTypes fills it anew.
    const QList<ZuGuiPanelItem*> types = s_itemTypes;
    s_itemTypes.clear();
    qDeleteAll(types);
}

void ZuGuiPanelItem::readText(const QDomElement& element, const QString& attribute, QString& field)
{
    // Testing for presence separates missing from empty: an attribute set to empty text does
    // overwrite the field.
    if (element.hasAttribute(attribute))
        field = element.attribute(attribute);
}

void ZuGuiPanelItem::readInt(const QDomElement& element, const QString& attribute, int& field)
{
    if (element.hasAttribute(attribute))
        field = element.attribute(attribute).toInt();
}

void ZuGuiPanelItem::readPositiveFlag(const QDomElement& element, const QString& attribute, bool& field)
{
    // "2" gives true; "0", "-1" and the word "true", which reads as 0, give false.
    if (element.hasAttribute(attribute))
        field = element.attribute(attribute).toInt() > 0;
}

void ZuGuiPanelItem::readTrueFlag(const QDomElement& element, const QString& attribute, bool& field)
{
    // The comparison is case-sensitive, so "True" and "1" both clear the flag.
    if (element.hasAttribute(attribute))
        field = element.attribute(attribute) == panelattr::trueWord;
}

void ZuGuiPanelItem::readUnlessFalse(const QDomElement& element, const QString& attribute, bool& field)
{
    // Here "0" and empty text set the flag, unlike in the other two flag readers.
    if (element.hasAttribute(attribute))
        field = element.attribute(attribute) != panelattr::falseWord;
}

int ZuGuiPanelItem::intAttribute(const QDomElement& element, const QString& attribute, int fallback)
{
    return element.hasAttribute(attribute) ? element.attribute(attribute).toInt() : fallback;
}

QPoint ZuGuiPanelItem::itemPosition(const QDomElement& element)
{
    return QPoint(intAttribute(element, panelattr::x), intAttribute(element, panelattr::y));
}

QGuiValue* ZuGuiPanelItem::itemValue(IGuiPanelItemHandler* handler, const QDomElement& element,
                                     const QString& attribute)
{
    const QString valueName = element.attribute(attribute);
    // A missing attribute also reads as an empty name, so the handler is not asked for it.
    if (!handler || valueName.isEmpty())
        return nullptr;
    return handler->valueByName(valueName, panelattr::valueIndex);
}

QString ZuGuiPanelItem::resolvedImage(const QString& fileName)
{
    return fileName.isEmpty() ? QString() : imagePath(fileName);
}

void ZuGuiPanelItem::applyToolTip(QWidget* widget, const QDomElement& element)
{
    const QString text = element.attribute(panelattr::toolTip);
    // The skin text itself is the translation key, looked up in this class's context; without a
    // translation it is shown unchanged.
    if (!text.isEmpty())
        widget->setToolTip(tr(text.toUtf8().constData()));
}
