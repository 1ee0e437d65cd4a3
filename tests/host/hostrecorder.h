#pragma once

#include "host/project/izuhostprojectlistener.h"
#include "host/project/izuhostprojecttask.h"

#include <QString>
#include <QStringList>

#include <functional>

// A project listener and task that writes each call it gets into a shared
// log as "<name> <call> <project name>".
class HostRecorder : public IZuHostProjectListener, public IZuHostProjectTask
{
public:
    HostRecorder(const QString& name, QStringList* log) : m_name(name), m_log(log) {}
    virtual ~HostRecorder() = default;

    // IZuHostProjectListener
    void projectActivated(IZuHostProject* project) override { note("activated", project); }
    void projectDeactivated(IZuHostProject* project) override { note("deactivated", project); }
    bool canCloseProject() override;
    void projectClosed(IZuHostProject* project) override { note("closed", project); }

    // IZuHostProjectTask
    void projectDetached(IZuHostProject* project) override { note("detached", project); }
    void hostProjectChanged(IZuHostProject* project) override { note("changed", project); }
    void projectStored(IZuHostProject* project) override { note("stored", project); }
    void trackChanged(IZuHostTrack*) override { note("trackChanged", nullptr); }
    // "<name> trackRemoved <track name>" (no track name for null).
    void trackRemoved(IZuHostTrack* track) override;
    void tracksChanged() override { note("tracksChanged", nullptr); }

    void setRefusesClose(bool refuses) { m_refusesClose = refuses; }
    // Runs once, during the next call this recorder gets.
    void onNextCall(std::function<void()> action) { m_onNextCall = std::move(action); }

private:
    void note(const char* call, IZuHostProject* project, const QString& detail = QString());

    QString m_name;
    QStringList* m_log;
    bool m_refusesClose = false;
    std::function<void()> m_onNextCall;
};
