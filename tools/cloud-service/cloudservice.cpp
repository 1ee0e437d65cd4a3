/*
 * Runs two HTTPS listeners on one port number, one for requests and one for stored bytes. A
 * request is read under a byte cap, parsed into an envelope, answered through the handler map and
 * sent, with any fault set for its tag shaping the reply. The file handlers receive grantStorage()
 * as a callback; it issues one-time addresses, which the storage listener redeems after checking
 * access again. start() opens the store before it binds, and stop() joins the listener threads
 * before it releases what they use. Requests run on the server library's threads, so the grants
 * and the stop flag each have a mutex.
 */
#include "cloudservice.h"

#include "cloudaccounthandlers.h"
#include "cloudfilehandlers.h"
#include "cloudsocialhandlers.h"
#include "cloudprojectdocuments.h"
#include "cloudprojecthandlers.h"
#include "cloudblackhole.h"
#include "cloudconnectionlimits.h"
#include "cloudenvelope.h"
#include "clouderrors.h"
#include "cloudfaults.h"
#include "cloudreply.h"
#include "cloudrequest.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudrequesttable.h"
#include "cloudsecrets.h"
#include "cloudstore.h"
#include "cloudsynchandlers.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <chrono>
#include <condition_variable>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kXmlType[] = "text/xml; charset=utf-8";
constexpr char kOctetType[] = "application/octet-stream";
constexpr char kFormType[] = "application/x-www-form-urlencoded";
constexpr char kServiceListener[] = "service";
constexpr char kStorageListener[] = "storage";
constexpr char kStoragePrefix[] = "/s/";
constexpr char kStorageRoute[] = "/s/([0-9a-f]+)";
constexpr char kAnyRoute[] = "/.*";
constexpr char kRedactedToken[] = "[token]";
constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusForbidden = 403;
constexpr int kStatusNotFound = 404;
constexpr int kStatusTooLarge = 413;
constexpr int kStatusServerError = 500;
// What a client that got no reply at all is logged with.
constexpr int kStatusNone = 0;
constexpr int kBindAttempts = 20;
// Connections the kernel holds for a listener until it takes them. The
// server library listens with a backlog of 5: of a burst of connections
// (many clients at one moment) the rest lost their first packet and came a
// second later.
constexpr int kListenBacklog = 256;
// Well beyond the client's 2 s poll, so the poll does not meet a
// connection the service is just closing; a stop waits at most this long
// for an idle connection.
constexpr time_t kKeepAliveSeconds = 5;
// Requests on one connection before the service closes it: a client's
// requests share one TLS handshake (the library's default closes after 5).
constexpr size_t kKeepAliveRequests = 1000;
// Parts of a multipart body: the protocol sends the envelope and a content.
constexpr int kMaxBodyParts = 8;
constexpr time_t kReadTimeoutSeconds = 10;
constexpr time_t kWriteTimeoutSeconds = 10;
// The most a download reads from its blob at a time, so its memory use does not grow with the
// file.
constexpr qint64 kFileChunk = 64 * 1024;
// Does not fit 32 bits, so sizes compared with it have to stay 64-bit.
constexpr qint64 kMaxStorageBytes = 5000000000;
// Not a decimal number, so a reply that carries it has a session id a client cannot convert.
constexpr char kFaultSessionText[] = "abc";

std::string toStd(const QString& text)
{
    return text.toStdString();
}

QString address(const QString& host, int port)
{
    return QStringLiteral("https://%1:%2/").arg(host).arg(port);
}

// Acknowledges what arrived at once. A peer that sends the body apart
// from the headers otherwise holds it back (Nagle) until the delayed
// acknowledgement of the headers; the kernel drops the flag again on its
// own, so it is set before each body is read.
void acknowledgeAtOnce(const httplib::Request& request)
{
    // The socket is reached through the TLS object, so a request without one is left alone.
    if (!request.ssl)
        return;
    const int fd = SSL_get_fd(request.ssl);
    const int on = 1;
    if (fd >= 0)
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// A listener may take an address whose last connections are still closing,
// never one another socket listens on (no SO_REUSEPORT, which the library
// sets by default and which lets a second service listen beside the first).
void listenerOptions(socket_t socket)
{
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

// Listens on with the longer backlog (a listening socket may be told again).
void widenBacklog(socket_t socket)
{
    if (socket != INVALID_SOCKET)
        listen(socket, kListenBacklog);
}

// Why the address cannot be listened on, found by binding it once more
// (the library does not tell); empty when that bind succeeds.
QString bindProblem(const QString& host, int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        return QStringLiteral("%1 is no IPv4 address").arg(host);
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return QString::fromLocal8Bit(strerror(errno));
    // The same option as the real listener sets; without it, old connections that are still
    // closing would be reported as an address in use.
    listenerOptions(probe);
    QString problem;
    // errno is read before close(), which may overwrite it.
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        problem = errno == EADDRINUSE ? QStringLiteral("the address is in use (is a service running there already?)")
                                      : QString::fromLocal8Bit(strerror(errno));
    }
    close(probe);
    return problem;
}

QString listenError(const QString& host, int port)
{
    // Port 0 asks for any free port, so there is no particular address to probe and the message
    // stays general.
    const QString problem = port ? bindProblem(host, port) : QString();
    return QStringLiteral("cannot listen on %1:%2").arg(host).arg(port)
        + (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
}

// The IPv4 addresses and DNS names a certificate's alternative names give.
QStringList certificateNames(X509* certificate)
{
    QStringList names;
    auto* general
        = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    // The result is null for a certificate without alternative names; the loop then does not run,
    // and GENERAL_NAMES_free() accepts null.
    for (int i = 0; general && i < sk_GENERAL_NAME_num(general); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(general, i);
        if (name->type == GEN_DNS) {
            names.append(QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                                             ASN1_STRING_length(name->d.dNSName)));
        } else if (name->type == GEN_IPADD && ASN1_STRING_length(name->d.iPAddress) == 4) {
            const unsigned char* bytes = ASN1_STRING_get0_data(name->d.iPAddress);
            names.append(QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]));
        }
    }
    GENERAL_NAMES_free(general);
    return names;
}

