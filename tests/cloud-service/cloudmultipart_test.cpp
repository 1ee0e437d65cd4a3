// Multipart posts at the service address: the envelope in the part "cova",
// the content in "covafile", told from form posts by their content type.
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"
#include "support/testwait.h"

#include <QHttpMultiPart>
#include <gtest/gtest.h>

namespace {

using namespace CloudRequestCodes;

// Each test gets a service of its own and a client for it, with the user "ann" already registered.
// The tests post through the client and judge either the reply or the service's own request log.
class CloudMultipartTest : public ::testing::Test
{
protected:
    // The service must run before its address is read, so the client is made here and not as a
    // plain member. A failed ASSERT in SetUp makes the framework skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
        ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("pw")));
    }

    // With an empty log this gives a default entry, so a test fails on its comparison instead of
    // reading past an empty list.
    CloudRequestLog::Entry lastEntry()
    {
        const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
        return entries.isEmpty() ? CloudRequestLog::Entry() : entries.last();
    }

    // Members go in reverse order, so the client is destroyed while the service still exists.
    CloudTestService m_service;
    std::unique_ptr<CloudTestClient> m_client;
};

// The result is longer than size: the inserted line adds 21 bytes, so 100 * 1024 gives 102421. The
// multiplier is odd, so every run of 256 bytes holds each byte value once, zero included (0, 239,
// 222, ...). Sizes up to about 271000 keep the product within int.
QByteArray binaryContent(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) % 256);
    // Lines that look like a part boundary must not end the part.
    bytes.insert(size / 2, "\r\n--boundary_.oOo._\r\n");
    return bytes;
}

} // namespace

TEST_F(CloudMultipartTest, CarriesEnvelopeAndContent)
{
    const QString tag = CloudTestClient::tag(kLogin);
    const QByteArray content = binaryContent(100 * 1024);
    const CloudTestReply reply = m_client->postMultipart(
        tag, CloudTestClient::payload(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(QStringLiteral("pw"))}), 0,
        content);
    EXPECT_TRUE(reply.isSuccess(tag)) << reply.body.toStdString();
    const CloudRequestLog::Entry entry = lastEntry();
    EXPECT_EQ(entry.request, tag);
    // Compared with the real length, inserted line included: content cut at the false boundary or
    // at a zero byte would give a smaller count.
    EXPECT_EQ(entry.contentBytes, content.size());
}

// The multipart envelope is not form-encoded, so "+" and "&" are not
// rewritten; an "&" there is simply not XML.
TEST_F(CloudMultipartTest, EnvelopeIsReadAsItIs)
{
    const QString tag = CloudTestClient::tag(kLogin);
    // The digest is the right one for "ann", so the 530 rests on the "+" in the name.
    const CloudTestReply plus = m_client->postMultipart(
        tag, QStringLiteral("<name>ann+</name><password>%1</password>").arg(CloudTestClient::digest(QStringLiteral("pw"))),
        0, QByteArray("x"));
    EXPECT_TRUE(plus.errorText(tag).startsWith(QLatin1String("530"))) << plus.body.toStdString();
    const CloudTestReply ampersand = m_client->postMultipart(tag, QStringLiteral("<name>a&b</name><password>x</password>"),
                                                             0, QByteArray("x"));
    EXPECT_TRUE(ampersand.errorText(tag).startsWith(QLatin1String("542"))) << ampersand.body.toStdString();
}

TEST_F(CloudMultipartTest, FormAndMultipartShareTheAddress)
{
    const qint64 session = m_client->login(QStringLiteral("ann"), QStringLiteral("pw"));
    ASSERT_GT(session, 0);
    const QString tag = CloudTestClient::tag(kPoll);
    const QString payload = CloudTestClient::payload(kPoll, {QStringLiteral("0")});
    // The same poll in one session goes as multipart without content, as a form, then as multipart
    // with content; all three must succeed.
    EXPECT_TRUE(m_client->postMultipart(tag, payload, session, QByteArray()).isSuccess(tag));
    EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, session).isSuccess(tag));
    EXPECT_TRUE(m_client->postMultipart(tag, payload, session, QByteArray("content")).isSuccess(tag));
}

TEST_F(CloudMultipartTest, NeedsOneEnvelopePartAndFewOthers)
{
    // Gives every named part the same body, so the cases differ only in the names and number of
    // parts.
    const auto post = [&](const QList<QByteArray>& names) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const QByteArray& name : names) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QString::fromLatin1(name)));
            part.setBody("<xml><version>1</version><session>0</session><location></location></xml>");
            multipart->append(part);
        }
        QNetworkRequest request{QUrl(m_service.service().serviceAddress())};
        request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
        QNetworkReply* reply = m_client->manager().post(request, multipart);
        // The post reads the multipart while it is being sent, so it must live as long as the
        // reply; as its child it is freed with it.
        multipart->setParent(reply);
        return reply;
    };
    // Many small parts beside the envelope are refused before they are kept.
    QList<QByteArray> many = {"cova"};
    for (int i = 0; i < 64; ++i)
        many.append("part" + QByteArray::number(i));
    // No envelope, two envelopes, and one envelope with 64 other parts (65 in all).
    const QList<QList<QByteArray>> cases = {{"covafile"}, {"cova", "cova"}, many};
    for (const QList<QByteArray>& names : cases) {
        QNetworkReply* reply = post(names);
        // The build's CA is not in the default configuration; trust it here.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
        ASSERT_TRUE(orvanta::test::spinUntil([reply] { return reply->isFinished(); }, CloudTestClient::kDefaultTimeoutMs));
        QDomDocument document;
        document.setContent(reply->readAll());
        // An answer that is not XML leaves the document empty and fails here too, so the refusal
        // must be a readable error reply. The printed size (1, 2 or 65) tells which case failed.
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("error")).size(), 1) << names.size();
        EXPECT_TRUE(document.elementsByTagName(QStringLiteral("success")).isEmpty()) << names.size();
        reply->deleteLater();
    }
}
