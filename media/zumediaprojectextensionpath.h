#pragma once

#include "framework/zunode.h"

#include <QString>

// One host project file of a member: its path, working path and the host
// project's unique id.
class ZuMediaProjectExtensionPath : public ZuNode
{
    Q_OBJECT

public:
    ZuMediaProjectExtensionPath();

    void setValues(const QString& userName, const QString& projectPath, const QString& workingPath,
                   qint64 projectUniqueId);
    QString userName() const { return m_userName; }
    QString projectPath() const { return m_projectPath; }
    QString workingPath() const { return m_workingPath; }
    qint64 projectUniqueId() const { return m_projectUniqueId; }

    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

private:
    QString m_userName;
    QString m_projectPath;
    QString m_workingPath;
    qint64 m_projectUniqueId = 0;
};