// Why the storage certificate in the file cannot serve the host: clients
// accept no name mismatch from storage. Empty when it names the host.
QString storageNameProblem(const QString& pemFile, const QString& host)
{
    // The first certificate in the file is the one examined, so the listener's own has to stand
    // before others of its chain. A file that cannot be opened and one without a certificate end
    // in the same message.
    BIO* file = BIO_new_file(QFile::encodeName(pemFile).constData(), "r");
    X509* certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    if (!certificate)
        return QStringLiteral("cannot load the certificate %1").arg(pemFile);
    const QByteArray name = host.toUtf8();
    // The host may be an address or a name, so both checks are tried. They return negative values
    // for input they cannot handle, so the results are compared with 1 and not used as truth
    // values.
    const bool named = X509_check_ip_asc(certificate, name.constData(), 0) == 1
        || X509_check_host(certificate, name.constData(), size_t(name.size()), 0, nullptr) == 1;
    const QStringList names = certificateNames(certificate);
    X509_free(certificate);
    if (named)
        return QString();
    return QStringLiteral("the storage certificate %1 does not name the storage host %2 (it names %3), and clients "
                          "accept no other name for storage: give --storage a host it names, or --certs a folder "
                          "whose storage certificate names %2")
        .arg(pemFile, host, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
}

// Closes the connection under a request without a byte of reply.
void dropConnection(const httplib::Request& request)
{
    if (request.ssl) {
        const int fd = SSL_get_fd(request.ssl);
        // Shuts the connection down without closing the descriptor: the server library still owns
        // it, and closing it here could hit a connection that has since been given the same
        // number.
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
    }
}

QString sessionText(qint64 named, qint64 user)
{
    // An id of 0 gives "none", a live session of user 3 gives "valid user 3", and an id without a
    // user gives "invalid". The id itself stays out of the text.
    if (named == 0)
        return QStringLiteral("none");
    return user ? QStringLiteral("valid user %1").arg(user) : QStringLiteral("invalid");
}

// What a storage token stands for. The client sees the token alone; path, direction and size are
// fixed here at issue, and takeGrant() hands the grant out once.
struct StorageGrant
{
    QString path;
    qint64 ownerId = 0;
    qint64 userId = 0;
    // Used to count the grants a session holds, not to check that it is still live.
    qint64 sessionId = 0;
    // True for a PUT, false for a GET; a token does not work in the other direction.
    bool upload = false;
    // An upload must bring exactly this many bytes. A download sends the size the store gives when
    // the address is used.
    qint64 size = 0;
    // In the seconds of now(); the grant still works during this very second.
    qint64 expires = 0;
    // Order of issue, oldest first.
    quint64 serial = 0;
};

// Collects a request body and refuses it once it grows beyond the cap,
// however it arrives (with a length, chunked or in multipart parts).
class BodyCap
{
public:
    explicit BodyCap(qint64 cap)
        : m_cap(cap)
    {
    }
    // False once the body is too large.
    bool take(size_t length)
    {
        m_total += qint64(length);
        // With a cap of 100, pieces of 60 and 40 pass and one more byte fails. The flag stays set,
        // so handleRequest() can ask for the reason after the reader has given up.
        m_exceeded = m_exceeded || m_total > m_cap;
        return !m_exceeded;
    }
    bool exceeded() const { return m_exceeded; }

private:
    qint64 m_cap;
    qint64 m_total = 0;
    bool m_exceeded = false;
};

} // namespace

QString CloudServiceConfig::defaultCertificateDir()
{
    // The path is compiled in through a macro, so it names a folder of the machine that built the
    // service.
    return QStringLiteral(ORVANTA_CLOUD_CERT_DIR);
}

QString CloudServiceConfig::defaultRequestTable()
{
    return QStringLiteral(ORVANTA_REQUEST_TABLE);
}

// Holds the configuration, the store, the handlers, both servers and their threads. CloudService
// forwards to it, which keeps the server library and the sockets out of the public header.
class CloudService::Private
{
public:
    // Documents are capped by the smaller of two limits, so with a document limit of 8 MB and a
    // body limit of 5 MB the cap is 5 MB. The callback given to m_files captures this and locks
    // m_grantMutex, which is built later, so it must not run before construction has finished.
    explicit Private(const CloudServiceConfig& config)
        : m_config(config)
        , m_store(config.storeOptions())
        , m_documents(m_store, qMin(config.maxDocumentBytes, config.maxBodyBytes), config.maxMerges, config.clock)
        , m_accounts(m_store, config.storageNames, config.keepMessages, config.loginClockMs, config.loginThrottleKeys)
        , m_files(
              m_store, m_documents,
              [this](qint64 userId, qint64 ownerId, const QString& path, bool upload, qint64 size,
                     qint64 sessionId) { return grantStorage(userId, ownerId, path, upload, size, sessionId); },
              kMaxStorageBytes, config.maxBodyBytes)
        , m_social(m_store)
    {
        // The handler groups share one map keyed by request code, so each code has a single
        // handler. The map is complete before start() can open a listener.
        m_accounts.install(m_handlers);
        m_files.setMergesDocumentPuts(config.mergePlainDocumentPuts);
        m_files.install(m_handlers);
        m_social.install(m_handlers);
        CloudProjectHandlers::install(m_store, m_handlers);
        CloudSyncHandlers::install(m_store, m_documents, m_handlers);
    }

    QString grantStorage(qint64 userId, qint64 ownerId, const QString& path, bool upload, qint64 size,
                         qint64 sessionId);
    // Under m_grantMutex: drops the expired grants and, when the session
    // holds its most, its oldest.
    void makeRoomForGrant(qint64 sessionId);

    bool start(QString* error);
    void stop();
    bool bindAll(int port, QString* error);
    // A server of the certificate under the limits; *listener gets the
    // socket it will listen on.
    std::unique_ptr<httplib::SSLServer> makeServer(const QString& certificate, bool storage, qint64 maxBody,
                                                   socket_t* listener, CloudConnectionLimits& limits,
                                                   QString* error);
    std::unique_ptr<CloudConnectionLimits> makeLimits(bool storage);

    // Waits, or returns false at once when the service stops.
    bool pause(int ms);
    // Seconds, from the configured clock when there is one, so grants can be made to expire
    // without waiting.
    qint64 now() const { return m_config.clock ? m_config.clock() : QDateTime::currentSecsSinceEpoch(); }

    void handleRequest(const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader);
    bool readForm(const httplib::Request& request, const httplib::ContentReader& reader, BodyCap& cap,
                  QByteArray* envelope, QString* problem);
    bool readMultipart(const httplib::ContentReader& reader, BodyCap& cap, QByteArray* envelope, QByteArray* content,
                       QStringList* partNames, QString* problem);
    QByteArray answer(const CloudEnvelope& envelope, const QByteArray& content, const std::optional<CloudFault>& fault,
                      CloudRequestLog::Entry* entry, const QString& remoteAddress);

    void handleStorageGet(const httplib::Request& request, httplib::Response& response);
    void handleStoragePut(const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader);
    bool takeGrant(const std::string& token, bool upload, StorageGrant* grant);
    // The status a storage transfer refused with the service's error gets.
    static int storageStatusOf(const QString& error);

    // Size of the next piece of a body at offset under a fault's shape,
    // after the stall or trickle wait it asks for; 0 ends the body early.
    qint64 nextPiece(const CloudFault& shape, bool* stalled, qint64 offset, qint64 length);
    // A log entry of the storage listener.
    static CloudRequestLog::Entry storageEntry(const char* method);

    // Sends a body as a fault shapes it; the status the client gets
    // (kStatusNone when the connection closes without a reply).
    int send(const httplib::Request& request, httplib::Response& response, const QByteArray& body,
             const char* type, const std::optional<CloudFault>& fault);

    CloudServiceConfig m_config;
    // Members are built in this order, and the documents and handler groups below take the store
    // by reference, so it has to stay above them. Destruction runs in reverse and removes it after
    // them.
    CloudStore m_store;
    CloudRequestTable m_table;
    CloudFaults m_faults;
    CloudRequestLog m_log;
    CloudProjectDocuments m_documents;
    CloudAccountHandlers m_accounts;
    CloudFileHandlers m_files;
    CloudSocialHandlers m_social;
    QHash<int, CloudHandler> m_handlers;

