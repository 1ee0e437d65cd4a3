/*
 * Passes transfer reports from the client to a view that may go away before its transfers end. The
 * mutex guards the view pointer and the count of pending transfers. The relay deletes itself: in
 * detach when nothing is pending, after the last report once detached, or when the client is
 * destroyed.
 */
#include "cova/shell/covatransferrelay.h"

#include "cloud/zumediaprojectclient.h"

CovaTransferRelay* CovaTransferRelay::create(ZuMediaProjectClient* client, INetFileInformer* view)
{
    return client ? new CovaTransferRelay(client, view) : nullptr;
}

CovaTransferRelay::CovaTransferRelay(ZuMediaProjectClient* client, INetFileInformer* view)
    : m_client(client)
    , m_view(view)
{
    // The client's transfer threads have ended before it is destroyed.
    connect(client, &QObject::destroyed, this, &CovaTransferRelay::dispose);
}

void CovaTransferRelay::dispose()
{
    delete this;
}

CovaTransferRelay::~CovaTransferRelay() = default;

void CovaTransferRelay::addPending()
{
    // Counted before the client is asked, because the report may arrive before the queue call
    // returns.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
}

void CovaTransferRelay::queueDownload(const QString& remote, const QString& local)
{
    addPending();
    m_client->queueDownload(remote, local, this);
}

void CovaTransferRelay::queueUpload(const QString& remote, const QString& local)
{
    addPending();
    m_client->queueUpload(remote, local, this);
}

void CovaTransferRelay::detach()
{
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_view = nullptr;
        idle = m_pending == 0;
    }
    // Deleted outside the lock, as the mutex is a member. After detach the caller must not use the
    // relay again.
    if (idle)
        delete this;
}

int CovaTransferRelay::pendingTransfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

void CovaTransferRelay::fileTransferred(const QString& remote, const QString& local, bool isUpload,
                                        const QString& message)
{
    bool orphaned = false;
    {
        // Held while the view hears, so detach waits for it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending > 0)
            --m_pending;
        // The view must not call the relay from here: the mutex is not recursive.
        if (m_view)
            m_view->fileTransferred(remote, local, isUpload, message);
        orphaned = !m_view && m_pending == 0;
    }
    // Deleted on the GUI thread, never under a transfer thread's feet.
    if (orphaned)
        QMetaObject::invokeMethod(this, "dispose", Qt::QueuedConnection);
}
