// Trust as the client will have it: the system's CAs plus the CA file the
// registry names, and only the host-name mismatch of exactly the bundled
// certificate tolerated. The storage listener needs no tolerance at all.
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"
#include "platform/zuregistry.h"

#include <QFile>
#include <QSslCertificate>
#include <gtest/gtest.h>

// Outside any namespace: the resource's init function lives in the global one.
static void initCloudResources()
{
    Q_INIT_RESOURCE(cloudresources);
}

namespace {

using CloudRequestCodes::kLocation;
const QString kCloudKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud");

QList<QSslCertificate> registryCa()
{
    initCloudResources();
    QString path;
    EXPECT_TRUE(ZuRegistry::system()->value(kCloudKey, QStringLiteral("CAFile"), &path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QSslCertificate::fromData(file.readAll());
}

QSslCertificate bundledCertificate()
{
    initCloudResources();
    QFile file(QStringLiteral(":/images/sslcert.pem"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QSslCertificate(file.readAll());
}

} // namespace

TEST(CloudTls, RegistryNamesTheLocalService)
{
    QString value;
    for (const char* name : {"Primary", "Fallback"}) {
        ASSERT_TRUE(ZuRegistry::system()->value(kCloudKey, QLatin1String(name), &value)) << name;
        const QUrl url(value);
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << name;
        EXPECT_TRUE(value.endsWith(QLatin1Char('/'))) << name;
    }
    ASSERT_TRUE(ZuRegistry::system()->value(kCloudKey, QStringLiteral("Port"), &value));
    EXPECT_GT(value.toInt(), 0);
    const QList<QSslCertificate> ca = registryCa();
    ASSERT_EQ(ca.size(), 1);
    EXPECT_EQ(ca.first(), QSslCertificate::fromPath(CloudTestService::certificateFile(QStringLiteral("ca.pem"))).value(0));
    EXPECT_EQ(bundledCertificate(),
              QSslCertificate::fromPath(CloudTestService::certificateFile(QStringLiteral("service.pem"))).value(0));
}

TEST(CloudTls, OnlyThePinnedMismatchPasses)
{
    struct Case
    {
        const char* certificate;
        bool trustCa;
        bool passes;
    };
    const Case cases[] = {
        {"service", true, true},
        {"rogue", true, false},
        {"expired", true, false},
        {"service", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + (c.trustCa ? "" : " without the CA"));
        CloudTestService service([&](CloudServiceConfig& config) {
            config.certificate = QLatin1String(c.certificate);
        });
        ASSERT_TRUE(service.start());
        CloudTestClient client(service.service().serviceAddress());
        client.setExtraCaCertificates(c.trustCa ? registryCa() : QList<QSslCertificate>());
        client.setPinnedCertificate(bundledCertificate());
        const CloudTestReply reply = client.call(kLocation);
        EXPECT_EQ(reply.isSuccess(CloudTestClient::tag(kLocation)), c.passes) << reply.errorString.toStdString();
        // The service's name never matches the address: a mismatch every time.
        bool mismatch = false;
        for (const QSslError& error : reply.sslErrors)
            mismatch = mismatch || error.error() == QSslError::HostNameMismatch;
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
    client.setExtraCaCertificates(registryCa());
    client.setPinnedCertificate(QSslCertificate());
    CloudUser ann;
    ann.name = QStringLiteral("ann");
    ann.email = QStringLiteral("ann@example.org");
    ann.vendor = QStringLiteral("AWS");
    ann.account = QStringLiteral("standard");
    qint64 id = 0;
    ASSERT_EQ(service.service().store().addUser(ann, CloudTestClient::digest(QStringLiteral("pw")), &id),
              CloudStore::Status::Ok);
    const QString path = QStringLiteral("u%1_ann/x.wav").arg(id);
    const CloudTestReply put = client.put(service.service().grantStorage(id, id, path, true, 5), "hello");
    EXPECT_EQ(put.error, QNetworkReply::NoError) << put.errorString.toStdString();
    EXPECT_TRUE(put.sslErrors.isEmpty());
    const CloudTestReply get = client.get(service.service().grantStorage(id, id, path, false, 0));
    EXPECT_EQ(get.body, QByteArray("hello"));
    EXPECT_TRUE(get.sslErrors.isEmpty());

    // Without the CA the storage is not trusted either.
    CloudTestClient untrusting(service.service().serviceAddress());
    untrusting.setExtraCaCertificates({});
    untrusting.setPinnedCertificate(QSslCertificate());
    EXPECT_EQ(untrusting.get(service.service().grantStorage(id, id, path, false, 0)).error,
              QNetworkReply::SslHandshakeFailedError);
}
