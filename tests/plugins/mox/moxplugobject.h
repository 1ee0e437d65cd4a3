#pragma once

#include "moxunknown.h"
#include "plugins/host/ihostapplication.h"

// A half of a test plug-in (component or controller): keeps the host
// application it was initialised with.
class MoxPlugObject : public MoxUnknown
{
public:
    ~MoxPlugObject() override;

    // Keeps the context's host application (when it is one); logs its name.
    void takeHost(Tarvik::FUnknown* context);
    void releaseHost();
    Tarvik::Mox::IHostApplication* host() const { return m_host; }

private:
    Tarvik::Mox::IHostApplication* m_host = nullptr;
};
