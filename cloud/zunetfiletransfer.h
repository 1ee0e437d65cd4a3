#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

class INetFileInformer;
class QObject;
class ZuProgressHandler;

// What the client and the file service know of a storage transferer.
class ZuNetfileTransfer
{
public:
    ZuNetfileTransfer(QObject* owner, const QString& serviceName);
    virtual ~ZuNetfileTransfer();

    // The vendor name the service reports at log-in ("AWS").
    virtual QString serviceName() const;
    // Queue a whole-file upload or download; the informer hears the outcome once.
    virtual void put(const QString& remote, const QString& local, INetFileInformer* informer,
                     ZuProgressHandler* progress) = 0;
    virtual void get(const QString& remote, const QString& local, INetFileInformer* informer,
                     ZuProgressHandler* progress) = 0;
    // Ends the running transfer, or the next one to start when none runs;
    // cancelAll drops the queue and waits for the running transfer.
    virtual void abort() = 0;
    virtual void cancelAll() = 0;
    // Drops the queue and ends the running transfer at once (stopping:
    // log-out, the end of a synchronisation, the client going); cancelAll
    // where a storage cannot end its transfer early.
    virtual void stopAll();
    // Whether the service keeps the index of stored files.
    virtual bool isServerManaged() const;
    virtual void setServerManaged(bool managed);
    virtual void setFlacConversion(bool on);

    // File operations of storages without a server index.
    virtual bool deleteFile(const QString& path);
    virtual QDateTime fileTime(const QString& path);
    virtual qint64 fileSize(const QString& path);
    virtual QStringList listFiles(const QString& folder);
    virtual bool fileExists(const QString& path);
    virtual bool pathQuery(const QString& path);
    virtual bool removeFolder(const QString& path);
    virtual QStringList listFolders(const QString& folder);
    virtual qint64 folderSize(const QString& folder);
    virtual bool testPath(const QString& path);

    // Traffic kinds: 0 upload, 1 download, 2 webspace, 3 upload and webspace.
    virtual void reportTraffic(int kind, const QString& path, qint64 bytes);

    bool flacConversion() const { return m_flacConversion; }

protected:
    QPointer<QObject> m_owner;

private:
    QString m_serviceName;
    bool m_serverManaged = false;
    bool m_flacConversion = false;
};
