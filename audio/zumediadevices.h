#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QList>
#include <QString>
#include <QStringList>

class IMidiEventReceiver;
class QMenu;
class QWidget;
class ZuBus;
class ZuMediaDevice;

// Process-wide registry of the media devices (the audio device, MIDI
// devices, plug-in nodes). A routable bus is named by an entry text,
// "<device>: <bus>". GUI thread only.
class ZuMediaDevices : public ZuSingleton<ZuMediaDevices, ZuObject>
{
public:
    explicit ZuMediaDevices(ZuObject* owner = nullptr);
    ~ZuMediaDevices() override;

    // Registration, in order; devices are not owned.
    virtual void addDevice(ZuMediaDevice* device);
    virtual bool removeDevice(ZuMediaDevice* device);
    // Takes the receiver off every MIDI device.
    virtual void removeMidiReceiver(IMidiEventReceiver* receiver);

    // Devices by kind; the exclusion list holds device names.
    virtual QStringList deviceNames(int kind, const QStringList& excluded) const;
    virtual QList<ZuMediaDevice*> devicesOfKind(int kind, const QString& label, const QStringList& excluded) const;
    virtual QList<ZuMediaDevice*> allDevices() const;
    virtual ZuMediaDevice* findDeviceByLabel(int kind, const QString& label, const QStringList& excluded) const;
    virtual ZuMediaDevice* firstDevice(int kind) const;
    // The first device named like the text, or whose name and ": " occur in it.
    virtual ZuMediaDevice* findDevice(const QString& text, int kind) const;
    // The last registered device having a bus node of that name.
    virtual ZuMediaDevice* findDeviceWithBus(const QString& busName, int kind) const;

    // Inputs: entry texts, menu, the user's choice and bus creation. Menus
    // are the program's (ZuMenuFactory); the caller owns a returned menu.
    virtual QStringList inputBusEntries(int kind, const QStringList& excluded) const;
    virtual QMenu* inputBusMenu(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                 const QString& firstEntry) const;
    virtual ZuBus* selectInputBus(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                  const QString& firstEntry, const QString& title);
    virtual ZuBus* createInputBus(int kind, const QString& entry);

    // Outputs likewise.
    virtual QStringList outputBusEntries(int kind, const QStringList& excluded) const;
    virtual QMenu* outputBusMenu(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                  const QString& firstEntry) const;
    virtual ZuBus* selectOutputBus(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                   const QString& firstEntry);
    virtual ZuBus* createOutputBus(int kind, const QString& entry);

    // Hands a bus back to its own device.
    virtual void releaseBus(ZuBus* bus);
    virtual QStringList* namesList();

    // The bus node name of an entry text.
    static QString stripNamePrefix(const QString& entry);
    // The entry text of a device's bus.
    static QString entryText(const QString& deviceName, const QString& busName);

private:
    QStringList busEntries(int kind, const QStringList& excluded, bool inputs) const;

    QList<ZuMediaDevice*> m_devices;
    QStringList m_names;
};
