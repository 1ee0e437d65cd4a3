#pragma once

#include "cloudrequest.h"

#include <QHash>

class CloudProjectDocuments;
class CloudStore;

// Handlers of the project synchronisation: the project document put by a
// multipart post, merged, and answered with the stored version, and the
// notice of a media upload.
class CloudSyncHandlers
{
public:
    static void install(CloudStore& store, CloudProjectDocuments& documents, QHash<int, CloudHandler>& handlers);
};
