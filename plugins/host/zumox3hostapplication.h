#pragma once

#include "framework/zuobject.h"

#include <QString>

namespace Tarvik {
namespace Mox {
class IHostApplication;
}
} // namespace Tarvik

// The host context offered to hosted plug-ins; one per process. Its
// interface part has a count of its own (the object's count belongs to the
// GUI thread), so a plug-in that keeps it only delays its deletion.
class ZuMox3HostApplication : public ZuObject
{
public:
    // Becomes the process-wide host application.
    explicit ZuMox3HostApplication(ZuObject* owner);
    // Clears the process-wide reference when it points to this object and
    // drops its reference of the interface part.
    ~ZuMox3HostApplication() override;

    // The process-wide host application, or null.
    static ZuMox3HostApplication* instance();

    // The name plug-ins are told.
    virtual QString hostName() const;

    // The interface handed to plug-ins (no reference added).
    Tarvik::Mox::IHostApplication* hostApplication() const;

private:
    class Interface;
    Interface* m_interface = nullptr;
};
