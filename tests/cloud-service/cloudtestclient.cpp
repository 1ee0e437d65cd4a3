/*
 * Turns a request code, or a raw tag and payload, into one HTTP exchange and blocks until it is
 * over. A code is looked up in a request table shared by all clients, its template is filled, and
 * the text travels through post and postBody as a form or through postMultipart beside file
 * content. These and the plain get and put take their TLS configuration from request() and end in
 * wait(), which gathers outcome, TLS errors and body into a CloudTestReply. A failed exchange is
 * therefore reported in the reply, not thrown.
 */
#include "cloudtestclient.h"

#include "cloud/zucloudtrust.h"
#include "cloudrawclient.h"
#include "cloudrequestcodes.h"
#include "cloudtestservice.h"
#include "support/testwait.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkProxy>
#include <memory>

CloudTestClient::CloudTestClient(const QString& baseAddress)
    : m_base(baseAddress)
    , m_ssl(ZuCloudTrust::configuration())
    , m_tolerated(ZuCloudTrust::toleratedErrors())
{
    // Requests go straight to the given address, whatever proxy the machine or the application is
    // set up with.
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

void CloudTestClient::setTimeoutMs(int ms)
{
    m_timeoutMs = ms;
}

void CloudTestClient::setSslConfiguration(const QSslConfiguration& configuration)
{
    m_ssl = configuration;
}

void CloudTestClient::setToleratedErrors(const QList<QSslError>& errors)
{
    m_tolerated = errors;
}

CloudTestReply CloudTestClient::call(int code, const QStringList& values, qint64 session)
{
    return post(tag(code), payload(code, values), session);
}

CloudTestReply CloudTestClient::poll(qint64 session, const QString& acknowledged)
{
    if (acknowledged.isEmpty())
        return call(CloudRequestCodes::kPoll, {}, session);
    return post(tag(CloudRequestCodes::kPoll), QStringLiteral("<ack>%1</ack>").arg(acknowledged), session);
}

CloudTestReply CloudTestClient::post(const QString& tag, const QString& payload, qint64 session)
{
    return postBody(CloudRawClient::formBody(tag, payload, session), "application/x-www-form-urlencoded");
}

CloudTestReply CloudTestClient::postBody(const QByteArray& body, const QByteArray& contentType)
{
    // The local variable hides the method of the same name from its own initialiser on, so the
    // call needs this->.
    QNetworkRequest request = this->request(m_base);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("charset", "utf-8");
    request.setRawHeader("Accept-Charset", "utf-8");
    return wait(m_manager.post(request, body));
}

CloudTestReply CloudTestClient::postMultipart(const QString& tag, const QString& payload, qint64 session,
                                              const QByteArray& content)
{
    // On the heap because the manager reads the parts while the transfer runs, after post() has
    // returned.
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart envelope;
    envelope.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"cova\""));
    envelope.setRawHeader("charset", "utf-8");
    envelope.setRawHeader("Accept-Charset", "utf-8");
    const QString templateText = table().byCode(CloudRequestCodes::kMultipartEnvelope)->payloadTemplate;
    // The three-argument arg() replaces in a single pass, so a marker such as "%1" inside tag or
    // payload is sent as it stands.
    envelope.setBody(templateText.arg(QString::number(session), tag, payload).toUtf8());
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"covafile\"; filename=\"covafile\""));
    file.setBody(content);
    multipart->append(envelope);
    multipart->append(file);
    QNetworkReply* reply = m_manager.post(request(m_base), multipart);
    // Ties the parts to the reply: they stay alive through the upload and are freed when wait()
    // has the reply deleted.
    multipart->setParent(reply);
    return wait(reply);
}

CloudTestReply CloudTestClient::callMultipart(int code, const QStringList& values, qint64 session,
                                              const QByteArray& content)
{
    return postMultipart(tag(code), payload(code, values), session, content);
}

CloudTestReply CloudTestClient::get(const QString& url)
{
    return wait(m_manager.get(request(url)));
}

