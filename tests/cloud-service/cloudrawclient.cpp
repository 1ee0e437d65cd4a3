/*
 * Speaks HTTP/1.1 by hand over blocking sockets and OpenSSL, so that the caller can choose the
 * source address of each connection. The posting and getting methods only build the request text;
 * they all end in exchange, which opens a connection, writes the request, reads until the
 * connection ends and splits the answer. Requests ask for "Connection: close", because the end of
 * the connection is what marks the end of the answer. Connections share nothing but one TLS
 * context.
 */
#include "cloudrawclient.h"

#include <QUrlQuery>
#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const QString kEnvelope = QStringLiteral("<xml><version>1</version><session>%1</session><%2>%3</%2></xml>");
const QString kEmptyEnvelope = QStringLiteral("<xml><version>1</version><session>%1</session><%2></%2></xml>");
// A TLS record carries at most 16 KiB of data, so one read can take a whole record.
constexpr int kReadChunk = 16 * 1024;

// One context for every connection: made once, then only read.
SSL_CTX* context()
{
    // The language makes this initialization run once even when several threads arrive together.
    // If it fails, the null stays for the whole run, and open checks for it.
    static SSL_CTX* const shared = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        if (made)
            SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
        return made;
    }();
    return shared;
}

// Takes dotted IPv4 text only; a host name or an IPv6 address gives false.
bool fillAddress(const QString& host, int port, sockaddr_in* address)
{
    *address = sockaddr_in {};
    address->sin_family = AF_INET;
    address->sin_port = htons(quint16(port));
    return inet_pton(AF_INET, host.toLatin1().constData(), &address->sin_addr) == 1;
}

// Call it straight after the failed step, before another call can change errno.
QString systemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

CloudRawConnection::~CloudRawConnection()
{
    // SSL_set_fd leaves the descriptor with its caller, so SSL_free does not close it and both
    // steps are needed.
    if (m_ssl)
        SSL_free(m_ssl);
    if (m_fd >= 0)
        close(m_fd);
}

// Call it once per object, as it sets the members without releasing earlier values. After a
// failure the destructor releases what was made so far; don't write or read then, because m_ssl
// may be set without a finished handshake.
bool CloudRawConnection::open(const QString& source, const QString& host, int port, QString* error)
{
    sockaddr_in from;
    sockaddr_in to;
    if (!fillAddress(source, 0, &from) || !fillAddress(host, port, &to)) {
        *error = QStringLiteral("no IPv4 address");
        return false;
    }
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        *error = systemError("socket");
        return false;
    }
    // Set before connecting, since on Linux the send timeout also bounds connect. The limit holds
    // for each blocking socket call, not for the whole exchange.
    timeval timeout {};
    timeout.tv_sec = CloudRawClient::kTimeoutSeconds;
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Binding before connect fixes the source address; port 0 lets the system pick a free port.
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        *error = systemError("bind");
        return false;
    }
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        *error = systemError("connect");
        return false;
    }
    m_ssl = context() ? SSL_new(context()) : nullptr;
    if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1 || SSL_connect(m_ssl) != 1) {
        *error = QStringLiteral("TLS handshake failed (%1)").arg(ERR_get_error());
        return false;
    }
    return true;
}

bool CloudRawConnection::write(const QByteArray& bytes)
{
    // Continues after a partial write. Empty input never reaches SSL_write and succeeds if there
    // is a TLS connection.
    int offset = 0;
    while (m_ssl && offset < bytes.size()) {
        const int written = SSL_write(m_ssl, bytes.constData() + offset, bytes.size() - offset);
        if (written <= 0)
            return false;
        offset += written;
    }
    return m_ssl != nullptr;
}

QByteArray CloudRawConnection::readAll()
{
    QByteArray bytes;
    char chunk[kReadChunk];
    while (m_ssl) {
        const int read = SSL_read(m_ssl, chunk, sizeof chunk);
        // A close, an error and a timeout all end the loop alike, and what came before is still
        // returned.
        if (read <= 0)
            break;
        bytes.append(chunk, read);
    }
    return bytes;
}

