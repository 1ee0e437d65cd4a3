// The request table: its text in resources/, what the client's requests
// need of it, and the enciphered resource the build makes of it.
#include "cloudrequestcodes.h"
#include "cloudrequesttable.h"
#include "cloudservice.h"
#include "cloudtestclient.h"
#include "media/zucryptor.h"
#include "support/testresources.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const CloudRequestTable& table()
{
    return CloudTestClient::table();
}

// Runs the generator; the file it wrote, or empty.
QByteArray generate(const QString& output)
{
    QProcess generator;
    generator.start(QStringLiteral(ORVANTA_REQUEST_TABLE_PROGRAM),
                    {CloudServiceConfig::defaultRequestTable(), output});
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0) {
        ADD_FAILURE() << generator.readAllStandardError().toStdString();
        return QByteArray();
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// How many values each request's template takes, in the order the client's
// operations pass them.
TEST(CloudRequestTable, EveryCodeTakesTheClientsValues)
{
    const int counts[CloudRequestTable::kRequestCount] = {
        0, 0, 0, 0, 0, 0, 0, 1, 3, 1, // 0-9: location .. storage service of a user
        1, 2, 2, 1, 5, 1, 1, 2, 1, 1, // 10-19: .. profile text of a user
        1, 1, 1, 1, 2, 2, 2, 2, 3, 3, // 20-29: members .. remove a project member
        2, 2, 2, 1, 1, 5, 1, 2, 1, 1, // 30-39: create a chat .. content of a file
        1, 1, 1, 1, 1, 1, 2, 1, 3, 1, // 40-49: delete a file .. quota
        0, 1,                         // 50-51
    };
    ASSERT_EQ(table().entries().size(), CloudRequestTable::kRequestCount);
    for (int code = 0; code < CloudRequestTable::kRequestCount; ++code) {
        const CloudRequestTable::Entry* entry = table().byCode(code);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->code, code);
        EXPECT_EQ(CloudRequestTable::placeholderCount(entry->payloadTemplate), counts[code]) << "code " << code;
        EXPECT_FALSE(CloudRequestTable::isFrameName(entry->tag)) << "code " << code;
        EXPECT_EQ(table().byTag(entry->tag), entry) << "code " << code;
    }
}

TEST(CloudRequestTable, FixedTagsAndTemplates)
{
    EXPECT_EQ(table().byCode(17)->tag, QStringLiteral("login"));
    EXPECT_EQ(table().byCode(14)->tag, QStringLiteral("register"));
    // The file index requests send this payload literally.
    for (const int code : {15, 38, 39, 40, 41, 42, 43, 44, 45})
        EXPECT_EQ(table().byCode(code)->payloadTemplate, QStringLiteral("<path>%1</path>")) << "code " << code;
    EXPECT_EQ(table().byCode(CloudRequestCodes::kMultipartEnvelope)->payloadTemplate,
              QStringLiteral("<xml><version>1</version><session>%1</session><%2>%3</%2></xml>"));
    EXPECT_EQ(table().byCode(17)->fields, QStringList({QStringLiteral("name"), QStringLiteral("password")}));
}

TEST(CloudRequestTable, RefusesBrokenTables)
{
    QFile file(CloudServiceConfig::defaultRequestTable());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    struct Case
    {
        const char* what;
        QByteArray from;
        QByteArray to;
    };
    const Case cases[] = {
        {"a code twice", "\n1 unused1\n", "\n1 unused1\n1 other\n"},
        {"a missing code", "\n50 unused50\n", "\n"},
        {"a code past the table", "\n50 unused50\n", "\n50 unused50\n52 extra\n"},
        {"a tag twice", "\n50 unused50\n", "\n50 login\n"},
        {"a frame name as tag", "\n50 unused50\n", "\n50 session\n"},
        {"placeholders out of order", "<kind>%1</kind><bytes>%2</bytes>", "<kind>%2</kind><bytes>%1</bytes>"},
        {"a placeholder outside an element", "\n50 unused50\n", "\n50 unused50 %1\n"},
        {"a nested template", "<public>%1</public>", "<public><a>%1</a></public>"},
        {"another envelope", "<session>%1</session>", "<sess>%1</sess>"},
        {"an upper-case tag", "\n50 unused50\n", "\n50 Unused50\n"},
    };
    for (const Case& c : cases) {
        QByteArray text = good;
        ASSERT_TRUE(text.contains(c.from)) << c.what;
        text.replace(c.from, c.to);
        CloudRequestTable broken;
        QString error;
        EXPECT_FALSE(broken.parse(text, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// The resource deciphers, as the client reads it, to the text's tags and
// templates, and the generator makes the same bytes every time.
TEST(CloudRequestTable, ResourceRoundTrip)
{
    initCloudResources();
    QFile resource(QStringLiteral(":/images/mpreq.bin"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bundled = resource.readAll();

    QDataStream stream(bundled);
    ZuCryptor cryptor(false, true);
    cryptor.setKey(ZuCryptor::requestTableKey().constData());
    const auto read = [&]() {
        QByteArray entry;
        stream >> entry;
        QByteArray plain = cryptor.decode(entry);
        const int zero = plain.indexOf('\0');
        if (zero >= 0)
            plain.truncate(zero);
        return QString::fromUtf8(plain);
    };
    for (const CloudRequestTable::Entry& entry : table().entries()) {
        EXPECT_EQ(read(), entry.tag) << "code " << entry.code;
        EXPECT_EQ(read(), entry.payloadTemplate) << "code " << entry.code;
    }
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_TRUE(stream.atEnd());

    QTemporaryDir dir;
    const QByteArray first = generate(dir.filePath(QStringLiteral("first.bin")));
    const QByteArray second = generate(dir.filePath(QStringLiteral("second.bin")));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, bundled);
}
