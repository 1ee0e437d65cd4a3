#pragma once

#include "framework/zunode.h"

#include <QString>

// The media project document: the root of a project's node tree. Its
// folder is the base of the project's relative media paths.
class ZuMediaProject : public ZuNode
{
    Q_OBJECT

public:
    explicit ZuMediaProject(ZuObject* ownerObject = nullptr);

    // The absolute folder of the project file; empty until it is known.
    virtual QString projectFolder() const;
    virtual void setProjectFolder(const QString& folder);

    // Set on a project that mirrors a host's project; its tracks build no
    // play lists.
    virtual bool isHosted() const;
    virtual void setHosted(bool hosted);
    virtual bool isModified() const;
    virtual void setModified(bool modified);
    // The user the project is edited as; empty when unknown.
    virtual QString currentUserName() const;
    virtual void setCurrentUserName(const QString& userName);

private:
    QString m_projectFolder;
    QString m_currentUserName;
    bool m_hosted = false;
    bool m_modified = false;
};
