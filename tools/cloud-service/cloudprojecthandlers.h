#pragma once

#include "cloudrequest.h"

#include <QHash>

struct CloudProject;

class CloudStore;

// Handlers of the project requests: the project list, creating and deleting
// a project (with its stored files), its metadata, and adding and removing
// members. Members hear of it through messages on their next poll.
class CloudProjectHandlers
{
public:
    explicit CloudProjectHandlers(CloudStore& store);

    // Adds handlers over the store to the service's table; they keep their
    // own handler object alive.
    static void install(CloudStore& store, QHash<int, CloudHandler>& handlers);

private:
    CloudOutcome projects(const CloudRequest& request);
    CloudOutcome createProject(const CloudRequest& request);
    CloudOutcome deleteProject(const CloudRequest& request);
    CloudOutcome setProjectMeta(const CloudRequest& request);
    CloudOutcome addMember(const CloudRequest& request);
    CloudOutcome removeMember(const CloudRequest& request);

    // Bytes stored below the project's folder.
    qint64 projectSize(const CloudProject& project);
    void tell(qint64 receiverId, qint64 senderId, int type, const QString& text, qint64 projectId);

    CloudStore& m_store;
};
