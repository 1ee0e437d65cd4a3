#pragma once

#include "cloud/inetfileinformer.h"

#include <QObject>
#include <QString>

#include <mutex>

class ZuMediaProjectClient;

// Stands between the client's whole-file transfers and a view that wants
// their results. The client keeps the relay's address until a transfer
// ends, which may be after the view went: the relay then tells nobody and
// goes itself once its last transfer ended (or with the client). The view
// hears on the transfer thread and must only post from there.
class CovaTransferRelay : public QObject, public INetFileInformer
{
    Q_OBJECT

public:
    // A relay for the view, living until detach and its last transfer, or
    // until the client goes. GUI thread.
    static CovaTransferRelay* create(ZuMediaProjectClient* client, INetFileInformer* view);

    // Queue a transfer whose result goes to the view. GUI thread.
    void queueDownload(const QString& remote, const QString& local);
    void queueUpload(const QString& remote, const QString& local);
    // The view is going: no result reaches it after this returns. GUI thread.
    void detach();
    // Transfers queued and not ended yet.
    int pendingTransfers() const;

    // Any thread: passes the result to the view while it is attached.
    void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                         const QString& message) override;

private:
    CovaTransferRelay(ZuMediaProjectClient* client, INetFileInformer* view);
    ~CovaTransferRelay() override;
    // Counts a transfer in before it is queued: a refusal is told at once.
    void addPending();
    // GUI thread: the relay goes (queued by name from a transfer thread, so
    // Qt's own code makes the call).
    Q_INVOKABLE void dispose();

    ZuMediaProjectClient* m_client = nullptr;
    mutable std::mutex m_mutex;
    // Under m_mutex.
    INetFileInformer* m_view = nullptr;
    int m_pending = 0;
};
