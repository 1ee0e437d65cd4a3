// What an anonymous body costs the service over the wire: an envelope
// whose tags carry many attributes is refused on its bytes, and a form
// body of many empty items costs memory in proportion to its size.
#include "clouderrors.h"
#include "cloudrawclient.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Under a sanitizer the peak tells of the sanitizer (freed blocks kept
// resident, shadow memory), not of the service.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BODY_COST_MEASURES_PEAK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BODY_COST_MEASURES_PEAK 0
#endif
#endif
#ifndef BODY_COST_MEASURES_PEAK
#define BODY_COST_MEASURES_PEAK 1
#endif

namespace {

using namespace CloudRequestCodes;

constexpr int kWideAttributes = 40000;
constexpr int kFormBodyBytes = 16 * 1024 * 1024;
constexpr int kFormBodies = 3;
constexpr qint64 kMostAddedKiB = 300 * 1024;

// A field of /proc/self/status in KiB; -1 without it.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Sets the peak (VmHWM) back to the resident size now.
bool restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray attributes(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=\"\"";
    return text;
}

// The form body the client sends for the envelope text.
QByteArray formOf(const QByteArray& envelope)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cova"), QString::fromUtf8(envelope));
    return query.query(QUrl::FullyEncoded).toUtf8();
}

class CloudBodyCostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
    }

    // The last log entry's outcome.
    QString lastOutcome() { return m_service.service().log().entries().last().outcome; }

    CloudTestService m_service;
    std::unique_ptr<CloudTestClient> m_client;
};

} // namespace

// Forty thousand attributes on each of the envelope's own tags and on a
// payload element: the body is refused as malformed, for its attributes,
// and the service goes on answering.
TEST_F(CloudBodyCostTest, WideEnvelopesAreRefusedOnTheirBytes)
{
    const QByteArray wide = attributes(kWideAttributes);
    const QByteArray rows[] = {
        "<xml" + wide + "><version>1</version><session>0</session><location></location></xml>",
        "<xml><version" + wide + ">1</version><session>0</session><location></location></xml>",
        "<xml><version>1</version><session" + wide + ">0</session><location></location></xml>",
        "<xml><version>1</version><session>0</session><location" + wide + "></location></xml>",
        "<xml><version>1</version><session>0</session><login><name" + wide + ">ann</name></login></xml>",
    };
    for (const QByteArray& row : rows) {
        SCOPED_TRACE(row.left(60).toStdString());
        const CloudTestReply reply = m_client->postBody(formOf(row), "application/x-www-form-urlencoded");
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains(CloudErrors::kMalformed)) << reply.body.left(300).toStdString();
        EXPECT_TRUE(lastOutcome().contains(QLatin1String("attributes"))) << lastOutcome().toStdString();
    }
    EXPECT_TRUE(m_client->call(kLocation).isSuccess(CloudTestClient::tag(kLocation)));
}

// Three form bodies of 16 MiB of empty items ("a=&" over and over) at once
// are refused (no envelope item) having added well under 300 MB to the
// process's peak (not measured under a sanitizer); building
// every item cost 57 times a body's size.
TEST_F(CloudBodyCostTest, FormBodiesOfEmptyItemsCostTheirSize)
{
    QByteArray body;
    body.reserve(kFormBodyBytes);
    while (body.size() + 3 <= kFormBodyBytes)
        body += "a=&";
    const QUrl url(m_service.service().serviceAddress());
    ASSERT_TRUE(restartPeak());
    const qint64 before = statusKiB("VmHWM");
    ASSERT_GT(before, 0);
    std::vector<CloudTestReply> replies(kFormBodies);
    std::vector<std::thread> senders;
    for (int i = 0; i < kFormBodies; ++i) {
        senders.emplace_back([&, i] {
            const CloudRawClient client(QStringLiteral("127.0.0.1"), url.host(), url.port());
            replies[size_t(i)] = client.postBody(body, "application/x-www-form-urlencoded");
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    const qint64 added = statusKiB("VmHWM") - before;
    for (const CloudTestReply& reply : replies) {
        EXPECT_EQ(reply.status, 200) << reply.errorString.toStdString();
        EXPECT_TRUE(reply.body.contains(CloudErrors::kMalformed)) << reply.body.left(300).toStdString();
    }
    std::printf("three form bodies of %d bytes of empty items added %lld KiB to the peak\n", kFormBodyBytes, added);
    if (BODY_COST_MEASURES_PEAK) {
        EXPECT_LT(added, kMostAddedKiB);
    }
    EXPECT_TRUE(m_client->call(kLocation).isSuccess(CloudTestClient::tag(kLocation)));
}