    // Outlive the servers, whose connections they serve.
    std::unique_ptr<CloudConnectionLimits> m_serviceLimits;
    std::unique_ptr<CloudConnectionLimits> m_storageLimits;
    std::unique_ptr<httplib::SSLServer> m_service;
    std::unique_ptr<httplib::SSLServer> m_storage;
    // The sockets they listen on, once bound.
    socket_t m_serviceListener = INVALID_SOCKET;
    socket_t m_storageListener = INVALID_SOCKET;
    CloudBlackHole m_blackHole;
    std::thread m_serviceThread;
    std::thread m_storageThread;
    // Set once a whole bind has succeeded and left as it is by stop(), so the address methods
    // still give the last port afterwards.
    int m_port = 0;
    // Not guarded by a mutex, so start() and stop() are to be called from one thread at a time.
    bool m_running = false;

    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    // Guarded by m_stopMutex. stop() sets it and start() clears it, while pause() waits on it.
    bool m_stopping = false;

    // Guards m_grants and m_grantSerial, which request threads fill and storage threads empty.
    mutable std::mutex m_grantMutex;
    QHash<QString, StorageGrant> m_grants;
    quint64 m_grantSerial = 0;
};

// Does the steps that can fail without a socket first, then binds, then starts the accept threads.
// Each failure returns with nothing left running and the reason in *error. A call while the
// service runs changes nothing and succeeds.
bool CloudService::Private::start(QString* error)
{
    if (m_running)
        return true;
    if (m_config.checkStorageName) {
        const QString pem = QDir(m_config.certificateDir).filePath(m_config.storageCertificate + QStringLiteral(".pem"));
        const QString problem = storageNameProblem(pem, m_config.storageHost);
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
    }
    // The table comes first, so a bad table returns before the store is opened and there is
    // nothing to close.
    if (!m_table.load(m_config.requestTable, error) || !m_store.open(error))
        return false;
    // Done before the listeners exist: an upload writes its blob before putFile() records it, so
    // during a transfer a blob in progress could pass for an unused one.
    m_store.removeUnusedBlobs();
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // After an earlier stop() the flag is still set, and each pause() would return false at
        // once.
        m_stopping = false;
    }
    bool bound = false;
    // Without a fixed port the service takes a free one that may be occupied on the storage or
    // black-hole host, so another port is tried up to 20 times. A given port would fail in the
    // same way again and gets one attempt.
    for (int attempt = 0; attempt < (m_config.port ? 1 : kBindAttempts) && !bound; ++attempt)
        bound = bindAll(m_config.port, error);
    if (!bound) {
        m_store.close();
        return false;
    }
    // listen_after_bind() blocks until its server is stopped, so each server needs a thread of its
    // own.
    m_serviceThread = std::thread([this] { m_service->listen_after_bind(); });
    m_storageThread = std::thread([this] { m_storage->listen_after_bind(); });
    // A stop before the accept loops run would not reach them.
    while (!m_service->is_running() || !m_storage->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_running = true;
    return true;
}

// Binds the service first (on a free port unless one is given), then the
// storage and the black-holed listener on the same port.
bool CloudService::Private::bindAll(int port, QString* error)
{
    // The servers of an earlier attempt refer to its limits, so they go before the limits are
    // replaced.
    m_service.reset();
    m_storage.reset();
    m_serviceLimits = makeLimits(false);
    m_storageLimits = makeLimits(true);
    m_service
        = makeServer(m_config.certificate, false, m_config.maxBodyBytes, &m_serviceListener, *m_serviceLimits, error);
    m_storage = makeServer(m_config.storageCertificate, true, kMaxStorageBytes, &m_storageListener,
                           *m_storageLimits, error);
    // makeServer() has already written the reason to *error.
    if (!m_service || !m_storage)
        return false;
    const auto fail = [&](const QString& reason) {
        *error = reason;
        m_service.reset();
        m_storage.reset();
        m_blackHole.stop();
        return false;
    };
    if (port) {
        if (!m_service->bind_to_port(toStd(m_config.host), port))
            return fail(listenError(m_config.host, port));
    } else {
        // From here on port is a real number, such as 40123, and the storage and the black hole
        // have to get the same one.
        port = m_service->bind_to_any_port(toStd(m_config.host));
        if (port <= 0)
            return fail(listenError(m_config.host, 0));
    }
    // The port is shared, so the storage host has to be another address than the service host: two
    // sockets cannot both listen on one address and port.
    if (!m_storage->bind_to_port(toStd(m_config.storageHost), port))
        return fail(listenError(m_config.storageHost, port));
    // The black hole writes its own reason to *error; passing it through fail() adds the release
    // of both servers. An empty host leaves this listener out.
    if (!m_config.blackHoleHost.isEmpty() && !m_blackHole.start(m_config.blackHoleHost, port, error))
        return fail(*error);
    // The socket options callback stored these sockets during the binds above, so the call cannot
    // come earlier.
    widenBacklog(m_serviceListener);
    widenBacklog(m_storageListener);
    m_port = port;
    return true;
}

std::unique_ptr<CloudConnectionLimits> CloudService::Private::makeLimits(bool storage)
{
    // Both listeners get the same numbers and differ in their log name and in the requests they
    // serve.
    CloudConnectionLimits::Options options;
    options.listener = QLatin1String(storage ? kStorageListener : kServiceListener);
    options.requestsPerAddress = CloudService::kRequestsPerAddress;
    options.maxThreads = CloudService::kConnectionThreads;
    options.graceMs = m_config.bodyGraceMs;
    options.bytesPerSecond = m_config.bodyBytesPerSecond;
    if (storage) {
        // Has to stay in step with the routes makeServer() registers: GET and PUT of a token path
        // here, a POST to any path on the other listener. The pattern is compiled once and kept
        // inside the function object.
        options.serves = [route = std::regex(kStorageRoute)](const httplib::Request& request) {
            return (request.method == "GET" || request.method == "PUT") && std::regex_match(request.path, route);
        };
    } else {
        options.serves = [](const httplib::Request& request) { return request.method == "POST"; };
    }
    return std::make_unique<CloudConnectionLimits>(options, m_log);
}

