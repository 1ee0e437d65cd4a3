/*
 * Stores a transfer's parameters and deletes its source file at the end.
 */
#include "cloud/zutransferjob.h"

ZuTransferJob::ZuTransferJob(const QString& kind, const QString& remote, const QString& local,
                             INetFileInformer* informer, ZuProgressHandler* progress, qint64 size)
    : m_kind(kind)
    , m_remotePath(remote)
    , m_localFile(local)
    , m_size(size)
    , m_informer(informer)
    , m_progress(progress)
{
}

ZuTransferJob::~ZuTransferJob()
{
    // Null if the file was already destroyed elsewhere; deleting null does nothing.
    delete m_sourceFile.data();
}
