#pragma once

#include "framework/zuobject.h"

// The host context offered to hosted plug-ins; one per process.
class ZuMox3HostApplication : public ZuObject
{
public:
    // Becomes the process-wide host application.
    explicit ZuMox3HostApplication(ZuObject* owner);
    // Clears the process-wide reference when it points to this object.
    ~ZuMox3HostApplication() override;

    // The process-wide host application, or null.
    static ZuMox3HostApplication* instance();
};
