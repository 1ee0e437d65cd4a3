#pragma once

#include "cloudtestreply.h"

#include <QByteArray>
#include <QString>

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

    // The form body the client sends for an envelope.
    static QByteArray formBody(const QString& tag, const QString& payload, qint64 session);

private:
    QString m_source;
    QString m_host;
    int m_port = 0;
};