CloudTestReply CloudTestClient::put(const QString& url, const QByteArray& bytes)
{
    QNetworkRequest request = this->request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream;charset=UTF-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    request.setRawHeader("Connection", "Keep-Alive");
    return wait(m_manager.put(request, bytes));
}

// The code must be in the table, since the lookup result is dereferenced unchecked. Each round
// fills the lowest-numbered marker still left, so values go in by position: {"a", "b"} puts a at
// %1 and b at %2.
QString CloudTestClient::payload(int code, const QStringList& values)
{
    QString text = table().byCode(code)->payloadTemplate;
    for (const QString& value : values)
        text = text.arg(value);
    return text;
}

QString CloudTestClient::tag(int code)
{
    return table().byCode(code)->tag;
}

const CloudRequestTable& CloudTestClient::table()
{
    // Loaded once, at first use. qFatal ends the process if loading fails, so no caller gets a
    // half-filled table.
    static const CloudRequestTable instance = [] {
        CloudRequestTable table;
        QString error;
        if (!table.load(CloudServiceConfig::defaultRequestTable(), &error))
            qFatal("%s", qPrintable(error));
        return table;
    }();
    return instance;
}

QString CloudTestClient::digest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The values are positional: their order has to follow the markers of the kRegister template.
bool CloudTestClient::registerUser(const QString& name, const QString& password, const QString& email)
{
    const QString address = email.isEmpty() ? name + QStringLiteral("@example.org") : email;
    const CloudTestReply reply
        = call(CloudRequestCodes::kRegister, {name, digest(password), address, QStringLiteral("drums"), QStringLiteral("AWS")});
    return reply.isSuccess(tag(CloudRequestCodes::kRegister));
}

// Returns 0 when the service refuses or the exchange fails, because a missing element reads as
// empty text and that converts to 0. userId is overwritten with 0 in that case too.
qint64 CloudTestClient::login(const QString& name, const QString& password, qint64* userId)
{
    const CloudTestReply reply = call(CloudRequestCodes::kLogin, {name, digest(password)});
    if (userId)
        *userId = reply.successValue(tag(CloudRequestCodes::kLogin), QStringLiteral("userid")).toLongLong();
    return reply.successValue(tag(CloudRequestCodes::kLogin), QStringLiteral("sessionid")).toLongLong();
}

QNetworkAccessManager& CloudTestClient::manager()
{
    return m_manager;
}

QNetworkRequest CloudTestClient::request(const QString& url) const
{
    // With parentheses instead of braces this line would declare a function.
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(m_ssl);
    return request;
}

CloudTestReply CloudTestClient::wait(QNetworkReply* reply)
{
    // Shared with the handlers, which may outlive this call until the
    // reply is deleted.
    auto result = std::make_shared<CloudTestReply>();
    // A copy, so the handler depends neither on this client nor on a later setToleratedErrors().
    const QList<QSslError> tolerated = m_tolerated;
    // Connected before the wait starts, so that the signal cannot be missed. The errors are
    // recorded before any are ignored, which lets a test see a tolerated error even on a
    // successful reply. An error matches the tolerated list only if its certificate matches too;
    // one left over fails the handshake.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, tolerated, result](const QList<QSslError>& errors) {
        result->sslErrors = errors;
        reply->ignoreSslErrors(tolerated);
    });
    const bool finished = orvanta::test::spinUntil([reply] { return reply->isFinished(); }, m_timeoutMs);
    if (!finished) {
        result->timedOut = true;
        // Ends the reply with a cancellation error, which the lines below then pick up.
        reply->abort();
    }
    result->error = reply->error();
    result->errorString = reply->errorString();
    // Stays 0 when no HTTP response arrived, for example after a failed handshake.
    result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and has nothing left to read.
    if (reply->isOpen())
        result->body = reply->readAll();
    reply->deleteLater();
    // Returned as a copy, because the handler still holds its share of the result.
    return *result;
}
