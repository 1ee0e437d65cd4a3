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

private:
    QString m_projectFolder;
};
