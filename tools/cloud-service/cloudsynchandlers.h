#pragma once

#include "cloudrequest.h"

#include <QHash>

class CloudStore;

// Handlers of the project synchronisation: the project document put by a
// multipart post and answered with the stored version, and the notice of a
// media upload. Installed after the file handlers, whose put they use.
class CloudSyncHandlers
{
public:
    static void install(CloudStore& store, QHash<int, CloudHandler>& handlers);
};
