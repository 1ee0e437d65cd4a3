#pragma once

#include "cloudloginthrottle.h"
#include "cloudsecrets.h"
#include "cloudstore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CloudFaults;
class CloudRequestLog;
class CloudRequestTable;
class CloudStore;

// Where and how a service runs. Addresses are loopback addresses that share
// one port: the service, its storage listener, a black-holed listener and
// an address where nothing listens.
struct CloudServiceConfig
{
    QString stateDir;
    // The request table's text.
    QString requestTable;
    // Folder of the build's certificates ("<name>.pem" and "<name>.key").
    QString certificateDir;
    // The certificate the service presents ("service", or "rogue" and
    // "expired" for tests of the client's trust).
    QString certificate = QStringLiteral("service");
    // The certificate the storage listener presents.
    QString storageCertificate = QStringLiteral("storage");
    QString host = QStringLiteral("127.0.0.2");
    // 0 picks a free port.
    int port = 0;
    QString storageHost = QStringLiteral("127.0.0.5");
    // Empty for none.
    QString blackHoleHost = QStringLiteral("127.0.0.3");
    QString refusedHost = QStringLiteral("127.0.0.4");
    // Names of the storage services an account may choose.
    QStringList storageNames = {QStringLiteral("AWS")};
    int hashIterations = CloudSecrets::kDefaultIterations;
    qint64 sessionIdleSeconds = 1800;
    // Largest request body of the service.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
    // Largest project document a write merges (below the body cap): each
    // merge holds two documents of at most this size in memory.
    qint64 maxDocumentBytes = 16 * 1024 * 1024;
    // Merges of project documents that run at once; more wait their turn.
    // Each holds the stored version and the result beside the upload.
    int maxMerges = 2;
    // Whether a message waits until its receiver's client acknowledges it,
    // which the log-in's answer announces; off, the service speaks the poll
    // only as the request table has it and hands each message out once.
    bool keepMessages = true;
    // Whether a plain file put of a project document (request 47) is merged
    // by member like a synchronisation. Only tests turn it off: the document
    // is then stored as sent, as a service without the merge stores it.
    bool mergePlainDocumentPuts = true;
    qint64 storageLimit = 10000000000;
    qint64 upstreamLimit = 20000000000;
    qint64 downstreamLimit = 20000000000;
    // How long a storage address stays usable, and how many unused ones
    // one session holds at most (a new one replaces the oldest).
    qint64 storageGrantSeconds = 3600;
    int maxGrantsPerSession = 64;
    // A request body may take this long, plus a second for each
    // bodyBytesPerSecond it brings; a slower one is cut.
    qint64 bodyGraceMs = 30000;
    qint64 bodyBytesPerSecond = 16 * 1024;
    // Seconds since 1970; the system clock when empty.
    std::function<qint64()> clock;
    // Milliseconds of a steady clock for the log-in throttle; the real one
    // when empty.
    std::function<qint64()> loginClockMs;
    // Keys the log-in throttle keeps at most; small only in tests.
    int loginThrottleKeys = CloudLoginThrottle::kMaxKeys;
    // Whether a start checks that the storage certificate names the
    // storage host; off only for tests of the client's trust.
    bool checkStorageName = true;

    // The build's certificates and the source tree's request table.
    static QString defaultCertificateDir();
    // The store's part of the configuration.
    CloudStore::Options storeOptions() const;
    static QString defaultRequestTable();
};

// The local cloud service: HTTPS listeners for the request protocol and for
// storage transfers, each on its own threads, over the state in a store.
class CloudService
{
public:
    // Requests of one address each listener serves at once, from their
    // headers until their answer has gone out; further ones wait their turn.
    static constexpr int kRequestsPerAddress = 16;
    // Threads of each listener: the server library serves an open
    // connection on one thread for as long as it stays open (kept alive
    // between requests too), so each connection gets its own, up to this
    // many; further connections wait for one.
    static constexpr int kConnectionThreads = 1024;

    // The requests of an address a listener serves and those waiting.
    struct AddressLoad
    {
        int served = 0;
        int waiting = 0;
    };

    explicit CloudService(const CloudServiceConfig& config);
    ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    // Opens the state and starts listening; false with a reason.
    bool start(QString* error);
    // Stops the listeners, ending waits of faults at once.
    void stop();

    int port() const;
    // "https://host:port/" of the service, its storage listener, the
    // address where nothing listens and the black-holed listener.
    QString serviceAddress() const;
    QString storageAddress() const;
    QString refusedAddress() const;
    QString blackHoleAddress() const;

    // A one-use storage address for reading or writing the path in the
    // owner's folder; an upload must bring exactly size bytes.
    QString grantStorage(qint64 userId, qint64 ownerId, const QString& path, bool upload, qint64 size,
                         qint64 sessionId = 0);
    // Storage addresses handed out and not yet used or expired.
    int grantCount() const;
    // The requests of the address the service or the storage listener
    // serves now and those waiting for a turn.
    AddressLoad addressLoad(const QString& address, bool storage) const;

    CloudStore& store();
    CloudLoginThrottle& loginThrottle();
    CloudFaults& faults();
    CloudRequestLog& log();
    const CloudRequestTable& requests() const;

private:
    class Private;
    std::unique_ptr<Private> m_private;
};
