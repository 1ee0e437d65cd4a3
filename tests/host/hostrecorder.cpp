#include "hostrecorder.h"

#include "host/izuhostproject.h"

bool HostRecorder::canCloseProject()
{
    note("canClose", nullptr);
    return !m_refusesClose;
}

void HostRecorder::note(const char* call, IZuHostProject* project)
{
    QString line = m_name + QLatin1Char(' ') + QLatin1String(call);
    if (project)
        line += QLatin1Char(' ') + project->projectName();
    m_log->append(line);
    if (m_onNextCall) {
        auto action = std::move(m_onNextCall);
        m_onNextCall = nullptr;
        action();
    }
}
