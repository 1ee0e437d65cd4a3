/*
 * Keeps at most one host application reference, replacing it on each takeHost and dropping it on
 * request or at destruction.
 */
#include "moxplugobject.h"

MoxPlugObject::~MoxPlugObject()
{
    releaseHost();
}

void MoxPlugObject::takeHost(Tarvik::FUnknown* context)
{
    releaseHost();
    void* answer = nullptr;
    if (context && context->queryInterface(Tarvik::Mox::IHostApplication::iid, &answer) == Tarvik::kResultOk)
        m_host = static_cast<Tarvik::Mox::IHostApplication*>(answer);
}

void MoxPlugObject::releaseHost()
{
    if (m_host)
        m_host->release();
    m_host = nullptr;
}
