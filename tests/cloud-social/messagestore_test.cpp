// The message store's copies on the service: a read that fails never lets
// a shorter list replace the service's copy, and what only one side holds
// is kept; a message that comes again is kept once.
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloudclientfixture.h"
#include "cloudfaults.h"
#include "cloudstore.h"
#include "support/statustexts.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <ostream>

namespace {

constexpr int kPlain = 1;
constexpr char kUser[] = "anna";
constexpr char kReceiver[] = "bert";

// A cached message: its text and date (ids follow the dates).
struct Cached
{
    const char* text;
    qint64 date;
};

struct StoreCase
{
    const char* name;
    // The service's copy of the outbox (none when empty) and the local one.
    QList<Cached> service;
    QList<Cached> local;
    // What the read of the service's copy meets.
    CloudFault fault;
    bool faulty;
    // The service's copy after one new message, and after another once
    // reads succeed again.
    QStringList afterFirst;
    QStringList afterRecovery;
};

void PrintTo(const StoreCase& c, std::ostream* out)
{
    *out << c.name;
}

CloudFault cut()
{
    CloudFault fault;
    fault.closeWithoutReply = true;
    return fault;
}

CloudFault refused()
{
    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    return fault;
}

const QList<Cached> kThree = {{"s1", 1000}, {"s2", 2000}, {"s3", 3000}};

} // namespace

using orvanta::test::StatusTexts;

class MessageStoreTest : public CloudClientFixture, public ::testing::WithParamInterface<StoreCase>
{
protected:
    void SetUp() override
    {
        CloudClientFixture::SetUp();
        ASSERT_TRUE(m_client->registerUser(registration(QLatin1String(kReceiver))));
        CloudUser receiver;
        ASSERT_TRUE(m_service.service().store().userByName(QLatin1String(kReceiver), &receiver));
        m_receiver = quint64(receiver.id);
        ASSERT_TRUE(registerAndLogIn(QLatin1String(kUser)));
        QDir(QFileInfo(m_client->localOutboxFile()).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(m_client->localOutboxFile()).absolutePath());
    }

    // The cache text of the messages, as sent by the user.
    QString cacheOf(const QList<Cached>& entries)
    {
        QList<ZuNetMessage*> messages;
        for (const Cached& entry : entries) {
            auto* message = new ZuNetMessage(kPlain, m_client->userId(), QLatin1String(entry.text), m_receiver, 0);
            message->m_date = entry.date;
            message->m_id = quint64(entry.date);
            messages.append(message);
        }
        const QString text = ZuNetMessages::cacheText(messages);
        qDeleteAll(messages);
        return text;
    }

    QStringList textsOf(const QByteArray& bytes)
    {
        QList<ZuNetMessage*> messages;
        EXPECT_TRUE(ZuNetMessages::readCache(bytes, &messages));
        QStringList texts;
        for (ZuNetMessage* message : messages)
            texts.append(message->text());
        qDeleteAll(messages);
        return texts;
    }

    // The texts of the service's copy once the store's copies have gone.
    QStringList serviceCopy()
    {
        static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>()->flushUploads();
        QByteArray bytes;
        if (m_client->readRemoteFile(m_client->remoteOutboxFile(), &bytes) != ZuNetFiles::ContentRead::Read)
            return {QStringLiteral("(none)")};
        return textsOf(bytes);
    }

    QStringList localCopy()
    {
        QFile file(m_client->localOutboxFile());
        return file.open(QIODevice::ReadOnly) ? textsOf(file.readAll()) : QStringList{QStringLiteral("(none)")};
    }

    bool send(const QString& text)
    {
        return m_client->handleMessage(new ZuNetMessage(kPlain, m_client->userId(), text, m_receiver, 0), true);
    }

    quint64 m_receiver = 0;
};

