#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QObject>
#include <QString>

// Process-wide MIDI system; deleted directly at shut-down.
class ZuMidiSys : public QObject, public ZuSingleton<ZuMidiSys, ZuObject>
{
    Q_OBJECT

public:
    ZuMidiSys(const QString& applicationName, ZuObject* owner);

    // The application name the system was made for.
    QString applicationName() const { return m_applicationName; }

private:
    QString m_applicationName;
};