std::unique_ptr<httplib::SSLServer> CloudService::Private::makeServer(const QString& certificate, bool storage,
                                                                      qint64 maxBody, socket_t* listener,
                                                                      CloudConnectionLimits& limits,
                                                                      QString* error)
{
    // Certificate and key share a base name and differ in their ending, so "storage" stands for
    // storage.pem and storage.key in the folder.
    const QDir folder(m_config.certificateDir);
    const QByteArray pem = QFile::encodeName(folder.filePath(certificate + QStringLiteral(".pem")));
    const QByteArray key = QFile::encodeName(folder.filePath(certificate + QStringLiteral(".key")));
    auto server = std::make_unique<httplib::SSLServer>(pem.constData(), key.constData());
    if (!server->is_valid()) {
        *error = QStringLiteral("cannot load the certificate %1").arg(QString::fromLocal8Bit(pem));
        return nullptr;
    }
    limits.install(*server);
    // Runs when the library creates the socket during a bind, after this method has returned, so
    // listener has to point to something that lasts, here a member. It also takes the place of the
    // library's default options.
    server->set_socket_options([listener](socket_t socket) {
        listenerOptions(socket);
        *listener = socket;
    });
    // The library's own limit. Request bodies are counted a second time by BodyCap while they
    // arrive.
    server->set_payload_max_length(size_t(maxBody));
    // Headers and body leave in one go, not behind the peer's delayed acknowledgement.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    server->set_keep_alive_max_count(kKeepAliveRequests);
    server->set_read_timeout(kReadTimeoutSeconds);
    server->set_write_timeout(kWriteTimeoutSeconds);
    if (storage) {
        server->Get(kStorageRoute, [this](const httplib::Request& request, httplib::Response& response) {
            handleStorageGet(request, response);
        });
        // limits is captured by reference and wraps the reader that the handler uses, so the
        // limits object has to live longer than the server.
        server->Put(kStorageRoute, [this, &limits](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& reader) {
            handleStoragePut(request, response, limits.paced(request, reader));
        });
    } else {
        // The path plays no part, since the tag inside the envelope tells requests apart.
        server->Post(kAnyRoute, [this, &limits](const httplib::Request& request, httplib::Response& response,
                                                const httplib::ContentReader& reader) {
            handleRequest(request, response, limits.paced(request, reader));
        });
    }
    return server;
}

void CloudService::Private::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Set before the check of m_running and under the mutex, so a thread about to wait in
        // pause() either sees the flag or gets the wake-up.
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    if (!m_running)
        return;
    // Ends the accept loops so that the two threads can be joined further down.
    m_service->stop();
    m_storage->stop();
    // Waits for a turn and slow bodies would hold the threads the stop joins.
    m_serviceLimits->stop();
    m_storageLimits->stop();
    m_serviceThread.join();
    m_storageThread.join();
    m_blackHole.stop();
    // The order matters: the threads use the servers, the servers use the limits, and request
    // handlers use the store. Each is released after its last user has ended.
    m_service.reset();
    m_storage.reset();
    m_serviceLimits.reset();
    m_storageLimits.reset();
    m_store.close();
    m_running = false;
}

bool CloudService::Private::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for() returns the value of the predicate, so a spurious wake-up does not cut the wait
    // short. With 500 ms asked for and a stop after 200 ms, this returns false after about 200 ms;
    // otherwise it returns true after the full time.
    return !m_stopCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void CloudService::Private::handleRequest(const httplib::Request& request, httplib::Response& response,
                                          const httplib::ContentReader& reader)
{
    acknowledgeAtOnce(request);
    CloudRequestLog::Entry entry;
    entry.listener = QLatin1String(kServiceListener);
    QByteArray envelopeText;
    QByteArray content;
    QString problem;
    BodyCap cap(m_config.maxBodyBytes);
    const bool read = request.is_multipart_form_data()
        ? readMultipart(reader, cap, &envelopeText, &content, &entry.parts, &problem)
        : readForm(request, reader, cap, &envelopeText, &problem);
    // Counts the multipart content part alone; a form request is logged with 0.
    entry.contentBytes = content.size();
    // For bodies refused before an envelope was parsed: the tag is not known yet, so the log shows
    // "?".
    const auto logRefusedBody = [&](int status, const QString& outcome) {
        entry.request = QStringLiteral("?");
        entry.httpStatus = status;
        entry.outcome = outcome;
        m_log.add(entry);
    };
    // Tested before the result of reading, because a body over the cap also makes the reader
    // return false and would otherwise pass for a broken connection.
    if (cap.exceeded()) {
        // What the client still sends is not read; the connection ends.
        response.status = kStatusTooLarge;
        response.set_header("Connection", "close");
        logRefusedBody(kStatusTooLarge, QStringLiteral("body refused: above %1 bytes").arg(m_config.maxBodyBytes));
        return;
    }
    // An empty problem means that reading itself failed. A body that was read but has the wrong
    // form carries a problem text and gets an XML reply below.
    if (!read && problem.isEmpty()) {
        // Too large, or the connection broke: the library has set the status.
        logRefusedBody(response.status > 0 ? response.status : kStatusTooLarge, QStringLiteral("body refused"));
        return;
    }

    CloudEnvelope envelope;
    QString why;
    // A request that cannot be parsed still gets status 200, with the error inside the XML. If its
    // tag could be read and is in the table, the error goes into an element of that tag; otherwise
    // the frame holds the error alone.
    if (!read || !CloudEnvelope::parse(envelopeText, &envelope, &why)) {
        const QString tag = read ? CloudEnvelope::frameTag(envelopeText) : QString();
        entry.request = tag.isEmpty() ? QStringLiteral("?") : tag;
        entry.outcome = QStringLiteral("refused: %1").arg(read ? why : problem);
        QByteArray body;
        if (!tag.isEmpty() && m_table.byTag(tag)) {
            CloudReply reply(tag);
            reply.setSession(0);
            reply.setError(QString::fromLatin1(CloudErrors::kMalformed));
            body = reply.toXml();
        } else {
            body = CloudReply::frameError(QString::fromLatin1(CloudErrors::kMalformed));
        }
        entry.httpStatus = kStatusOk;
        // No fault is looked up for such a request, so one set for its tag stays for a request
        // that parses.
        send(request, response, body, kXmlType, std::nullopt);
        m_log.add(entry);
        return;
    }

    entry.request = envelope.tag;
    for (const CloudEnvelope::Field& field : envelope.fields)
        entry.fields.append(field.first + QLatin1Char('=') + CloudRequestLog::redactField(field.first, field.second));
    // Fetched once and used twice: answer() lets it change the XML, and send() lets it change the
    // timing, the status or the bytes that go out.
    const std::optional<CloudFault> fault = m_faults.take(envelope.tag);
    const QByteArray body
        = answer(envelope, content, fault, &entry, QString::fromStdString(request.remote_addr));
    // Gives the status the client really gets, which is 0 when the connection was dropped, so the
    // entry is added after sending.
    entry.httpStatus = send(request, response, body, kXmlType, fault);
    m_log.add(entry);
}

bool CloudService::Private::readForm(const httplib::Request& request, const httplib::ContentReader& reader,
                                     BodyCap& cap, QByteArray* envelope, QString* problem)
{
    QByteArray body;
    // A false return from the callback makes the reader stop, and handleRequest() then asks the
    // cap for the reason.
    if (!reader([&body, &cap](const char* data, size_t length) {
            if (!cap.take(length))
                return false;
            body.append(data, int(length));
            return true;
        }))
        return false;
    const QString type = QString::fromStdString(request.get_header_value("Content-Type"));
    // A prefix test, since a charset parameter may follow the type. The body has been read by now,
    // so the refusal goes out as an ordinary reply and the connection can go on.
    if (!type.startsWith(QLatin1String(kFormType), Qt::CaseInsensitive)) {
        *problem = QStringLiteral("unsupported content type \"%1\"").arg(type);
        return false;
    }
    return CloudEnvelope::envelopeFromForm(body, envelope, problem);
}