TEST_P(MessageStoreTest, FailedReadsNeverShortenTheServiceCopy)
{
    const StoreCase& c = GetParam();
    if (!c.service.isEmpty()) {
        ASSERT_TRUE(m_client->uploadFile(m_client->remoteOutboxFile(), cacheOf(c.service).toUtf8()));
    }
    if (!c.local.isEmpty()) {
        QFile file(m_client->localOutboxFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cacheOf(c.local).toUtf8());
    }
    if (c.faulty)
        m_service.service().faults().set(QStringLiteral("filecontent"), c.fault);

    ASSERT_TRUE(send(QStringLiteral("new")));
    m_service.service().faults().clearAll();
    EXPECT_EQ(serviceCopy(), c.afterFirst);

    ASSERT_TRUE(send(QStringLiteral("later")));
    EXPECT_EQ(serviceCopy(), c.afterRecovery);
    EXPECT_EQ(localCopy(), c.afterRecovery);
    // What the lists show is what the copies hold.
    QStringList shown;
    for (ZuNetMessage* message : m_client->sentMessages())
        shown.append(message->text());
    EXPECT_EQ(shown, c.afterRecovery);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, MessageStoreTest,
    ::testing::Values(
        StoreCase{"NetworkCut", kThree, {}, cut(), true, {"s1", "s2", "s3"}, {"s1", "s2", "s3", "new", "later"}},
        StoreCase{"ServiceError", kThree, {}, refused(), true, {"s1", "s2", "s3"},
                  {"s1", "s2", "s3", "new", "later"}},
        StoreCase{"NoSuchFile", {}, {}, {}, false, {"new"}, {"new", "later"}},
        StoreCase{"ServiceErrorWithoutFile", {}, {}, refused(), true, {"new"}, {"new", "later"}},
        StoreCase{"OlderLocalCache", kThree, {{"s1", 1000}, {"l1", 2500}}, {}, false,
                  {"s1", "s2", "l1", "s3", "new"}, {"s1", "s2", "l1", "s3", "new", "later"}},
        StoreCase{"OlderLocalCacheAfterACut", kThree, {{"s1", 1000}, {"l1", 2500}}, cut(), true,
                  {"s1", "s2", "s3"}, {"s1", "s2", "l1", "s3", "new", "later"}}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

// Log-out writes the lists the session read; lists it never looked at are
// not fetched from the service just to be written back.
TEST_F(MessageStoreTest, LogOutLeavesUnreadListsAlone)
{
    ASSERT_TRUE(m_client->uploadFile(m_client->remoteOutboxFile(), cacheOf(kThree).toUtf8()));
    const QString local = m_client->localOutboxFile();
    const int reads = logCount(QStringLiteral("filecontent"));

    m_client->logout();

    EXPECT_EQ(logCount(QStringLiteral("filecontent")), reads);
    EXPECT_FALSE(QFile::exists(local));
}

// The caches are the client's own files: their copies on the service show
// nothing in the status line (which named them: "Upload  outbox.xml
// finished successfully."), while an upload of the user's shows its status.
TEST_F(MessageStoreTest, CacheCopiesShowNoStatus)
{
    StatusTexts cacheStatus;
    m_client->setProgressHandler(&cacheStatus);
    ASSERT_TRUE(send(QStringLiteral("hello")));
    EXPECT_EQ(serviceCopy(), QStringList{QStringLiteral("hello")});
    m_client->setProgressHandler(nullptr);
    EXPECT_EQ(cacheStatus.texts(), QStringList());

    StatusTexts fileStatus;
    m_client->setProgressHandler(&fileStatus);
    ASSERT_TRUE(m_client->uploadFile(m_client->userFolderName(0, QString()) + QStringLiteral("/notes.xml"),
                                     QByteArrayLiteral("<xml/>")));
    m_client->setProgressHandler(nullptr);
    EXPECT_TRUE(fileStatus.texts().contains(QStringLiteral("Upload notes.xml finished successfully.")))
        << fileStatus.texts().join(QLatin1Char('|')).toStdString();
}

// A message that comes again (its acknowledgement was lost) is dropped; one
// that only shares the id of a stored one (a service whose ids started
// again) is new and kept.
TEST_F(MessageStoreTest, AMessageIsARepeatOnlyWhenEveryFieldIsEqual)
{
    auto* store = static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>();
    ASSERT_NE(store, nullptr);
    const auto reply = [](quint64 id, int type, quint64 sender, qint64 date, const char* text) {
        return QStringLiteral("<message><id>%1</id><type>%2</type><from>%3</from><date>%4</date><text>%5</text></message>")
            .arg(id)
            .arg(type)
            .arg(sender)
            .arg(date)
            .arg(QLatin1String(text));
    };
    const auto parse = [&](const QString& message) {
        QDomDocument document;
        EXPECT_TRUE(document.setContent(QStringLiteral("<success>%1</success>").arg(message)));
        const QList<ZuNetMessage*> fresh = store->parseMessages(document.documentElement());
        return fresh.size();
    };
    ASSERT_EQ(parse(reply(5, kPlain, 7, 1000, "hello")), 1);
    const struct
    {
        const char* name;
        QString message;
        int kept;
    } cases[] = {
        {"the same message again", reply(5, kPlain, 7, 1000, "hello"), 0},
        {"a new text under an old id", reply(5, kPlain, 7, 1000, "a new text"), 1},
        {"a new date under an old id", reply(5, kPlain, 7, 2000, "hello"), 1},
        {"another type under an old id", reply(5, 3, 7, 1000, "hello"), 1},
        {"another sender under an old id", reply(5, kPlain, 8, 1000, "hello"), 1},
        {"a message without id", reply(0, kPlain, 7, 1000, "hello"), 1},
        {"the new text again", reply(5, kPlain, 7, 1000, "a new text"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.message), c.kept) << c.name;
    EXPECT_EQ(m_client->receivedMessages().size(), 6);
}
