#pragma once

#include <QString>
#include <atomic>

class ZuProgressEvent;
class ZuProgressHandlerDelegator;

// Receiver of the progress of long operations. Reports may come from any
// thread; they are delivered one by one to handleProgressEvent on the thread
// that made the handler (the GUI thread).
class ZuProgressHandler
{
public:
    ZuProgressHandler();
    virtual ~ZuProgressHandler();

    ZuProgressHandler(const ZuProgressHandler&) = delete;
    ZuProgressHandler& operator=(const ZuProgressHandler&) = delete;

    // Queues a report (fraction 0..1, text may be empty); true once the
    // operation is to be cancelled. False while disabled.
    virtual bool progress(double fraction, const QString& text);

    // The user's cancel request, answered by handleProgressEvent.
    virtual void setCancelRequest(bool cancel);
    virtual bool cancelRequest() const;

    // Handles one delivered report and deletes it; answers whether to cancel.
    virtual bool handleProgressEvent(ZuProgressEvent* event) = 0;

    // Set by the owner when its destruction begins; later reports are dropped.
    void setProgressDisabled(bool disabled);
    bool progressDisabled() const;

    ZuProgressHandlerDelegator* delegator() const { return m_delegator; }

private:
    ZuProgressHandlerDelegator* m_delegator = nullptr;
    std::atomic<bool> m_cancelRequest{false};
    std::atomic<bool> m_disabled{false};
};