// The multipart envelope is the filled template as it is: no form
// encoding and no "%2B" for "+".
bool CloudService::Private::readMultipart(const httplib::ContentReader& reader, BodyCap& cap, QByteArray* envelope,
                                          QByteArray* content, QStringList* partNames, QString* problem)
{
    QHash<QString, QByteArray> parts;
    QString current;
    bool repeated = false;
    bool tooMany = false;
    const bool read = reader(
        [&](const httplib::MultipartFormData& part) {
            // The protocol sends two parts; many tiny ones would cost far
            // more than their bytes in names kept for the log.
            if (partNames->size() >= kMaxBodyParts) {
                // Kept apart from the reader's result, which is false for a broken connection too;
                // the flag leads to a reply that names the problem.
                tooMany = true;
                return false;
            }
            current = QString::fromStdString(part.name);
            partNames->append(QStringLiteral("%1 %2 %3").arg(current, QString::fromStdString(part.filename),
                                                             QString::fromStdString(part.content_type)));
            // Reading goes on after a repeated name, and the second part replaces the bytes of the
            // first. That does no harm, because the whole body is refused below.
            repeated = repeated || parts.contains(current);
            parts.insert(current, QByteArray());
            return true;
        },
        [&](const char* data, size_t length) {
            // Counts the data of the parts, not their headers or boundaries.
            if (!cap.take(length))
                return false;
            parts[current].append(data, int(length));
            return true;
        });
    if (tooMany) {
        *problem = QStringLiteral("more than %1 parts").arg(kMaxBodyParts);
        return false;
    }
    if (!read)
        return false;
    if (repeated || !parts.contains(QLatin1String(CloudEnvelope::kEnvelopeItem))) {
        *problem = repeated ? QStringLiteral("a part is repeated") : QStringLiteral("no \"cova\" part");
        return false;
    }
    *envelope = parts.value(QLatin1String(CloudEnvelope::kEnvelopeItem));
    *content = parts.value(QLatin1String(CloudEnvelope::kContentPart));
    // A body without a content part is accepted and leaves *content empty.
    return true;
}

QByteArray CloudService::Private::answer(const CloudEnvelope& envelope, const QByteArray& content,
                                         const std::optional<CloudFault>& fault, CloudRequestLog::Entry* entry,
                                         const QString& remoteAddress)
{
    CloudRequest request;
    request.tag = envelope.tag;
    request.remoteAddress = remoteAddress;
    request.content = content;
    // A negative id is treated like none.
    request.namedSessionId = qMax<qint64>(0, envelope.sessionId());
    request.userId = m_store.sessionUser(request.namedSessionId);
    // Session 55 without a user gives sessionId 0 while namedSessionId stays 55, so a handler can
    // still see which session the client meant.
    request.sessionId = request.userId ? request.namedSessionId : 0;
    entry->session = sessionText(request.namedSessionId, request.userId);

    CloudReply reply(envelope.tag);
    // Without a live session the element is left out unless a branch below sets it.
    if (request.sessionId)
        reply.setSession(request.sessionId);

    const CloudRequestTable::Entry* listed = m_table.byTag(envelope.tag);
    // An unknown tag and a code without a handler both end up as constEnd(), so one test below
    // covers them.
    const auto handler = listed ? m_handlers.constFind(listed->code) : m_handlers.constEnd();
    QStringList names;
    for (const CloudEnvelope::Field& field : envelope.fields) {
        names.append(field.first);
        request.values.append(field.second);
    }
    // The handler does not run in this branch, so the request changes nothing in the store.
    if (fault && fault->replacesReply()) {
        entry->outcome = QStringLiteral("fault");
        // A fault's own body goes out as it is, without the XML frame. For a close without reply,
        // send() drops the connection and does not use these bytes.
        if (fault->closeWithoutReply || fault->body)
            return fault->body.value_or(QByteArray());
        if (!request.sessionId)
            reply.setSession(0);
        if (fault->neitherSuccessNorError)
            reply.setNeither();
        else
            reply.setError(fault->errorText);
    } else if (!listed || listed->code == CloudRequestCodes::kMultipartEnvelope || handler == m_handlers.constEnd()) {
        // The refusals in this chain name the session even when it is 0, whereas a handler's reply
        // without a live session leaves the element out.
        reply.setSession(request.sessionId);
        reply.setError(QString::fromLatin1(CloudErrors::kUnknownRequest));
        entry->outcome = QStringLiteral("error: %1").arg(QString::fromLatin1(CloudErrors::kUnknownRequest));
    } else if (names != listed->fields && (handler->otherFields.isEmpty() || names != handler->otherFields)) {
        // Names have to match in number and order, so fields a, b do not match a payload of b, a;
        // a handler may accept one second list. Reading handler is valid here because the branch
        // before has taken the case without one.
        reply.setSession(request.sessionId);
        reply.setError(QString::fromLatin1(CloudErrors::kMalformed));
        entry->outcome = QStringLiteral("error: payload does not match the template");
    } else if (handler->needsSession && !request.userId) {
        // Answers 0 although the client may have named a session, which tells it that this id is
        // no longer live.
        reply.setSession(0);
        reply.setError(QString::fromLatin1(CloudErrors::kNoSession));
        entry->outcome = QStringLiteral("error: %1").arg(QString::fromLatin1(CloudErrors::kNoSession));
    } else {
        request.code = listed->code;
        // By now the number of values equals that of a known field list, so a handler can index
        // them by position.
        const CloudOutcome outcome = handler->run(request);
        if (outcome.sessionReply == CloudOutcome::SessionReply::Value)
            reply.setSession(outcome.sessionValue);
        else if (outcome.sessionReply == CloudOutcome::SessionReply::Omit)
            reply.setSessionText(QString());
        if (outcome.ok) {
            reply.setSuccess(outcome.successXml);
            entry->outcome = QStringLiteral("success");
        } else {
            reply.setError(outcome.error);
            entry->outcome = QStringLiteral("error: %1").arg(outcome.error);
        }
    }
    // Applied last, so the fault's session text wins over the one set by a handler or a refusal.
    // The handler may have done its work by then; just the reply differs.
    if (fault) {
        switch (fault->session) {
        case CloudFault::Session::Normal:
            break;
        case CloudFault::Session::Zero:
            reply.setSession(0);
            break;
        case CloudFault::Session::Missing:
            reply.setSessionText(QString());
            break;
        case CloudFault::Session::Text:
            reply.setSessionText(QLatin1String(kFaultSessionText));
            break;
        }
    }
    return reply.toXml();
}

