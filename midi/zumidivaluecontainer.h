#pragma once

#include "framework/zuvaluecontainer.h"
#include "midi/zumidiprocess.h"

class QGuiValue;

// A MIDI node that owns named values; they persist with the node's
// attributes.
class ZuMidiValueContainer : public ZuMidiProcess, public ZuValueContainer
{
    Q_OBJECT

public:
    explicit ZuMidiValueContainer(ZuMediaDevice* device = nullptr);

    // The node's attributes, then the values; answers the values' result.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    // A value of this container changed; nothing here.
    virtual void valueChanged(QGuiValue* value);

protected:
    // For derived nodes that carry their own class name.
    ZuMidiValueContainer(const QString& className, ZuMediaDevice* device);
};
