// The cloud service key: addresses, port and CA file from the registry,
// refusing anything that is not https, with compiled defaults underneath.
#include "cloud/zucloudservicekey.h"
#include "platform/zuregistry.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList kDefaultAddresses = {QStringLiteral("https://127.0.0.2/"), QStringLiteral("https://127.0.0.3/")};
constexpr int kDefaultPort = 48443;

ZuCloudServiceKey keyOf(const QByteArray& values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud]\n" + values);
    file.close();
    return ZuCloudServiceKey(ZuRegistry({path}));
}

} // namespace

TEST(CloudServiceKey, CompiledDefaultsNameTheLocalService)
{
    const ZuCloudServiceKey key;
    EXPECT_EQ(key.serverAddresses(), kDefaultAddresses);
    EXPECT_EQ(key.port(), kDefaultPort);
    EXPECT_EQ(key.caFile(), QStringLiteral(":/images/cloudca.pem"));
    // The test environment has no registry file of its own.
    EXPECT_EQ(ZuCloudServiceKey::instance().serverAddresses(), kDefaultAddresses);
    EXPECT_EQ(ZuCloudServiceKey::instance().port(), kDefaultPort);
    EXPECT_TRUE(ZuCloudServiceKey::instance().problems().isEmpty());
}

TEST(CloudServiceKey, TakesHttpsAddressesOnly)
{
    struct Case
    {
        const char* primary;
        const char* expected; // nullptr: refused, the default stays
    };
    const Case cases[] = {
        {"https://cloud.example.org/", "https://cloud.example.org/"},
        {"https://cloud.example.org/api/", "https://cloud.example.org/api/"},
        {"https://cloud.example.org", "https://cloud.example.org/"},
        {"  https://10.0.0.1/  ", "https://10.0.0.1/"},
        {"http://cloud.example.org/", nullptr},
        {"ftp://cloud.example.org/", nullptr},
        {"cloud.example.org/", nullptr},
        {"https:///", nullptr},
        {"https://user:secret@cloud.example.org/", nullptr},
        {"https://cloud.example.org/?a=1", nullptr},
        {"https://cloud example.org/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        const ZuCloudServiceKey key = keyOf(QByteArray("Primary=") + c.primary + "\n");
        const QString expected = c.expected ? QLatin1String(c.expected) : kDefaultAddresses.first();
        EXPECT_EQ(key.serverAddresses(), QStringList({expected, kDefaultAddresses.last()}));
        EXPECT_EQ(key.problems().size(), c.expected ? 0 : 1);
    }
}

TEST(CloudServiceKey, PortAndCaFile)
{
    struct Case
    {
        const char* values;
        int port;
        const char* caFile;
        int problems;
    };
    const Case cases[] = {
        {"Port=443\nCAFile=/etc/ssl/local-ca.pem\n", 443, "/etc/ssl/local-ca.pem", 0},
        {"CAFile=\n", kDefaultPort, "", 0},
        {"Port=0\n", kDefaultPort, ":/images/cloudca.pem", 1},
        {"Port=65536\n", kDefaultPort, ":/images/cloudca.pem", 1},
        {"Port=-1\n", kDefaultPort, ":/images/cloudca.pem", 1},
        {"Port=https\n", kDefaultPort, ":/images/cloudca.pem", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const ZuCloudServiceKey key = keyOf(c.values);
        EXPECT_EQ(key.port(), c.port);
        EXPECT_EQ(key.caFile(), QLatin1String(c.caFile));
        EXPECT_EQ(key.problems().size(), c.problems);
        EXPECT_EQ(key.serverAddresses(), kDefaultAddresses);
    }
}

TEST(CloudServiceKey, TheProcessKeyFollowsAReloadedRegistry)
{
    EXPECT_EQ(ZuCloudServiceKey::instance().port(), kDefaultPort);
    const QString path = orvanta::test::userRegistryFile();
    QFile file(path);
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    ASSERT_TRUE(orvanta::test::appendToUserRegistry(
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud]\nPrimary=https://cloud.example.org/\nPort=443\n"));
    EXPECT_EQ(ZuCloudServiceKey::instance().port(), kDefaultPort) << "read again only after a reload";
    ZuRegistry::reloadSystem();
    EXPECT_EQ(ZuCloudServiceKey::instance().port(), 443);
    EXPECT_EQ(ZuCloudServiceKey::instance().serverAddresses().value(0), QStringLiteral("https://cloud.example.org/"));

    // The user's file as it was, for the tests after this one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(before), before.size());
    file.close();
    ZuRegistry::reloadSystem();
    EXPECT_EQ(ZuCloudServiceKey::instance().port(), kDefaultPort);
    EXPECT_EQ(ZuCloudServiceKey::instance().serverAddresses(), kDefaultAddresses);
}
