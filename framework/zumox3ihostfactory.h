#pragma once

#include "framework/sdkbase/ihostservices.h"
#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Keeps the host context (the host's services) for the host integration.
class ZuMox3IHostFactory : public ZuSingleton<ZuMox3IHostFactory, ZuObject>
{
public:
    explicit ZuMox3IHostFactory(ZuObject* owner);
    ~ZuMox3IHostFactory() override;

    // Keeps the host services of context (one reference), releasing the
    // previous ones; a context without them, or null, leaves none.
    void setHostContext(Tarvik::FUnknown* context);
    // The kept host services, or null.
    Tarvik::IHostServices* hostContext() const { return m_hostContext; }

private:
    Tarvik::IHostServices* m_hostContext = nullptr;
};
