// curl, a client that shares no code with ours, speaks the envelope: a
// form post with the one item "cova", over TLS checked against the build's
// CA with the service's own name.
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QDomDocument>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

constexpr char kServiceName[] = "cloud.orvanta.test";
constexpr int kCurlTimeoutMs = 60000;

// An HTTP error status still gives exit code 0, as --fail is not among the arguments, so such a
// body comes back like any other. A run that outlasts kCurlTimeoutMs or exits nonzero records a
// failure and yields an empty array; the caller goes on, and its own checks on the reply fail too.
QByteArray curl(const QUrl& address, const QString& envelope)
{
    const QString url = QStringLiteral("https://%1:%2/").arg(QLatin1String(kServiceName)).arg(address.port());
    QProcess process;
    // The URL holds the service's name so that curl checks the certificate against it, and
    // --resolve maps name and port to the real host without DNS. --data-urlencode encodes what
    // follows the first "=", so "cova" stays the key and the markup becomes its value.
    process.start(QStringLiteral("curl"),
                  {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--noproxy"),
                   QStringLiteral("*"), QStringLiteral("--cacert"),
                   CloudTestService::certificateFile(QStringLiteral("ca.pem")), QStringLiteral("--resolve"),
                   QStringLiteral("%1:%2:%3").arg(QLatin1String(kServiceName)).arg(address.port()).arg(address.host()),
                   QStringLiteral("--data-urlencode"), QStringLiteral("cova=") + envelope, url});
    if (!process.waitForFinished(kCurlTimeoutMs) || process.exitCode() != 0) {
        ADD_FAILURE() << "curl: " << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// A reply that does not parse or lacks the element leads to a null element and so to an empty
// text, which toLongLong() reads as 0.
QString value(const QByteArray& reply, const char* name)
{
    QDomDocument document;
    document.setContent(reply);
    return document.elementsByTagName(QLatin1String(name)).at(0).toElement().text();
}

} // namespace

// The requests build on each other: login needs the account and digest that register sent, poll
// the session id that login returned.
TEST(CloudCurl, EnvelopeRoundTrip)
{
    CloudTestService service;
    ASSERT_TRUE(service.start());
    const QUrl address(service.service().serviceAddress());
    const QString digest = CloudTestClient::digest(QStringLiteral("pw"));

    const QByteArray registered = curl(address,
        QStringLiteral("<xml><version>1</version><session>0</session><register><name>ann</name><password>%1</password>"
                       "<email>ann@example.org</email><talents>bass</talents><vendor>AWS</vendor></register></xml>")
            .arg(digest));
    EXPECT_TRUE(registered.contains("<register><success>")) << registered.toStdString();

    const QByteArray login = curl(address,
        QStringLiteral("<xml><version>1</version><session>0</session><login><name>ann</name><password>%1</password>"
                       "</login></xml>").arg(digest));
    const QString session = value(login, "sessionid");
    EXPECT_GT(session.toLongLong(), 0) << login.toStdString();

    const QByteArray poll = curl(address,
        QStringLiteral("<xml><version>1</version><session>%1</session><poll><ack>0</ack></poll></xml>").arg(session));
    EXPECT_TRUE(poll.contains("<poll><success>")) << poll.toStdString();
    EXPECT_EQ(value(poll, "sessionid"), session);
}
