/*
 * Sends listener and task calls through note(), which appends a line to the log and then runs any
 * waiting action, so the action finds its own call already logged.
 */
#include "hostrecorder.h"

#include "host/project/izuhostproject.h"
#include "host/project/izuhosttrack.h"

bool HostRecorder::canCloseProject()
{
    note("canClose", nullptr);
    return !m_refusesClose;
}

void HostRecorder::trackRemoved(IZuHostTrack* track)
{
    note("trackRemoved", nullptr, track ? track->name() : QString());
}

void HostRecorder::note(const char* call, IZuHostProject* project, const QString& detail)
{
    QString line = m_name + QLatin1Char(' ') + QLatin1String(call);
    if (project)
        line += QLatin1Char(' ') + project->projectName();
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    m_log->append(line);
    if (m_onNextCall) {
        // Moved out and cleared before running, so the action may set a new one or cause further
        // calls.
        auto action = std::move(m_onNextCall);
        m_onNextCall = nullptr;
        action();
    }
}
