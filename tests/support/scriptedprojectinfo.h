#pragma once

#include "cova/shell/izuprojectinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the pages' project questions as a test says and notes what it was told.
class ScriptedProjectInfo : public IZuProjectInfo
{
public:
    QString cloudProjectName() override { return m_name; }
    bool prepareCloudConnection(const QString& path) override
    {
        m_askedPaths.append(path);
        return m_canOpen;
    }
    bool isHostMode() override { return m_hostMode; }
    void refreshHostMirror() override { ++m_refreshes; }
    void releaseHostProject(quint64 cloudProjectId) override { m_released.append(cloudProjectId); }

    QString m_name;
    bool m_canOpen = true;
    bool m_hostMode = false;
    int m_refreshes = 0;
    QStringList m_askedPaths;
    QList<quint64> m_released;
};
