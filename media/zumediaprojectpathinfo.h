#pragma once

#include <QString>
#include <QtGlobal>

// Where one member keeps the project in a host application.
struct ZuMediaProjectPathInfo
{
    QString projectPath;
    QString workingPath;
    qint64 projectUniqueId = 0;
};
