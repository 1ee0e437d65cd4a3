#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IMidiEventReceiver;
class ZuBus;
class ZuBusNode;

// Kinds of media devices.
constexpr int kMediaDeviceAudio = 1;
constexpr int kMediaDeviceMidi = 2;

// Anything that offers named audio or MIDI connections: describes them as
// bus nodes made of pins, and hands out the bus process of a node on demand.
// Always combined with a node in the concrete device.
class ZuMediaDevice
{
public:
    ZuMediaDevice(const QString& name, int kind);
    // Deletes every bus node.
    virtual ~ZuMediaDevice();

    ZuMediaDevice(const ZuMediaDevice&) = delete;
    ZuMediaDevice& operator=(const ZuMediaDevice&) = delete;

    // Identity.
    virtual QString name() const;
    virtual void setName(const QString& name);
    virtual QString label() const;
    virtual int kind() const;

    // Names of the input (output) bus nodes, in list order.
    virtual QStringList inputBusNames() const;
    virtual QStringList outputBusNames() const;

    // The bus process of a named node, counted as one more user; null here.
    virtual ZuBus* createInputBus(const QString& name);
    virtual ZuBus* createOutputBus(const QString& name);
    // Drops one user of a bus process; nothing here.
    virtual void releaseBus(ZuBus* bus);
    // Forgets a receiver of MIDI input; nothing for a device without any.
    virtual void removeReceiver(IMidiEventReceiver* receiver);

    // Bus nodes. stripDevicePrefix accepts "<device>: <bus>"; direction 0
    // matches either direction.
    virtual ZuBusNode* findBusNode(const QString& name, int direction, bool stripDevicePrefix) const;
    virtual ZuBusNode* busNodeFor(ZuBus* bus) const;
    virtual QList<ZuBusNode*> busNodes() const;
    virtual ZuBusNode* addBusNode(const QString& name, int direction);
    // Only nodes of this device are removed and deleted.
    virtual void removeBusNode(ZuBusNode* node);
    virtual void removeBusNodes(int direction);

    // A bus name without the ':' that separates device and bus names.
    virtual QString cleanBusName(const QString& name) const;

protected:
    void setLabel(const QString& label);

private:
    QStringList busNames(int direction) const;

    QString m_name;
    QString m_label;
    QList<ZuBusNode*> m_busNodes;
    int m_kind = 0;
};
