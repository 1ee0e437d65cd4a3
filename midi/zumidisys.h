#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"
#include "midi/imidiclient.h"

#include <QList>
#include <QObject>
#include <QString>

class ZuListener;
class ZuMmeMidi;

// The process-wide MIDI system, made in every application mode: owns the
// driver over the machine's ports (and through it the MIDI device). Deleted
// directly at shut-down.
class ZuMidiSys : public QObject, public IMidiClient, public ZuSingleton<ZuMidiSys, ZuObject>
{
    Q_OBJECT

public:
    ZuMidiSys(const QString& applicationName, ZuObject* owner);
    // Deletes the driver, which closes the ports and deletes the device.
    ~ZuMidiSys() override;

    // The application name the system was made for.
    QString applicationName() const { return m_applicationName; }
    ZuMmeMidi* driver() const { return m_driver; }

    // IMidiClient: the driver's notice is not used; a change is passed to
    // every listener.
    void midiNotify(int what, int value1, int value2) override;
    void midiChanged() override;

private:
    QString m_applicationName;
    QList<ZuListener*> m_listeners;
    ZuMmeMidi* m_driver = nullptr;
};
