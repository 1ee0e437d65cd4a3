// Trust as the client has it (ZuCloudTrust): the system's CAs plus the CA
// file the service key names, and only the host-name mismatch of exactly
// the bundled certificate tolerated. The storage listener needs no
// tolerance at all.
#include "cloud/zucloudservicekey.h"
#include "cloud/zucloudtrust.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QSslCertificate>
#include <gtest/gtest.h>

namespace {

using CloudRequestCodes::kLocation;

// The trust of a client that names no CA of its own (made once: reading
// the system's CAs is slow under the sanitizers).
QSslConfiguration systemTrustOnly()
{
    // The lambda runs at the first call only, so a failure of its check is reported in whichever
    // test gets here first.
    static const QSslConfiguration configuration = [] {
        QString error;
        const QSslConfiguration made = ZuCloudTrust::configurationWith(QString(), &error);
        EXPECT_TRUE(error.isEmpty());
        return made;
    }();
    return configuration;
}

} // namespace

TEST(CloudTls, BuildTrustsTheLocalService)
{
    // value(0) yields a null certificate when the file gives none, which the assertion below turns
    // into a clear failure.
    const QSslCertificate ca
        = QSslCertificate::fromPath(CloudTestService::certificateFile(QStringLiteral("ca.pem"))).value(0);
    ASSERT_FALSE(ca.isNull());
    EXPECT_TRUE(ZuCloudTrust::configuration().caCertificates().contains(ca));
    // Rules out that the check above passed only because the machine's own store holds this CA.
    EXPECT_FALSE(systemTrustOnly().caCertificates().contains(ca));
    EXPECT_EQ(ZuCloudTrust::bundledCertificate(),
              QSslCertificate::fromPath(CloudTestService::certificateFile(QStringLiteral("service.pem"))).value(0));
    const QList<QSslError> tolerated = ZuCloudTrust::toleratedErrors();
    // Ends the test here if the list is empty, before first() is called on it.
    ASSERT_EQ(tolerated.size(), 1);
    EXPECT_EQ(tolerated.first().error(), QSslError::HostNameMismatch);
}

TEST(CloudTls, UnreadableCaFileAddsNothing)
{
    // Two kinds of bad input: a path without a file, and a key file where a certificate is
    // expected.
    for (const QString& path : {QStringLiteral("/nonexistent/ca.pem"), CloudTestService::certificateFile(QStringLiteral("ca.key"))}) {
        QString error;
        const QSslConfiguration configuration = ZuCloudTrust::configurationWith(path, &error);
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        // The whole lists are compared, so a failed load may neither add a CA nor drop one of the
        // system's.
        EXPECT_EQ(configuration.caCertificates(), systemTrustOnly().caCertificates());
    }
}

TEST(CloudTls, OnlyThePinnedMismatchPasses)
{
    struct Case
    {
        const char* certificate;
        bool trustCa;
        bool passes;
    };
    // Each failing row differs from the first in one respect: the certificate served, or the
    // client's trust in the CA. In the last row the name mismatch is still tolerated, but the
    // untrusted chain raises an error that is not on the list, and the handshake fails.
    const Case cases[] = {
        {"service", true, true},
        {"rogue", true, false},
        {"expired", true, false},
        {"service", false, false},
    };
    for (const Case& c : cases) {
        // Names the row in failure messages, since the same checks run for each one.
        SCOPED_TRACE(std::string(c.certificate) + (c.trustCa ? "" : " without the CA"));
        CloudTestService service([&](CloudServiceConfig& config) {
            config.certificate = QLatin1String(c.certificate);
        });
        ASSERT_TRUE(service.start());
        CloudTestClient client(service.service().serviceAddress());
        if (!c.trustCa)
            client.setSslConfiguration(systemTrustOnly());
        const CloudTestReply reply = client.call(kLocation);
        // A failed handshake leaves the body empty, which isSuccess() reads as false.
        EXPECT_EQ(reply.isSuccess(CloudTestClient::tag(kLocation)), c.passes) << reply.errorString.toStdString();
        // The service's name never matches the address: a mismatch every time.
        bool mismatch = false;
        for (const QSslError& error : reply.sslErrors)
            mismatch = mismatch || error.error() == QSslError::HostNameMismatch;
        // Expected of the passing row as well: it got through by tolerance, not because the name
        // matched.
        EXPECT_TRUE(mismatch);
        if (!c.passes) {
            EXPECT_EQ(reply.error, QNetworkReply::SslHandshakeFailedError);
        }
    }
}

TEST(CloudTls, StorageNeedsNoTolerance)
{
    CloudTestService service;
    ASSERT_TRUE(service.start());
    CloudTestClient client(service.service().serviceAddress());
    // From here on a single TLS error is enough to fail a request of this client.
    client.setToleratedErrors({});
    CloudUser ann;
    ann.name = QStringLiteral("ann");
    ann.email = QStringLiteral("ann@example.org");
    ann.vendor = QStringLiteral("AWS");
    ann.account = QStringLiteral("standard");
    qint64 id = 0;
    // The account goes straight into the store, because registering through the service address
    // would meet the name mismatch that this client no longer tolerates. The id it fills in is
    // needed for the path below: id 7 gives "u7_ann/x.wav".
    ASSERT_EQ(service.service().store().addUser(ann, CloudTestClient::digest(QStringLiteral("pw")), &id),
              CloudStore::Status::Ok);
    const QString path = QStringLiteral("u%1_ann/x.wav").arg(id);
    const CloudTestReply put = client.put(service.service().grantStorage(id, id, path, true, 5), "hello");
    EXPECT_EQ(put.error, QNetworkReply::NoError) << put.errorString.toStdString();
    // Ignored errors would be listed here too, so an empty list means that none was raised.
    EXPECT_TRUE(put.sslErrors.isEmpty());
    const CloudTestReply get = client.get(service.service().grantStorage(id, id, path, false, 0));
    EXPECT_EQ(get.body, QByteArray("hello"));
    EXPECT_TRUE(get.sslErrors.isEmpty());

    // Without the CA the storage is not trusted either.
    CloudTestClient untrusting(service.service().serviceAddress());
    // The same file was just read by a client that has the CA, so the failure below comes down to
    // trust alone.
    untrusting.setSslConfiguration(systemTrustOnly());
    untrusting.setToleratedErrors({});
    EXPECT_EQ(untrusting.get(service.service().grantStorage(id, id, path, false, 0)).error,
              QNetworkReply::SslHandshakeFailedError);
}
