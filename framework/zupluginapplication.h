#pragma once

#include "framework/zuapplicationbase.h"
#include "framework/zuobject.h"

#include <QAbstractNativeEventFilter>
#include <QString>

class QApplication;

// The application object inside a host: sets Qt's process-wide names and,
// only when the host has no Qt application, creates one with a native event
// filter that keeps cursor messages away from Qt.
class ZuPluginApplication : public ZuObject,
                            public ZuApplicationBase,
                            public QAbstractNativeEventFilter
{
public:
    ZuPluginApplication(ZuObject* owner, int argc, char** argv, const QString& organisation,
                        const QString& domain, const QString& application,
                        const QString& setting, const QString& version);
    // Deletes the Qt application when this object created it.
    ~ZuPluginApplication() override;

    // Whether Qt should not see the message (a null message is seen).
    virtual bool filterNativeMessage(void* message, long* result);

    // The Qt application this object created, or null when the host had one.
    QApplication* qtApplication() const { return m_application; }

    // QAbstractNativeEventFilter: window messages go to filterNativeMessage.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    // Qt keeps a reference to the count, so it lives as long as this object.
    int m_argc = 0;
    QApplication* m_application = nullptr;
};
