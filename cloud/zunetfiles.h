#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <atomic>

class INetFileInformer;
class ZuMediaProjectClient;
class ZuNetfileTransfer;

// The client's single entry for files on the cloud side: the service's file
// index, contents up and down, multipart posts and whole-file transfers
// through the selected transferer.
class ZuNetFiles : public QObject
{
    Q_OBJECT

public:
    ZuNetFiles(ZuMediaProjectClient* client, ZuNetfileTransfer* transferer);
    ~ZuNetFiles() override;

    // Whole-file transfers, queued on the transferer; without one the
    // informer hears the failure at once.
    virtual void download(const QString& remote, const QString& local, INetFileInformer* informer);
    virtual QByteArray downloadContent(const QString& path);
    // How a read of a remote file's content ended: its bytes came, the
    // service said there is no such file, or the read failed.
    enum class ContentRead { Read, Missing, Failed };
    // Bytes of a remote file; only the service's word that the file is not
    // there counts as Missing, any other failure is Failed.
    ContentRead readContent(const QString& path, QByteArray* bytes);
    virtual void upload(const QString& remote, const QString& local, INetFileInformer* informer);
    // Writes the bytes to the remote file. Named, the status texts of the
    // upload name the file; the client's own files the user never sees go
    // unnamed, so nothing is shown of them.
    virtual bool uploadContent(const QByteArray& content, const QString& remote, bool named = true);
    virtual bool multipartUpload(const QByteArray& content, int code, const QString& payload);

    // The file index.
    virtual bool deleteFile(const QString& path);
    virtual QDateTime fileTime(const QString& path);
    virtual qint64 fileSize(const QString& path, bool forceService);
    virtual QStringList listFiles(const QString& folder);
    virtual bool fileExists(const QString& path);
    virtual bool removeFolder(const QString& path);
    virtual QStringList listFolders(const QString& folder);
    virtual bool testPath(const QString& path);
    virtual qint64 folderSize(const QString& folder, bool forceService);

    // Transfer control: cancelling waits for the running transfer, stopping
    // ends it at once.
    virtual void cancelTransfers();
    virtual void stopTransfers();
    virtual bool setTransferer(ZuNetfileTransfer* transferer);
    virtual ZuNetfileTransfer* transferer() const;
    virtual void setTransfererHandlesFiles(bool handles);

    // The form-data body of a multipart post: the parts "cova" (the
    // envelope) and "covafile" (the content) between boundary lines.
    static QByteArray multipartBody(const QByteArray& envelope, const QByteArray& content,
                                    const QByteArray& boundary);

private:
    // Sends an index request with the path, without error reporting.
    QDomElement indexRequest(int code, const QString& path);
    // The file-content request; the expected download size is reset after it.
    QDomElement contentRequest(const QString& path);

    ZuMediaProjectClient* m_client = nullptr;
    // Set at log-in on the GUI thread, read by the synchronisation's thread:
    // each call reads it once and uses what it read.
    std::atomic<ZuNetfileTransfer*> m_transferer{nullptr};
    std::atomic<bool> m_transfererHandlesFiles{false};
};
