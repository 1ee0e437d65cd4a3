/*
 * Creates values, wires each to the one owner object and keeps them in a list that owns them. The
 * labelled and plain variants go through addValue and the text variant through addTextValue, so
 * those two decide the order of set-up. Resetting and deleting walk a copy of the list, because
 * values() hands out the list itself.
 */
#include "framework/zuvaluebasecontainer.h"

#include "framework/qguivalue.h"

ZuValueBaseContainer::ZuValueBaseContainer(QObject* ownerObject)
    : m_ownerObject(ownerObject)
{
}

ZuValueBaseContainer::~ZuValueBaseContainer()
{
    // In a destructor this virtual call reaches this class's version, not a subclass's override;
    // after an earlier deleteValues it finds an empty list and does nothing.
    deleteValues();
}

QGuiValue* ZuValueBaseContainer::addValue(const QString& name, int id, double start, bool enabled,
                                          bool optionFlag)
{
    auto* value = new QGuiValue(id);
    value->setName(name);
    value->setVisualName(name);
    // Set before the owner is connected, so creating notifies nobody.
    value->setValue(start);
    value->setDefaultValue(start);
    value->setEnabled(enabled);
    value->setOptionFlag(optionFlag);
    // The guarded pointer gives null once the owner is destroyed, so no stale address is passed
    // on.
    value->connectOwner(m_ownerObject.data(), id);
    m_values.append(value);
    return value;
}

QGuiValue* ZuValueBaseContainer::addTextValue(const QString& name, int id, const QString& text,
                                              double start, bool enabled)
{
    auto* value = new QGuiValue(id);
    value->setName(name);
    value->setVisualName(name);
    value->setValue(start);
    value->setDefaultValue(start);
    value->setEnabled(enabled);
    value->setText(text);
    value->connectOwner(m_ownerObject.data(), id);
    m_values.append(value);
    return value;
}

QGuiValue* ZuValueBaseContainer::addLabeledValue(const QString& name, const QString& visualName,
                                                 const QString& extraText, int id, double start,
                                                 bool enabled, bool optionFlag)
{
    QGuiValue* value = addValue(name, id, start, enabled, optionFlag);
    // Replaces the visual name that addValue copied from the name; the name itself stays as it
    // was.
    value->setVisualName(visualName);
    value->setExtraText(extraText);
    return value;
}

QGuiValue* ZuValueBaseContainer::addValueWithText(void*, const QString& name, int id,
                                                  const QString& text, double start, bool enabled)
{
    return addTextValue(name, id, text, start, enabled);
}

QGuiValue* ZuValueBaseContainer::addPlainValue(void*, const QString& name, int id, double start,
                                               bool enabled)
{
    return addValue(name, id, start, enabled, false);
}

QGuiValue* ZuValueBaseContainer::valueById(int id)
{
    // Adding does not check ids, so of two values with id 7 the one earlier in the list hides the
    // other.
    for (QGuiValue* value : m_values) {
        if (value && value->id() == id)
            return value;
    }
    return nullptr;
}

QList<QGuiValue*>& ZuValueBaseContainer::values()
{
    return m_values;
}

void ZuValueBaseContainer::deleteValues()
{
    // A value listed twice is taken out with all its entries and deleted once.
    const QList<QGuiValue*> values = m_values;
    for (QGuiValue* value : values) {
        // With A, B, A in the list, the first A removes two entries and is deleted, B removes one,
        // and the second A removes none and is skipped.
        if (m_values.removeAll(value) > 0)
            delete value;
    }
}

void ZuValueBaseContainer::setAllValues()
{
    // The owner hears each change and may change the list meanwhile.
    const QList<QGuiValue*> values = m_values;
    for (QGuiValue* value : values) {
        if (value)
            value->setValue(value->defaultValue());
    }
}
