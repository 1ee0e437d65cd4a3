#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class IGuiPanelItemHandler;
class QGuiValue;
class QWidget;
class ZuGuiPanel;
class ZuObject;

// An item type of the skin panels: turns one "item" element into one
// control widget. The item type objects live in a process-wide registry;
// a "guiObject" of the skin makes a template, a further object of the same
// type that carries preset attribute values under a name of its own.
class ZuGuiPanelItem : public QObject
{
    Q_OBJECT

public:
    // Deletes the templates made from this type.
    ~ZuGuiPanelItem() override;

    // Empty for the item type itself; the template name for a template.
    virtual QString name() const;
    // The skin's name of the type.
    virtual QString typeName() const;
    // Registers a template of this type; a name already registered keeps
    // its first definition (true). False only when no clone could be made;
    // otherwise what the template's readTemplate answers.
    virtual bool addTemplate(const QString& templateName, const QDomElement& element);
    // This object for its type name, else its template of that name, else null.
    virtual ZuGuiPanelItem* findItem(const QString& name);
    // Takes the type's template attributes the element has; missing ones
    // keep their field.
    virtual bool readTemplate(const QDomElement& element) = 0;
    // The item's widget, a child of the panel placed at the item's
    // position; null when the type makes none for this item.
    virtual QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) = 0;
    // A new object of the same type with default fields and no name.
    virtual ZuGuiPanelItem* clone() = 0;
    virtual void setName(const QString& name);

    // The templates made from this type, in registration order.
    QList<ZuGuiPanelItem*> templates() const { return m_templates; }

    // Fills the registry with one object of each item type, in the fixed
    // order that decides which type answers first; the label types get the
    // owner. Does nothing while the registry holds types.
    static void registerItemTypes(ZuObject* owner);
    // The registered item types, in registry order.
    static QList<ZuGuiPanelItem*> itemTypes();
    // Deletes every item type with its templates.
    static void releaseItemTypes();

protected:
    explicit ZuGuiPanelItem(const QString& typeName);

    // Whether this is the bare type, whose fields every item starts afresh.
    bool isBareType() const { return m_name.isEmpty(); }
    // The fields for one item: a bare type starts them from the defaults,
    // then the element's template attributes go over them.
    template <typename Fields>
    void readItemFields(Fields& fields, const QDomElement& element, const Fields& defaults = Fields());

    // Template attribute readers; a missing attribute leaves the field.
    // Integers: text that is no number reads as 0.
    static void readText(const QDomElement& element, const QString& attribute, QString& field);
    static void readInt(const QDomElement& element, const QString& attribute, int& field);
    // Flags: an integer above 0; exactly "true"; anything but "false".
    static void readPositiveFlag(const QDomElement& element, const QString& attribute, bool& field);
    static void readTrueFlag(const QDomElement& element, const QString& attribute, bool& field);
    static void readUnlessFalse(const QDomElement& element, const QString& attribute, bool& field);

    // Item attributes: the decimal integer (0 for text that is no number),
    // the fallback when the attribute is missing.
    static int intAttribute(const QDomElement& element, const QString& attribute, int fallback = 0);
    // "x" and "y".
    static QPoint itemPosition(const QDomElement& element);
    // The owner's value named by the attribute; null without a handler, for
    // an empty name or one the owner lacks.
    static QGuiValue* itemValue(IGuiPanelItemHandler* handler, const QDomElement& element,
                                const QString& attribute);
    // The resource path of an image name; empty for an empty name.
    static QString resolvedImage(const QString& fileName);
    // A non-empty "toolTip" becomes the widget's tooltip, translated.
    static void applyToolTip(QWidget* widget, const QDomElement& element);

private:
    QString m_name;
    QString m_typeName;
    QList<ZuGuiPanelItem*> m_templates;
};

template <typename Fields>
void ZuGuiPanelItem::readItemFields(Fields& fields, const QDomElement& element, const Fields& defaults)
{
    if (isBareType())
        fields = defaults;
    readTemplate(element);
}
