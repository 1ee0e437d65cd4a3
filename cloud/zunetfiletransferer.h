#pragma once

#include "cloud/zunetfiletransfer.h"
#include "framework/zueventthread.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <atomic>
#include <condition_variable>
#include <mutex>

class QNetworkAccessManager;
class ZuMediaProjectClient;
class ZuTransferJob;

// The file transfer thread: moves whole files between the local disk and a
// storage service, one job at a time in queue order. Storage classes
// override the size query and the movement of bytes.
class ZuNetFileTransferer : public ZuEventThread, public ZuNetfileTransfer
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaxFileSize = 2000000000;
    static constexpr int kReplyTimeoutMs = 10000;
    static constexpr int kCancelWaitMs = 8000;

    // Starts the thread at idle priority.
    ZuNetFileTransferer(QObject* owner, const QString& serviceName);
    // Stops the thread (2000 ms) and releases the queued jobs.
    ~ZuNetFileTransferer() override;

    // ZuNetfileTransfer.
    void put(const QString& remote, const QString& local, INetFileInformer* informer,
             ZuProgressHandler* progress) override;
    void get(const QString& remote, const QString& local, INetFileInformer* informer,
             ZuProgressHandler* progress) override;
    void abort() override;
    void cancelAll() override;
    void stopAll() override;

    // Largest file an upload takes in one piece.
    qint64 maxFileSize() const { return m_maxFileSize; }
    // Time-out of one reply wait, moved on by progress.
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    int replyTimeout() const { return m_replyTimeoutMs; }
    int lastNetworkError() const { return m_lastNetworkError; }

public slots:
    virtual void sslErrors(QNetworkReply* reply, QList<QSslError> errors);
    virtual void serverProgress(qlonglong bytesDone, qlonglong bytesTotal);

protected:
    // Called once, before the first job.
    virtual void threadStarted();
    virtual bool prepareTransfer(ZuTransferJob* job);
    virtual bool mayAccess(const QString& remote);
    virtual void reportNoAccess(const QString& remote);
    virtual bool download(ZuTransferJob* job);
    virtual bool upload(ZuTransferJob* job);
    virtual bool uploadMultiPart(ZuTransferJob* job);
    virtual QByteArray waitForReply(QNetworkReply* reply, ZuTransferJob* job);

    // How a reply wait ended.
    enum class ReplyEnd { Finished, NetworkError, TimedOut, Aborted, Stopped };
    // waitForReply without a report: the data, and how the wait ended. A
    // wait that does not finish aborts the reply; every reply is scheduled
    // for deletion.
    QByteArray awaitReply(QNetworkReply* reply, ZuTransferJob* job, ReplyEnd* end);
    // Reports how a wait ended as waitForReply does.
    void reportReplyEnd(ZuTransferJob* job, ReplyEnd end, const QString& detail = QString());
    // A pause before another try: Finished when it ran out, Aborted or
    // Stopped when the job is to end instead.
    ReplyEnd pauseBeforeRetry(ZuTransferJob* job, int ms);
    // Aborted or Stopped when the transfer must end now; else Finished.
    ReplyEnd stopState(ZuTransferJob* job) const;
    virtual void showProgressText(ZuTransferJob* job, const QString& text);
    virtual void reportError(ZuTransferJob* job, const QString& text);
    virtual QString convertToFlac(const QString& source, const QString& target);
    virtual QString convertFromFlac(const QString& source, const QString& target);

    void run() override;

    ZuMediaProjectClient* client() const;
    QNetworkAccessManager* manager() const { return m_manager; }
    // HTTP status of the last finished reply (0 when none came).
    int lastHttpStatus() const { return m_lastHttpStatus; }
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = bytes; }
    // Tells the job's informer, unless it was told already.
    void informOnce(ZuTransferJob* job, const QString& message);

private:
    void runJob(ZuTransferJob* job);
    void jobEnded();
    // Drops the queued jobs, telling each informer.
    void dropQueue();
    void tellDropped(const QList<ZuTransferJob*>& jobs);

    std::mutex m_queueMutex;
    QList<ZuTransferJob*> m_queue;
    qint64 m_maxFileSize = kDefaultMaxFileSize;
    bool m_multiPartAllowed = false;
    QPointer<QNetworkAccessManager> m_manager;
    // Written by the transfer thread under m_queueMutex; read by cancelAll.
    ZuTransferJob* m_current = nullptr;
    std::atomic<int> m_lastNetworkError{0};
    std::atomic<int> m_lastHttpStatus{0};
    std::atomic<int> m_replyTimeoutMs{kReplyTimeoutMs};
    std::atomic<bool> m_progressSeen{false};
    std::atomic<quint64> m_progressCount{0};
    std::atomic<bool> m_abortRequested{false};
    // Signalled at the end of each job and at each progress report.
    std::condition_variable m_jobCondition;
};
