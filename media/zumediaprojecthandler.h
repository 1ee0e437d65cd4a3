#pragma once

#include "framework/zuobject.h"
#include "media/zucryptor.h"

#include <QObject>

class ZuMediaProject;
class ZuNode;

// Editing controller of the one open media project, reachable process-wide
// through a guarded pointer that the constructor sets. GUI thread only.
class ZuMediaProjectHandler : public QObject, public ZuObject, public ZuCryptor
{
    Q_OBJECT

public:
    ZuMediaProjectHandler(ZuNode* parentNode, ZuObject* owner);
    // Releases a project still open, without signals.
    ~ZuMediaProjectHandler() override;

    // The most recently constructed controller while it lives, or null.
    static ZuMediaProjectHandler* instance();

    // Releases the open project; nothing without one.
    virtual void closeProject();
    // The open project, or null.
    virtual ZuMediaProject* currentProject() const;
    // Closes the open project and takes over the caller's reference.
    virtual void setProject(ZuMediaProject* project);

private:
    ZuMediaProject* m_currentProject = nullptr;
};