bool CloudRawConnection::waitForPeer(int ms)
{
    if (!m_ssl)
        return true;
    // The end is fixed once, so wake-ups don't extend the wait: with 500 ms and a ticket after
    // 200, the next poll gets about 300.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd waiting {m_fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, int(left)) <= 0)
            return false;
        // Records that carry no data (session tickets) only wake the poll.
        const int flags = fcntl(m_fd, F_GETFL);
        // In blocking mode the peek would hang on a record without data, past the caller's limit.
        // The old flags are put back below, before any return, because the other methods need a
        // blocking socket.
        fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        char byte = 0;
        // Peeking leaves the byte in place for a later readAll.
        const int read = SSL_peek(m_ssl, &byte, 1);
        // WANT_READ means nothing for the caller has come yet; data, a close or an error all count
        // as the peer acting.
        const bool peer = read > 0 || SSL_get_error(m_ssl, read) != SSL_ERROR_WANT_READ;
        fcntl(m_fd, F_SETFL, flags);
        if (peer)
            return true;
    }
}

void CloudRawConnection::shutdownNow()
{
    // The descriptor is not closed here, so its number can't be reused while another thread still
    // waits on it.
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

CloudRawClient::CloudRawClient(const QString& source, const QString& host, int port)
    : m_source(source)
    , m_host(host)
    , m_port(port)
{
}

QByteArray CloudRawClient::formBody(const QString& tag, const QString& payload, qint64 session)
{
    QString escaped = payload;
    escaped.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    escaped.replace(QLatin1Char('&'), QStringLiteral("%2B"));
    // The three-argument arg fills all places in one pass, so a "%2B" inside the payload is not
    // taken for place 2.
    const QString envelope = escaped.isEmpty() ? kEmptyEnvelope.arg(QString::number(session), tag)
                                               : kEnvelope.arg(QString::number(session), tag, escaped);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cova"), envelope);
    return query.query(QUrl::FullyEncoded).toUtf8();
}

CloudTestReply CloudRawClient::post(const QString& tag, const QString& payload, qint64 session) const
{
    return postBody(formBody(tag, payload, session), "application/x-www-form-urlencoded");
}

CloudTestReply CloudRawClient::postBody(const QByteArray& body, const QByteArray& contentType) const
{
    return exchange("POST / HTTP/1.1\r\nHost: " + m_host.toLatin1() + "\r\nContent-Type: " + contentType
                    + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                    + body);
}

CloudTestReply CloudRawClient::get(const QByteArray& target) const
{
    return exchange("GET " + target + " HTTP/1.1\r\nHost: " + m_host.toLatin1() + "\r\nConnection: close\r\n\r\n");
}

CloudTestReply CloudRawClient::exchange(const QByteArray& request) const
{
    CloudTestReply reply;
    CloudRawConnection connection;
    if (!connection.open(m_source, m_host, m_port, &reply.errorString)) {
        // Every failure of open gets this code, even a failed handshake; errorString tells them
        // apart.
        reply.error = QNetworkReply::ConnectionRefusedError;
        return reply;
    }
    if (!connection.write(request)) {
        reply.error = QNetworkReply::RemoteHostClosedError;
        reply.errorString = QStringLiteral("the request could not be sent");
        return reply;
    }
    const QByteArray answer = connection.readAll();
    const int headEnd = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    // "HTTP/1.1 200 OK" splits into three pieces and gives 200; a missing or non-numeric status
    // gives 0.
    reply.status = statusLine.size() >= 2 ? statusLine.at(1).toInt() : 0;
    if (headEnd < 0 || reply.status == 0) {
        reply.error = QNetworkReply::RemoteHostClosedError;
        reply.errorString = QStringLiteral("no answer");
        return reply;
    }
    // Skips the four bytes of the blank line and keeps the rest as it came, without transfer
    // decoding. An HTTP status such as 404 does not set error; callers must look at status.
    reply.body = answer.mid(headEnd + 4);
    return reply;
}
