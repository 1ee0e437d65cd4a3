#pragma once

#include "host/access/izuhostbase.h"

#include <QString>

class QObject;

// One named setting of the host, as the rest of the module sees it.
class IZuHostValue : public IZuHostBase
{
public:
    // The caller's flag is not passed on: the host always gets true.
    virtual void setValue(double value, bool flag, int extra) = 0;
    virtual double value() = 0;
    virtual float floatValue() = 0;
    // Calls the host only when the value differs from the host's.
    virtual void setFloatValue(float value) = 0;
    // Connects hostValueChanged to the receiver's slot hostValueChanged(IZuHostValue*);
    // a null receiver on disconnect drops every connection.
    virtual void connectListener(QObject* receiver) = 0;
    virtual void disconnectListener(QObject* receiver) = 0;
    // The host node's pass-through operations.
    virtual void hostAction(int code) = 0;
    virtual bool hostQuery(int code) = 0;
    // The module's name of the value (not the host member's).
    virtual QString name() = 0;

protected:
    ~IZuHostValue() = default;
};
