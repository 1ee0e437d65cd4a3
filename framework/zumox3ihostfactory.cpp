/*
 * Owns one reference to the host services: queryInterfacePointer swaps it when a context is set,
 * and the destructor gives back the last one.
 */
#include "framework/zumox3ihostfactory.h"

#include "framework/queryinterfacepointer.h"

ZuMox3IHostFactory::ZuMox3IHostFactory(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3IHostFactory"), owner)
{
}

ZuMox3IHostFactory::~ZuMox3IHostFactory()
{
    if (m_hostContext)
        m_hostContext->release();
}

void ZuMox3IHostFactory::setHostContext(Tarvik::FUnknown* context)
{
    queryInterfacePointer(m_hostContext, context);
}