int CloudService::Private::send(const httplib::Request& request, httplib::Response& response, const QByteArray& body,
                                const char* type, const std::optional<CloudFault>& fault)
{
    if (!fault) {
        response.status = kStatusOk;
        response.set_content(body.constData(), size_t(body.size()), type);
        return response.status;
    }
    // The wait comes first, so a fault with both settings closes the connection after its delay. A
    // stop during the wait also drops the connection, as the reply would come earlier than the
    // fault asks.
    if ((fault->delayMs > 0 && !pause(fault->delayMs)) || fault->closeWithoutReply) {
        dropConnection(request);
        return kStatusNone;
    }
    response.status = fault->httpStatus ? fault->httpStatus : kStatusOk;
    // Trickling is off at 0, cutting and stalling are off below 0: a cut at 0 is a real setting
    // that sends headers and no body.
    if (fault->trickleBytes <= 0 && fault->cutAfterBytes < 0 && fault->stallAfterBytes < 0) {
        response.set_content(body.constData(), size_t(body.size()), type);
        return response.status;
    }
    // The library calls the provider after this method has returned, and more than once. The flag
    // is therefore shared, and the body and the fault are captured by value.
    auto stalled = std::make_shared<bool>(false);
    const CloudFault shape = *fault;
    // Announces the full size, so after a cut the client finds fewer bytes than it was promised.
    response.set_content_provider(
        size_t(body.size()), type,
        [this, body, shape, stalled](size_t offset, size_t length, httplib::DataSink& sink) {
            const qint64 piece = nextPiece(shape, stalled.get(), qint64(offset), qint64(length));
            return piece > 0 && sink.write(body.constData() + offset, size_t(piece));
        });
    return response.status;
}

qint64 CloudService::Private::nextPiece(const CloudFault& shape, bool* stalled, qint64 offset, qint64 length)
{
    // The cut is tested before the stall, so a body cut at the byte where it should stall ends
    // without waiting.
    if (shape.cutAfterBytes >= 0 && offset >= shape.cutAfterBytes)
        return 0;
    // Stalls once for each body. noteStall() comes before the wait, so the stall can be noticed
    // while it lasts.
    if (shape.stallAfterBytes >= 0 && offset >= shape.stallAfterBytes && !*stalled) {
        *stalled = true;
        m_faults.noteStall();
        if (!pause(shape.stallMs))
            return 0;
    }
    // No wait before the first piece; the interval lies between pieces.
    if (shape.trickleBytes > 0 && offset > 0 && !pause(shape.trickleIntervalMs))
        return 0;
    // With trickleBytes 10 and cutAfterBytes 25, the offsets 0, 10 and 20 give pieces of 10, 10
    // and 5 bytes, and offset 25 returns 0.
    qint64 piece = shape.trickleBytes > 0 ? qMin<qint64>(shape.trickleBytes, length) : length;
    if (shape.cutAfterBytes >= 0)
        piece = qMin(piece, shape.cutAfterBytes - offset);
    // Ends the piece exactly where the stall begins: with a stall after 100 bytes, a length of
    // 4096 at offset 0 is shortened to 100, and the next call waits.
    if (shape.stallAfterBytes > offset)
        piece = qMin(piece, shape.stallAfterBytes - offset);
    return piece;
}

CloudRequestLog::Entry CloudService::Private::storageEntry(const char* method)
{
    // Storage requests are told apart by their token, not by a session, and the token is replaced
    // by a fixed text before it can reach the log.
    CloudRequestLog::Entry entry;
    entry.listener = QLatin1String(kStorageListener);
    entry.request = QLatin1String(method);
    entry.session = QStringLiteral("none");
    entry.fields.append(QStringLiteral("token=%1").arg(QLatin1String(kRedactedToken)));
    return entry;
}

bool CloudService::Private::takeGrant(const std::string& token, bool upload, StorageGrant* grant)
{
    // Finding and removing happen under one lock, so of two requests with the same token one gets
    // the grant.
    std::lock_guard<std::mutex> lock(m_grantMutex);
    const auto it = m_grants.find(QString::fromStdString(token));
    // A request in the wrong direction leaves the grant in place for the right one.
    if (it == m_grants.end() || it->upload != upload)
        return false;
    *grant = it.value();
    m_grants.erase(it);
    // Expired grants are used up as well. With expires at 1000, the address works at second 1000
    // and is refused at 1001.
    return grant->expires >= now();
}

void CloudService::Private::handleStorageGet(const httplib::Request& request, httplib::Response& response)
{
    CloudRequestLog::Entry entry = storageEntry("GET");
    const auto logAs = [&](int status, const QString& outcome) {
        entry.httpStatus = status;
        entry.outcome = outcome;
        m_log.add(entry);
    };
    // The token group of kStorageRoute; a path that does not match the route does not get here.
    const std::string token = request.matches[1];
    // A fault set for the token, else one for every GET of the storage.
    std::optional<CloudFault> fault = m_faults.take(QString::fromStdString(token));
    if (!fault)
        fault = m_faults.take(QStringLiteral("GET"));
    StorageGrant grant;
    QString blob;
    qint64 size = 0;
    // The store is asked once the grant has been taken, so the address is spent even if the file
    // is gone by now. Both cases give the same 404.
    if (!takeGrant(token, false, &grant) || !m_store.file(grant.path, &blob, &size)) {
        response.status = kStatusNotFound;
        return logAs(kStatusNotFound, QStringLiteral("no such address"));
    }
    // A path can hold a run of 32 hexadecimal digits, which redactField() masks like a digest.
    entry.fields.append(QStringLiteral("path=%1").arg(CloudRequestLog::redactField(QString(), grant.path)));
    // Checked again as uploads are: a member removed since the address was
    // given reads nothing through it.
    qint64 owner = 0;
    if (!m_store.reachable(grant.userId, grant.path, CloudStore::Access::Read, &owner)) {
        response.status = kStatusForbidden;
        return logAs(kStatusForbidden, QStringLiteral("error: ") + QString::fromLatin1(CloudErrors::kDenied));
    }
    // Logged as the request arrives, with what its answer will be; a second
    // entry tells when the answer did not go out whole.
    const auto stopped = [&] {
        dropConnection(request);
        logAs(kStatusNone, QStringLiteral("the service stopped before it answered"));
    };
    if (fault && (fault->closeWithoutReply || fault->body)) {
        const QByteArray body = fault->body.value_or(QByteArray());
        entry.contentBytes = body.size();
        // Worked out before sending, because the entry is logged first. It follows the same rule
        // as send(), so a different return value means that the service stopped during the delay.
        const int status = fault->closeWithoutReply ? kStatusNone : fault->httpStatus ? fault->httpStatus : kStatusOk;
        logAs(status, QStringLiteral("fault"));
        if (send(request, response, body, kOctetType, fault) != status)
            stopped();
        return;
    }
    // Shared with the provider below, which reads after this method has returned; the file closes
    // when the last copy is gone.
    auto file = std::make_shared<QFile>(blob);
    if (!file->open(QIODevice::ReadOnly)) {
        response.status = kStatusServerError;
        return logAs(kStatusServerError, QStringLiteral("the blob could not be opened: %1").arg(file->errorString()));
    }
    const CloudFault shape = fault.value_or(CloudFault());
    entry.contentBytes = size;
    logAs(shape.httpStatus ? shape.httpStatus : kStatusOk, fault ? QStringLiteral("fault") : QStringLiteral("success"));
    if (fault && fault->delayMs > 0 && !pause(fault->delayMs))
        return stopped();
    // logAs() has put the status into the entry just above, so the log and the reply agree.
    response.status = entry.httpStatus;
    auto stalled = std::make_shared<bool>(false);
    // What went out, for a second log entry when the body breaks off.
    struct Sending
    {
        qint64 sent = 0;
        QString why;
        QElapsedTimer clock;
    };
    // Written by the provider and read by the closing callback, both of which run after this
    // method has returned.
    auto sending = std::make_shared<Sending>();
    sending->clock.start();
    response.set_content_provider(
        size_t(size), kOctetType,
        [this, file, shape, stalled, sending](size_t offset, size_t length, httplib::DataSink& sink) {
            // The chunk size bounds the piece first and the fault may shorten it further, so an
            // undisturbed download moves in steps of at most 64 KiB.
            const qint64 piece = nextPiece(shape, stalled.get(), qint64(offset), qMin<qint64>(kFileChunk, qint64(length)));
            if (piece <= 0) {
                sending->why = QStringLiteral("a fault ended it");
                return false;
            }
            // The library names the offset it wants, so the position is set for each piece instead
            // of relying on the last read.
            if (!file->seek(qint64(offset))) {
                sending->why = QStringLiteral("the blob could not be read");
                return false;
            }
            const QByteArray bytes = file->read(piece);
            // Also reached when the blob is shorter than the size the store gave, since reading at
            // its end returns nothing.
            if (bytes.isEmpty()) {
                sending->why = QStringLiteral("the blob could not be read");
                return false;
            }
            if (!sink.write(bytes.constData(), size_t(bytes.size()))) {
                sending->why = QStringLiteral("the client took nothing for %1 s or left").arg(kWriteTimeoutSeconds);
                return false;
            }
            // read() may return less than asked for; the library then goes on at the new offset.
            // This is the position reached, not a sum.
            sending->sent = qint64(offset) + bytes.size();
            return true;
        },
        [this, entry, size, sending](bool success) {
            // A complete body is already covered by the entry logged at the start.
            if (success)
                return;
            // The captured entry is constant inside this callback, so a copy is changed. It keeps
            // the path and status of the first entry and tells how far the body got.
            CloudRequestLog::Entry broken = entry;
            broken.contentBytes = sending->sent;
            broken.outcome = QStringLiteral("broken off after %1 of %2 bytes, %3 s in: %4")
                                 .arg(sending->sent)
                                 .arg(size)
                                 .arg(double(sending->clock.elapsed()) / 1000.0, 0, 'f', 1)
                                 .arg(sending->why.isEmpty() ? QStringLiteral("the connection ended") : sending->why);
            m_log.add(broken);
        });
}

