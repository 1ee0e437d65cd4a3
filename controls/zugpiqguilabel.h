#pragma once

#include "controls/zuguipanelitem.h"
#include "framework/zuobject.h"

class QGuiLabel;

// Item type "QGuiLabel" and the base of the label item types: reads the
// label attributes and applies them to the label its type creates.
class ZuGpiQGuiLabel : public ZuGuiPanelItem, public ZuObject
{
public:
    // The owner is the panel whose build made the registry; templates have none.
    explicit ZuGpiQGuiLabel(ZuObject* owner = nullptr);

    using ZuGuiPanelItem::name;
    using ZuGuiPanelItem::setName;

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;
    // The type's own label widget, a child of the panel, bound to the value
    // when one is given.
    virtual QGuiLabel* createLabel(QWidget* panel, const QDomElement& element, QGuiValue* value);

protected:
    ZuGpiQGuiLabel(const QString& typeName, ZuObject* owner);

    struct Fields
    {
        int width = 60;
        int height = 20;
        QString textColor;
        QString shadowColor;
        QString backgroundColor;
        bool frame = false;
        QString align;
        bool textEditEnabled = true;
        bool fitText = false;
        QString fileName;
        bool valueChangeOnTextChanged = true;
        int fontSize = 0;
        bool percentDisplay = true;
        QString font;
        bool paintBackground = false;
        bool stripDeviceName = false;
    };
    Fields m_fields;
};
