/*
 * Hands progress reports to an owned delegator unless an atomic flag has switched them off.
 */
#include "framework/zuprogresshandler.h"

#include "framework/zuprogresshandlerdelegator.h"

ZuProgressHandler::ZuProgressHandler()
    : m_delegator(new ZuProgressHandlerDelegator(this))
{
}

ZuProgressHandler::~ZuProgressHandler()
{
    delete m_delegator;
}

bool ZuProgressHandler::progress(double fraction, const QString& text)
{
    if (m_disabled.load())
        return false;
    return m_delegator->postProgress(fraction, text);
}

void ZuProgressHandler::setCancelRequest(bool cancel)
{
    // Storing the request does not change what progress returns: the delegator answers true only
    // after handleProgressEvent has returned true.
    m_cancelRequest.store(cancel);
}

bool ZuProgressHandler::cancelRequest() const
{
    return m_cancelRequest.load();
}

void ZuProgressHandler::setProgressDisabled(bool disabled)
{
    m_disabled.store(disabled);
}

bool ZuProgressHandler::progressDisabled() const
{
    return m_disabled.load();
}