int CloudService::Private::storageStatusOf(const QString& error)
{
    constexpr int kStatusInsufficientStorage = 507;
    const struct
    {
        const char* error;
        int status;
    } statuses[] = {
        {CloudErrors::kDenied, kStatusForbidden},
        {CloudErrors::kNoSpace, kStatusInsufficientStorage},
        {CloudErrors::kBadValue, kStatusBadRequest},
        {CloudErrors::kDocumentTooLarge, kStatusTooLarge},
    };
    // Errors travel as text, so the status is found by comparing it. A text missing from the list
    // becomes 500.
    for (const auto& known : statuses) {
        if (error == QLatin1String(known.error))
            return known.status;
    }
    return kStatusServerError;
}

void CloudService::Private::handleStoragePut(const httplib::Request& request, httplib::Response& response,
                                             const httplib::ContentReader& reader)
{
    CloudRequestLog::Entry entry = storageEntry("PUT");
    const std::string token = request.matches[1];
    // A fault set for the token, else one for every PUT of the storage.
    std::optional<CloudFault> fault = m_faults.take(QString::fromStdString(token));
    if (!fault)
        fault = m_faults.take(QStringLiteral("PUT"));
    const auto refuse = [&](int status, const QString& why) {
        // What the client still sends is not read; the connection ends.
        response.status = status;
        // Without this the connection would be kept, and the unread rest of the body would be
        // taken for the next request.
        response.set_header("Connection", "close");
        entry.httpStatus = status;
        entry.outcome = why;
        m_log.add(entry);
    };
    const auto refuseWith = [&](const QString& error) { refuse(storageStatusOf(error), QStringLiteral("error: ") + error); };
    StorageGrant grant;
    // The grant is spent here, so after any later refusal the client needs a new address.
    if (!takeGrant(token, true, &grant))
        return refuse(kStatusNotFound, QStringLiteral("no such address"));
    entry.fields.append(QStringLiteral("path=%1").arg(CloudRequestLog::redactField(QString(), grant.path)));
    if (fault && fault->closeWithoutReply) {
        dropConnection(request);
        entry.httpStatus = kStatusNone;
        entry.outcome = QStringLiteral("fault");
        m_log.add(entry);
        return;
    }
    // A chunked upload has no such header and passes; its size is enforced while the bytes are
    // counted below.
    if (request.has_header("Content-Length")
        && request.get_header_value<uint64_t>("Content-Length") != quint64(grant.size))
        return refuse(kStatusBadRequest, QStringLiteral("size differs from the granted one"));

    // The address was checked when it was handed out. What lies at the path
    // and who may write it may have changed since: a project made where an
    // address was asked for before it existed, a member removed, space used.
    qint64 owner = 0;
    if (!m_store.reachable(grant.userId, grant.path, CloudStore::Access::Write, &owner))
        return refuseWith(QString::fromLatin1(CloudErrors::kDenied));
    CloudProject project;
    const bool document = m_documents.isDocument(grant.path, &project);
    // Checked before reading, since a document is collected in memory.
    if (document && grant.size > m_documents.maxDocumentBytes())
        return refuseWith(QString::fromLatin1(CloudErrors::kDocumentTooLarge));
    // spaceFor() returns null when there is room. The owner is the one reachable() gave just now,
    // not the one recorded in the grant. Documents skip this check and are judged by
    // m_documents.write().
    if (const char* error = document ? nullptr : m_store.spaceFor(owner, grant.path, grant.size))
        return refuseWith(QString::fromLatin1(error));

    // A document is merged from memory (it is at most the document cap);
    // any other file goes to a blob as it streams in.
    QByteArray content;
    // For a document the path stays empty and no file is opened; each later step on the blob tests
    // document again.
    const QString blob = document ? QString() : m_store.newBlobPath();
    QFile file(blob);
    if (!document && !file.open(QIODevice::WriteOnly))
        return refuse(kStatusServerError, QStringLiteral("cannot write a blob"));
    const CloudFault shape = fault.value_or(CloudFault());
    qint64 received = 0;
    bool stalled = false;
    acknowledgeAtOnce(request);
    const bool read = reader([&](const char* data, size_t length) {
        // Looks at the bytes that came before this piece, so the stall falls between two pieces.
        // The flag keeps it to one stall for each upload.
        if (shape.stallAfterBytes >= 0 && received >= shape.stallAfterBytes && !stalled) {
            stalled = true;
            m_faults.noteStall();
            if (!pause(shape.stallMs))
                return false;
        }
        received += qint64(length);
        // Stops at the first piece beyond the granted size, so no more than that reaches the blob
        // or the memory. A cut fault ends the upload the same way.
        if (received > grant.size || (shape.cutAfterBytes >= 0 && received > shape.cutAfterBytes))
            return false;
        if (document) {
            content.append(data, int(length));
            return true;
        }
        // A short write, as on a full disk, stops reading and ends as an incomplete upload.
        return file.write(data, qint64(length)) == qint64(length);
    });
    // Before putFile(), so that the bytes QFile still buffers have reached the blob.
    file.close();
    entry.contentBytes = received;
    const auto dropBlob = [&] {
        if (!document)
            QFile::remove(blob);
    };
    // The count is needed beside the reader's result: a chunked body of 8 bytes for a grant of 10
    // reads without error and is still refused.
    if (!read || received != grant.size) {
        dropBlob();
        return refuse(kStatusBadRequest, QStringLiteral("upload incomplete"));
    }
    if (document) {
        // Through the merge, as a put of the document by the same user.
        QByteArray stored;
        const CloudOutcome outcome = m_documents.write(grant.userId, grant.path, project, content, &stored);
        if (!outcome.ok)
            return refuseWith(outcome.error);
    } else if (!m_store.putFile(grant.path, owner, blob)) {
        dropBlob();
        return refuse(kStatusServerError, QStringLiteral("cannot store the file"));
    }
    // The delay comes after storing, so a client that gives up waiting may have an upload that
    // took effect, and the log says so when a stop cuts the wait short.
    if (fault && fault->delayMs > 0 && !pause(fault->delayMs)) {
        dropConnection(request);
        entry.httpStatus = kStatusNone;
        entry.outcome = QStringLiteral("stored; the service stopped before it answered");
        m_log.add(entry);
        return;
    }
    // A fault can report a failure status here although the file has been stored.
    response.status = shape.httpStatus ? shape.httpStatus : kStatusOk;
    entry.httpStatus = response.status;
    entry.outcome = fault ? QStringLiteral("fault") : QStringLiteral("success");
    m_log.add(entry);
}

