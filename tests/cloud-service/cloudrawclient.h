#pragma once

#include "cloudtestreply.h"

#include <QByteArray>
#include <QString>
#include <openssl/ssl.h>

// One TLS connection from a chosen loopback address, without a trust
// check; closed when it goes.
class CloudRawConnection
{
public:
    CloudRawConnection() = default;
    ~CloudRawConnection();
    CloudRawConnection(const CloudRawConnection&) = delete;
    CloudRawConnection& operator=(const CloudRawConnection&) = delete;

    // Connects from source to host:port and makes the handshake.
    bool open(const QString& source, const QString& host, int port, QString* error);
    bool write(const QByteArray& bytes);
    // Everything up to the end of the connection.
    QByteArray readAll();
    // Waits up to ms for the peer to answer or to end the connection; false
    // when neither came.
    bool waitForPeer(int ms);
    // Ends the connection from this side at once, also for a thread that
    // waits for the peer (the socket stays open until the object goes).
    void shutdownNow();

private:
    int m_fd = -1;
    SSL* m_ssl = nullptr;
};

// Posts to the service as a script guessing passwords from many addresses
// does: each post over a connection of its own from a chosen loopback
// address (any of 127.0.0.0/8), a TLS handshake each time, no trust check,
// the connection closed after the answer. Blocking; usable from many
// threads at once.
class CloudRawClient
{
public:
    // Generous: a handshake under the sanitizers on a busy machine.
    static constexpr int kTimeoutSeconds = 120;

    // The service at host:port, reached from the source address.
    CloudRawClient(const QString& source, const QString& host, int port);

    // A form post of the envelope for tag and payload. Without an answer
    // the reply's status is 0 and errorString says why.
    CloudTestReply post(const QString& tag, const QString& payload, qint64 session = 0) const;
    // A post of a raw body of the content type.
    CloudTestReply postBody(const QByteArray& body, const QByteArray& contentType) const;
    // A GET of the target (such as "/s/<token>").
    CloudTestReply get(const QByteArray& target) const;

    // The form body the client sends for an envelope.
    static QByteArray formBody(const QString& tag, const QString& payload, qint64 session);

private:
    // Sends the request over a connection of its own and reads the answer.
    CloudTestReply exchange(const QByteArray& request) const;

    QString m_source;
    QString m_host;
    int m_port = 0;
};
