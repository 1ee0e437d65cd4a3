// The synchronisation under the service's faults: each ends with the local
// project and its media intact, and the client synchronises again once the
// fault is gone.
#include "cloudfaults.h"
#include "cloudstore.h"
#include "media/zumediaproject.h"
#include "support/testwait.h"
#include "syncfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <atomic>
#include <functional>

using orvanta::test::spinUntil;

class ReliabilityTest;

namespace {

constexpr int kFileBytes = 64 * 1024;
constexpr qint64 kVolume = 20000000000LL;
// Requests of the GUI thread sent while the synchronisation runs.
constexpr int kConcurrentRequests = 50;

struct FaultCase
{
    const char* name;
    // Sets the fault up before the synchronisation.
    std::function<void(ReliabilityTest&)> arrange;
    // Takes it away afterwards.
    std::function<void(ReliabilityTest&)> recover;
};

} // namespace

class ReliabilityTest : public SyncFixture, public ::testing::WithParamInterface<FaultCase>
{
public:
    CloudService& service() { return m_service.service(); }
    CloudTestService& testService() { return m_service; }
    ZuMediaProjectClient& client() { return *m_client; }

    // Sets the fault on every request of the tags.
    void fail(const QStringList& tags, const CloudFault& fault)
    {
        for (const QString& tag : tags)
            service().faults().set(tag, fault);
    }

    // The local files below the project folder and their contents.
    QHash<QString, QByteArray> localFiles() const
    {
        QHash<QString, QByteArray> files;
        QDirIterator it(m_localFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path.mid(m_localFolder.size() + 1), readFile(path));
        }
        return files;
    }

    // Runs a synchronisation and waits for its end: under a fault it may
    // end without moving every file, and says so.
    bool syncThroughFault() { return syncUntilEnd(song()); }

    ZuMediaProject* song() const { return songCopy({"audio/alice/a.wav"}, {"audio/bob/b.wav"}); }

    // Runs concurrent requests of the GUI thread while the synchronisation runs.
    std::atomic<bool> m_concurrent{false};
};

TEST_P(ReliabilityTest, LocalMediaSurviveAndTheClientRecovers)
{
    const FaultCase& c = GetParam();
    const QByteArray mine = pattern(kFileBytes, 1);
    const QByteArray his = pattern(kFileBytes, 2);
    ASSERT_TRUE(writeFile(localPath("audio/alice/a.wav"), mine));
    ASSERT_TRUE(storeRemote("audio/bob/b.wav", his));
    ASSERT_TRUE(storeRemote("audio/alice/old.wav", pattern(kFileBytes, 3)));
    const QHash<QString, QByteArray> before = localFiles();

    c.arrange(*this);
    if (m_concurrent) {
        // Requests of the GUI thread interleave with the worker's.
        m_messages.clear();
        m_client->handOverSyncProject(song(), nullptr);
        int answered = 0;
        while (!syncEnded(m_messages) && answered < kConcurrentRequests) {
            QString country;
            QString city;
            m_client->location(country, city);
            EXPECT_FALSE(m_client->lastSuccess().isNull());
            ++answered;
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(spinUntil([&] { return syncEnded(m_messages); }));
        EXPECT_GT(answered, 0);
    } else {
        ASSERT_TRUE(syncThroughFault()) << m_messages.join('\n').toStdString();
    }

    // Nothing local was lost or damaged; what came down came down whole.
    const QHash<QString, QByteArray> after = localFiles();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key())) {
            EXPECT_EQ(it.key(), QStringLiteral("audio/bob/b.wav"));
        }
    }
    if (after.contains("audio/bob/b.wav")) {
        EXPECT_EQ(after.value("audio/bob/b.wav"), his);
    }
    c.recover(*this);
    // Bob's file never goes, whatever the fault.
    EXPECT_TRUE(isStored("audio/bob/b.wav"));
    service().faults().clearAll();
    ASSERT_TRUE(syncAndWait(song())) << m_messages.join('\n').toStdString();
    EXPECT_EQ(storedBytes("audio/alice/a.wav"), mine);
    EXPECT_EQ(readFile(localPath("audio/bob/b.wav")), his);
    EXPECT_FALSE(isStored("audio/alice/old.wav"));
}

namespace {

void nothing(ReliabilityTest&) {}

const QStringList kIndexTags = {QStringLiteral("filesize"), QStringLiteral("fileexists"),
                                QStringLiteral("listfiles"), QStringLiteral("listfolders"),
                                QStringLiteral("getquota")};

const FaultCase kFaults[] = {
    {"ServiceDown", [](ReliabilityTest& t) { t.testService().stop(); },
     [](ReliabilityTest& t) { ASSERT_TRUE(t.testService().start()); }},
    {"ServiceSlow",
     [](ReliabilityTest& t) {
         t.client().setTimeout(1500);
         CloudFault slow;
         slow.delayMs = 4000;
         slow.remaining = 2;
         t.fail({QStringLiteral("filesize"), QStringLiteral("fileexists")}, slow);
     },
     [](ReliabilityTest& t) { t.client().setTimeout(60000); }},
    {"MalformedReplies",
     [](ReliabilityTest& t) {
         CloudFault garbage;
         garbage.body = QByteArray("<xml><cova><sessionid>1</sess");
         t.fail(kIndexTags, garbage);
         t.fail({QStringLiteral("downloadurl"), QStringLiteral("uploadurl")}, garbage);
     },
     nothing},
    {"SessionLost",
     [](ReliabilityTest& t) { t.service().store().closeSession(t.client().sessionId()); },
     [](ReliabilityTest& t) {
         t.client().logout();
         ASSERT_TRUE(t.client().login(QStringLiteral("alice"), QStringLiteral("secret1")));
     }},
    {"TransferCut",
     [](ReliabilityTest& t) {
         CloudFault cut;
         cut.cutAfterBytes = 1000;
         t.fail({QStringLiteral("GET")}, cut);
         CloudFault closed;
         closed.closeWithoutReply = true;
         t.fail({QStringLiteral("PUT")}, closed);
     },
     nothing},
    {"QuotaExhausted",
     [](ReliabilityTest& t) {
         t.service().store().addTraffic(qint64(t.client().userId()), kVolume, kVolume);
     },
     [](ReliabilityTest& t) {
         t.service().store().addTraffic(qint64(t.client().userId()), -kVolume, -kVolume);
     }},
    {"ConcurrentRequests", [](ReliabilityTest& t) { t.m_concurrent = true; }, nothing},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Faults, ReliabilityTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });
