#pragma once

#include "controls/panelitemattributes.h"
#include "controls/zuguipanelitem.h"

// Base of the image button item types: reads their template attributes
// "fileName", "pushStyle" (ignored by the types without a push style) and
// "mouseDisabled", and holds the set-up their buttons share.
class ZuGpiImageButton : public ZuGuiPanelItem
{
public:
    bool readTemplate(const QDomElement& element) override;

protected:
    // mouseDisabled: the type's "mouseDisabled" where nothing sets it.
    explicit ZuGpiImageButton(const QString& typeName, bool mouseDisabled = false);

    struct Fields
    {
        QString fileName;
        bool pushStyle = false;
        bool mouseDisabled = false;
    };

    // The fields for one item: a bare type starts from its defaults, then
    // everything takes the item's own attributes.
    const Fields& itemFields(const QDomElement& element);

    // A button of the fields' image at the item's position, shown, bound to
    // the value, enabled unless "mouseDisabled", with the item's tooltip.
    template <typename Button>
    Button* createModelButton(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element);
    // "disabledOpacity", the lock from "mouseDisabled", the tooltip.
    template <typename Button>
    void finishLockableButton(Button* button, const QDomElement& element) const;

private:
    Fields defaultFields() const;

    const bool m_mouseDisabledDefault;
    Fields m_fields;
};

template <typename Button>
Button* ZuGpiImageButton::createModelButton(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                            const QDomElement& element)
{
    const Fields& fields = itemFields(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new Button(panel, resolvedImage(fields.fileName));
    button->move(itemPosition(element));
    button->show();
    if (value)
        button->setModel(value);
    button->setEnabled(!fields.mouseDisabled);
    applyToolTip(button, element);
    return button;
}

template <typename Button>
void ZuGpiImageButton::finishLockableButton(Button* button, const QDomElement& element) const
{
    const QString opacity = element.attribute(panelattr::disabledOpacity);
    if (!opacity.isEmpty())
        button->setDisabledOpacity(opacity.toFloat());
    button->setLocked(m_fields.mouseDisabled);
    applyToolTip(button, element);
}
