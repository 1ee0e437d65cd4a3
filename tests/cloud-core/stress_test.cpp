// Two threads send 2,000 requests through one client: every caller gets
// its own reply, no wake-up of the request thread is lost and the busy
// gate ends open.
#include "cloudclientfixture.h"
#include "framework/qguivalue.h"
#include "support/testwait.h"

#include <QThread>
#include <atomic>
#include <thread>

namespace {

constexpr int kRequestsPerThread = 1000;
constexpr int kLocation = 0;
constexpr int kGetMeta = 19;

} // namespace

using CloudClientStress = CloudClientFixture;

TEST_F(CloudClientStress, TwoThousandRequestsFromTwoThreads)
{
    ASSERT_TRUE(registerAndLogIn(QStringLiteral("stress")));
    ASSERT_TRUE(m_client->setUserMeta(QStringLiteral("profile")));
    const QString metaPayload = m_client->payload(kGetMeta, {QString::number(m_client->userId())});
    std::atomic<int> failures{0};
    std::atomic<int> mixedUp{0};
    std::atomic<int> finished{0};
    // Each thread checks that the reply it got is the one it asked for.
    auto worker = [&](bool location) {
        for (int i = 0; i < kRequestsPerThread; ++i) {
            const QDomElement result = location ? m_client->call(kLocation, QString(), false)
                                                : m_client->call(kGetMeta, metaPayload, false);
            const QDomElement success = result.firstChildElement(QStringLiteral("success"));
            if (success.isNull())
                ++failures;
            else if (location ? success.firstChildElement(QStringLiteral("country")).isNull()
                              : success.firstChildElement(QStringLiteral("meta")).text() != QLatin1String("profile"))
                ++mixedUp;
            if (m_client->lastSuccess().isNull() != success.isNull())
                ++mixedUp;
        }
        ++finished;
    };
    std::thread first(worker, true);
    std::thread second(worker, false);
    // The GUI thread stays responsive: it takes the value mirror of "Busy".
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return finished == 2; }, 600000));
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixedUp, 0);
    EXPECT_EQ(m_client->errorCount(), 0);
    EXPECT_FALSE(m_client->isBusy());
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return m_client->valueById(22)->value() == 0; }));
}
