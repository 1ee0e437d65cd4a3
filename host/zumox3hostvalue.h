#pragma once

#include "framework/zuobject.h"

namespace Tarvik {
class FUnknown;
class IHostServices;
}

// A value of the module bound to a value node of the host. It holds the
// host node with one reference while it lives.
class ZuMox3HostValue : public ZuObject
{
public:
    // hostValue: the host's value node (retained; may be null).
    ZuMox3HostValue(ZuObject* owner, const QString& name, Tarvik::FUnknown* hostValue,
                    Tarvik::IHostServices* services, bool attach);
    ~ZuMox3HostValue() override;

    Tarvik::FUnknown* hostValue() const { return m_hostValue; }

private:
    Tarvik::FUnknown* m_hostValue = nullptr;
};
