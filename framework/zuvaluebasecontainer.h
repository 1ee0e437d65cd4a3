#pragma once

#include "framework/izuvaluecontainer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QGuiValue;

// An ordered list of values that the container creates, connects to its
// owner object (through the owner's slot valueChanged(QGuiValue*)), finds by
// id, resets and deletes.
class ZuValueBaseContainer : public IZuValueContainer
{
public:
    explicit ZuValueBaseContainer(QObject* ownerObject);
    ~ZuValueBaseContainer() override;

    ZuValueBaseContainer(const ZuValueBaseContainer&) = delete;
    ZuValueBaseContainer& operator=(const ZuValueBaseContainer&) = delete;

    // Creating values: each is appended and owned by the container; its
    // start value is also its default. The owner hears nothing of creation.
    virtual QGuiValue* addTextValue(const QString& name, int id, const QString& text, double start,
                                    bool enabled);
    virtual QGuiValue* addValue(const QString& name, int id, double start, bool enabled,
                                bool optionFlag);
    virtual QGuiValue* addLabeledValue(const QString& name, const QString& visualName,
                                       const QString& extraText, int id, double start, bool enabled,
                                       bool optionFlag);
    virtual QGuiValue* addValueWithText(void* unused, const QString& name, int id, const QString& text,
                                        double start, bool enabled);
    virtual QGuiValue* addPlainValue(void* unused, const QString& name, int id, double start,
                                     bool enabled);

    // The first value with the id, or null.
    virtual QGuiValue* valueById(int id);

    // The value list itself.
    virtual QList<QGuiValue*>& values();
    // Removes and deletes every value.
    virtual void deleteValues();
    // Sets every value back to its default.
    virtual void setAllValues();

    // The owner object, or null once it is destroyed.
    QObject* ownerObject() const { return m_ownerObject.data(); }

private:
    QList<QGuiValue*> m_values;
    QPointer<QObject> m_ownerObject;
};
