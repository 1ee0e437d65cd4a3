#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class ZuBus;
class ZuPinNode;

// Directions of buses and pins.
constexpr int kBusDirectionAny = 0;
constexpr int kBusDirectionInput = 1;  // from the device into the graph
constexpr int kBusDirectionOutput = 2; // from the graph to the device

// Description of one named device bus: its pins and the bus process that
// serves it.
class ZuBusNode
{
public:
    ZuBusNode(const QString& name, int direction);
    // Deletes the pins.
    virtual ~ZuBusNode();

    ZuBusNode(const ZuBusNode&) = delete;
    ZuBusNode& operator=(const ZuBusNode&) = delete;

    virtual QString name() const;
    virtual int direction() const;

    // Pins, owned, in bus order; the caller sets channel and label.
    virtual ZuPinNode* addPin(const QString& name, int pinIndex);
    // Only pins of this node are removed and deleted.
    virtual void removePin(ZuPinNode* pin);
    virtual void removePinByName(const QString& name);
    virtual QList<ZuPinNode*> pins() const;

    virtual QString label() const;
    virtual void setLabel(const QString& label);

    // The attached bus process; null once it is deleted.
    ZuBus* bus() const;
    void setBus(ZuBus* bus);

private:
    QString m_name;
    QString m_label;
    QList<ZuPinNode*> m_pins;
    QPointer<ZuBus> m_bus;
    int m_direction = kBusDirectionAny;
};
