#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

class IZuColorHandler;
class QGuiValue;

// What a skin panel asks its owner: values by name, meter values, whether an
// item is the owner's own business, item conditions and a colour handler.
class IGuiPanelItemHandler
{
public:
    IGuiPanelItemHandler();
    virtual ~IGuiPanelItemHandler();

    // The owner's value of that name, or null; panels pass 0 as index.
    virtual QGuiValue* valueByName(const QString& name, int index = 0) = 0;
    // Meter values of an item; none by default.
    virtual QList<QGuiValue*> meterValues(const QString& name, int count);
    // True when the owner dealt with the item and the panel must not create it.
    virtual bool handleItem(QDomElement element);
    // True when items with that condition word are to be created.
    virtual bool checkCondition(const QString& condition);
    // The owner's colour handler, or null.
    virtual IZuColorHandler* colorHandler();
};
