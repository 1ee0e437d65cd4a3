#pragma once

#include <QString>

// One pin of a bus node: one channel of a device bus.
class ZuPinNode
{
public:
    ZuPinNode(const QString& name, int pinIndex, int direction);
    virtual ~ZuPinNode();

    virtual QString name() const;
    // Position within the bus: 0 left, 1 right.
    virtual int pinIndex() const;
    virtual void setLabel(const QString& label);
    virtual QString label() const;
    // The device channel number.
    virtual void setChannel(int channel);
    virtual int channel() const;
    virtual int direction() const;

private:
    QString m_name;
    QString m_label;
    int m_direction = 0;
    int m_pinIndex = 0;
    int m_channel = 0;
};
