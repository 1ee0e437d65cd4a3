#pragma once

#include <QFile>
#include <QPointer>
#include <QString>
#include <atomic>

class INetFileInformer;
class ZuProgressHandler;

// One queued whole-file transfer of the transfer thread.
class ZuTransferJob
{
public:
    ZuTransferJob(const QString& kind, const QString& remote, const QString& local, INetFileInformer* informer,
                  ZuProgressHandler* progress, qint64 size);
    // Closes and deletes the source file of an upload.
    ~ZuTransferJob();

    ZuTransferJob(const ZuTransferJob&) = delete;
    ZuTransferJob& operator=(const ZuTransferJob&) = delete;

    QString m_kind;
    QString m_remotePath;
    QString m_localFile;
    qint64 m_size = 0;
    QPointer<QFile> m_sourceFile;
    INetFileInformer* m_informer = nullptr;
    ZuProgressHandler* m_progress = nullptr;
    bool m_waiting = false;
    bool m_failed = false;
    // Set by another thread to end the job at its next wait.
    std::atomic<bool> m_stopped{false};
    // Set once the informer was told; a job tells it exactly once.
    bool m_informed = false;
};