CloudService::CloudService(const CloudServiceConfig& config)
    : m_private(std::make_unique<Private>(config))
{
}

CloudService::~CloudService()
{
    // Needed even after a forgotten stop(): destroying a std::thread that has not been joined ends
    // the process. It does no harm to a service that is not running.
    stop();
}

bool CloudService::start(QString* error)
{
    return m_private->start(error);
}

void CloudService::stop()
{
    m_private->stop();
}

int CloudService::port() const
{
    return m_private->m_port;
}

QString CloudService::serviceAddress() const
{
    return address(m_private->m_config.host, m_private->m_port);
}

QString CloudService::storageAddress() const
{
    return address(m_private->m_config.storageHost, m_private->m_port);
}

QString CloudService::refusedAddress() const
{
    // No listener is bound to this host here; the address just pairs it with the shared port.
    return address(m_private->m_config.refusedHost, m_private->m_port);
}

QString CloudService::blackHoleAddress() const
{
    // Built even when no black-hole host is configured; the text then lacks a host, and no such
    // listener runs.
    return address(m_private->m_config.blackHoleHost, m_private->m_port);
}

QString CloudService::Private::grantStorage(qint64 userId, qint64 ownerId, const QString& path, bool upload,
                                           qint64 size, qint64 sessionId)
{
    const QString token = CloudSecrets::randomToken();
    // An empty result means that no address was issued, so callers have to check for it.
    if (token.isEmpty())
        return QString();
    StorageGrant grant;
    grant.path = path;
    grant.ownerId = ownerId;
    grant.userId = userId;
    grant.sessionId = sessionId;
    grant.upload = upload;
    grant.size = size;
    grant.expires = now() + m_config.storageGrantSeconds;
    {
        std::lock_guard<std::mutex> lock(m_grantMutex);
        // Room is made before the insertion, so the new grant cannot be the one that is dropped.
        // The serial is taken under the same lock, so it follows the order of issue.
        makeRoomForGrant(sessionId);
        grant.serial = ++m_grantSerial;
        m_grants.insert(token, grant);
    }
    // address() ends in a slash, so mid(1) shortens "/s/" to "s/"; a doubled slash would not match
    // kStorageRoute.
    return address(m_config.storageHost, m_port) + QLatin1String(kStoragePrefix).mid(1) + token;
}

void CloudService::Private::makeRoomForGrant(qint64 sessionId)
{
    const qint64 time = now();
    int held = 0;
    auto oldest = m_grants.end();
    for (auto it = m_grants.begin(); it != m_grants.end();) {
        // The same limit as in takeGrant(): a grant in its last second is kept. Expired grants of
        // other sessions go too, which keeps the map from filling with unused addresses.
        if (it->expires < time) {
            it = m_grants.erase(it);
            continue;
        }
        if (it->sessionId == sessionId) {
            ++held;
            // Compared by serial, because several grants issued within one second share an expiry
            // time.
            if (oldest == m_grants.end() || it->serial < oldest->serial)
                oldest = it;
        }
        ++it;
    }
    // With a limit of 3 and 3 held, the oldest goes and the new one makes 3 again. A limit of 0 or
    // less works as 1, so a session can still get an address.
    if (held >= qMax(1, m_config.maxGrantsPerSession) && oldest != m_grants.end())
        m_grants.erase(oldest);
}

QString CloudService::grantStorage(qint64 userId, qint64 ownerId, const QString& path, bool upload, qint64 size,
                                   qint64 sessionId)
{
    return m_private->grantStorage(userId, ownerId, path, upload, size, sessionId);
}

int CloudService::grantCount() const
{
    std::lock_guard<std::mutex> lock(m_private->m_grantMutex);
    // Includes expired grants that the next issue has not swept out yet.
    return m_private->m_grants.size();
}

CloudService::AddressLoad CloudService::addressLoad(const QString& address, bool storage) const
{
    const std::unique_ptr<CloudConnectionLimits>& limits
        = storage ? m_private->m_storageLimits : m_private->m_serviceLimits;
    AddressLoad load;
    // The limits exist from binding until stop(); outside that time the default load is returned.
    if (!limits)
        return load;
    const CloudConnectionLimits::Load counted = limits->load(address);
    load.served = counted.served;
    load.waiting = counted.waiting;
    return load;
}

CloudStore::Options CloudServiceConfig::storeOptions() const
{
    CloudStore::Options options;
    options.stateDir = stateDir;
    options.hashIterations = hashIterations;
    options.sessionIdleSeconds = sessionIdleSeconds;
    options.storageLimit = storageLimit;
    options.upstreamLimit = upstreamLimit;
    options.downstreamLimit = downstreamLimit;
    // The clock that now() uses as well, so the store and the storage grants follow the same time.
    options.clock = clock;
    return options;
}

CloudStore& CloudService::store()
{
    // The store is open between start() and stop() alone, although the reference stays valid as
    // long as the service object.
    return m_private->m_store;
}

CloudLoginThrottle& CloudService::loginThrottle()
{
    return m_private->m_accounts.loginThrottle();
}

CloudFaults& CloudService::faults()
{
    return m_private->m_faults;
}

CloudRequestLog& CloudService::log()
{
    // The log belongs to the service object and not to a run, so its entries can still be read
    // after stop().
    return m_private->m_log;
}

const CloudRequestTable& CloudService::requests() const
{
    // Empty until start() has loaded it, so a lookup before that returns null.
    return m_private->m_table;
}
