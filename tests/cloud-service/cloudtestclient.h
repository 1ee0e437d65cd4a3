#pragma once

#include "cloudrequesttable.h"
#include "cloudtestreply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QSslConfiguration>
#include <QString>

// Speaks the request protocol as the client does, over Qt's network stack
// on the calling thread: the same form encoding, multipart layout, headers
// and trust (ZuCloudTrust: the system's CAs plus the CA file the service key
// names; only the host-name mismatch of the bundled certificate tolerated).
class CloudTestClient
{
public:
    // Generous: under the sanitizers on a busy machine a handshake that
    // checks the chain against every system CA takes seconds.
    static constexpr int kDefaultTimeoutMs = 120000;

    explicit CloudTestClient(const QString& baseAddress);

    void setTimeoutMs(int ms);
    // The TLS configuration of every request (ZuCloudTrust::configuration() by default).
    void setSslConfiguration(const QSslConfiguration& configuration);
    // The errors a reply is told to ignore (ZuCloudTrust::toleratedErrors() by default).
    void setToleratedErrors(const QList<QSslError>& errors);

    // A request of the table by code, its template filled with the values.
    CloudTestReply call(int code, const QStringList& values = {}, qint64 session = 0);
    // A form post of the envelope for tag and payload.
    CloudTestReply post(const QString& tag, const QString& payload, qint64 session = 0);
    // A post of a raw body.
    CloudTestReply postBody(const QByteArray& body, const QByteArray& contentType);
    // A multipart post: the "cova" part (the envelope template filled with
    // session, tag and payload) and the "covafile" part with the content.
    CloudTestReply postMultipart(const QString& tag, const QString& payload, qint64 session, const QByteArray& content);
    // The multipart post of a request of the table by code.
    CloudTestReply callMultipart(int code, const QStringList& values, qint64 session, const QByteArray& content);
    // A poll that acknowledges the messages up to the id, as a client does
    // towards a service that keeps messages; an empty id sends the poll as
    // the request table has it.
    CloudTestReply poll(qint64 session, const QString& acknowledged);
    CloudTestReply get(const QString& url);
    CloudTestReply put(const QString& url, const QByteArray& bytes);

    // The payload template of a code filled with the values.
    static QString payload(int code, const QStringList& values);
    static QString tag(int code);
    static const CloudRequestTable& table();
    // The client's password digest: hexadecimal MD5 of the UTF-8 text.
    static QString digest(const QString& password);

    // Account helpers: true / the session id when the service agreed.
    bool registerUser(const QString& name, const QString& password, const QString& email = QString());
    qint64 login(const QString& name, const QString& password, qint64* userId = nullptr);

    QNetworkAccessManager& manager();

private:
    QNetworkRequest request(const QString& url) const;
    CloudTestReply wait(QNetworkReply* reply);

    QString m_base;
    int m_timeoutMs = kDefaultTimeoutMs;
    QSslConfiguration m_ssl;
    QList<QSslError> m_tolerated;
    QNetworkAccessManager m_manager;
};
