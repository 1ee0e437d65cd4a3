// The service's merge of a synchronised project document: the syncing
// user's part from the upload, every other part from the stored document,
// as the media project's own merge does it; through the service, syncs of
// one project in either order and at the same time.
#include "clouddocumentmerge.h"
#include "cloudrequestcodes.h"
#include "cloudservicefixture.h"
#include "cloudstore.h"
#include "framework/zunodedocument.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QFile>
#include <QThread>
#include <memory>
#include <mutex>

namespace {

using namespace CloudRequestCodes;

constexpr int kRounds = 6;

// A top-level track of a copy: owner, name, kind and the names of the
// audio tracks inside it.
struct Part
{
    QString owner;
    QString name;
    int kind = ZuMediaTrack::kFolder;
    QStringList inside;
};

using ProjectPtr = std::unique_ptr<ZuMediaProject, void (*)(ZuMediaProject*)>;

ProjectPtr makeProject(const QList<Part>& parts)
{
    ProjectPtr project(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
    project->setName(QStringLiteral("song"));
    for (const Part& part : parts) {
        ZuMediaTrack* track = project->rootNode()->createSubTrack(part.kind, nullptr, 0);
        track->setOwner(part.owner);
        track->setName(part.name);
        for (const QString& name : part.inside)
            track->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->setName(name);
    }
    return project;
}

QByteArray documentOf(ZuMediaProject* project)
{
    return nodeDocumentText(project, QStringLiteral("xml"));
}

// "owner:name[inside...]" of each track below the root, of any kind, in order.
QString describe(ZuMediaProject* project)
{
    QStringList lines;
    for (ZuNode* node : project->rootNode()->children()) {
        auto* track = qobject_cast<ZuMediaTrack*>(node);
        if (!track)
            continue;
        QStringList inside;
        for (ZuMediaTrack* sub : track->subTracks(ZuMediaTrack::kAllTypes))
            inside.append(QStringLiteral("%1:%2").arg(sub->owner(), sub->nodeName()));
        lines.append(QStringLiteral("%1:%2[%3]").arg(track->owner(), track->nodeName(), inside.join(QLatin1Char(','))));
    }
    return lines.join(QLatin1Char(' '));
}

QString describe(const QByteArray& document)
{
    ProjectPtr project(ZuMediaProject::loadFromData(document, nullptr), [](ZuMediaProject* p) {
        if (p)
            p->release();
    });
    return project ? describe(project.get()) : QStringLiteral("no project");
}

} // namespace

// The service applies the model's rule to the documents: the same tracks
// come out of both, and a member's upload changes only her part.
TEST(CloudDocumentMergeTest, MergesAsTheModelDoes)
{
    const struct
    {
        const char* name;
        QString user;
        QList<Part> upload;
        QList<Part> stored;
        QStringList merged;
    } cases[] = {
        {"a member's edit of the owner's track is not taken",
         QStringLiteral("bob"),
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {QStringLiteral("hijacked")}},
          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {QStringLiteral("B1")}}},
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {QStringLiteral("A1")}},
          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}},
         {QStringLiteral("bob:bob[bob:B1]"), QStringLiteral("alice:alice[alice:A1]")}},
        {"the owner's older copy keeps the member's newer track",
         QStringLiteral("alice"),
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {QStringLiteral("A1"), QStringLiteral("A2")}},
          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}},
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {QStringLiteral("A1")}},
          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {QStringLiteral("B1")}}},
         {QStringLiteral("alice:alice[alice:A1,alice:A2]"), QStringLiteral("bob:bob[bob:B1]")}},
        {"a track of nobody becomes the user's; the others' folders come first",
         QStringLiteral("alice"),
         {{QString(), QStringLiteral("loose"), ZuMediaTrack::kFolder, {QStringLiteral("inner")}}},
         {{QStringLiteral("carol"), QStringLiteral("take"), ZuMediaTrack::kAudio, {}},
          {QStringLiteral("carol"), QStringLiteral("carol"), ZuMediaTrack::kFolder, {}}},
         {QStringLiteral("alice:loose[alice:inner]"), QStringLiteral("carol:carol[]"), QStringLiteral("carol:take[]")}},
        {"a part the user dropped stays dropped; a track of no kind is left alone",
         QStringLiteral("bob"),
         {{QStringLiteral("dave"), QStringLiteral("kindless"), 0, {}}},
         {{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {QStringLiteral("old")}},
          {QStringLiteral("eve"), QStringLiteral("kindless too"), 0, {}}},
         {QStringLiteral("dave:kindless[]")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPtr mine = makeProject(c.upload);
        ProjectPtr theirs = makeProject(c.stored);
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(mine.get()), documentOf(theirs.get()), c.user, &merged));
        const QString service = describe(merged);
        EXPECT_EQ(service.toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(mine->mergeFrom(theirs.get(), c.user));
        EXPECT_EQ(service.toStdString(), describe(mine.get()).toStdString());
    }
}

// What is no project document is refused; a stored document that cannot be
// read counts as none, so the upload is kept as sent.
TEST(CloudDocumentMergeTest, ReadsOnlyProjectDocuments)
{
    ProjectPtr project = makeProject({{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}});
    const QByteArray good = documentOf(project.get());
    const QByteArray deep = QByteArray("<a>").repeated(CloudDocumentMerge::kMaxElementDepth + 1);
    const struct
    {
        const char* name;
        QByteArray upload;
    } refused[] = {
        {"nothing", QByteArray()},
        {"no XML", "not a document"},
        {"no node", "<xml/>"},
        {"a track at the top", "<xml><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\"/></ZuNode></xml>"},
        {"no root track",
         "<xml><ZuNode><properties className=\"ZuMediaProject\"/>"
         "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Top\" mediaTrackType=\"16\"/></ZuNode></ZuNode></xml>"},
        {"a document type with entities",
         "<!DOCTYPE xml [<!ENTITY e \"x\">]><xml><ZuNode><properties className=\"ZuMediaProject\" name=\"&e;\"/>"
         "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/></ZuNode></ZuNode></xml>"},
        {"nested too deep", deep},
    };
    QByteArray merged;
    for (const auto& r : refused)
        EXPECT_FALSE(CloudDocumentMerge::merge(r.upload, good, QStringLiteral("bob"), &merged)) << r.name;
    for (const QByteArray& stored : {QByteArray(), QByteArray("garbage"), deep}) {
        ASSERT_TRUE(CloudDocumentMerge::merge(good, stored, QStringLiteral("bob"), &merged));
        EXPECT_EQ(merged, good);
    }
}

namespace {

// Documents of the shared song as each user's copy holds them.
class CloudSyncMergeTest : public CloudServiceFixture
{
protected:
    // The owner's folder with her tracks and the member's with his.
    QByteArray songDocument(const QStringList& aliceTracks, const QStringList& bobTracks)
    {
        ProjectPtr project = makeProject({{QStringLiteral("ann"), QStringLiteral("ann"), ZuMediaTrack::kFolder, aliceTracks},
                                          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, bobTracks}});
        return documentOf(project.get());
    }

    // The answer of a synchronisation (the service's version), or the error.
    QByteArray sync(CloudTestClient& client, qint64 session, const QByteArray& document)
    {
        const QString tag = CloudTestClient::tag(kSyncProject);
        const CloudTestReply reply
            = client.callMultipart(kSyncProject, {m_song.document, QString::number(m_song.song)}, session, document);
        if (!reply.isSuccess(tag))
            return "error: " + reply.errorText(tag).toUtf8();
        return QByteArray::fromHex(reply.tagElement(tag).firstChildElement(QStringLiteral("success")).text().toLatin1());
    }

    QByteArray stored()
    {
        QString blob;
        qint64 size = 0;
        if (!m_service.service().store().file(m_song.document, &blob, &size))
            return QByteArray();
        QFile file(blob);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SharedSong m_song;
};

} // namespace

// Two users of one project synchronise in turn, each from a copy older than
// the other's: neither order loses a track, and the member cannot change
// the owner's part.
TEST_F(CloudSyncMergeTest, SynchronisationKeepsEveryMembersPart)
{
    m_song = shareSong();
    const QByteArray start = songDocument({QStringLiteral("A1")}, {});
    struct Sync
    {
        bool byOwner;
        QByteArray document;
    };
    const struct
    {
        const char* name;
        QList<Sync> syncs;
        QStringList merged;
    } cases[] = {
        {"member first, then the owner's older copy",
         {{false, songDocument({QStringLiteral("A1")}, {QStringLiteral("B1")})},
          {true, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {})}},
         {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B1]")}},
        {"owner first, then the member's older copy",
         {{true, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {})},
          {false, songDocument({QStringLiteral("A1")}, {QStringLiteral("B1")})}},
         {QStringLiteral("bob:bob[bob:B1]"), QStringLiteral("ann:ann[ann:A1,ann:A2]")}},
        {"the member's edit of the owner's track",
         {{false, songDocument({QStringLiteral("renamed")}, {QStringLiteral("B1")})}},
         {QStringLiteral("bob:bob[bob:B1]"), QStringLiteral("ann:ann[ann:A1]")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_client->callMultipart(kPutFile, {m_song.document}, m_song.annSession, start)
                        .isSuccess(CloudTestClient::tag(kPutFile)));
        QByteArray answer;
        for (const Sync& sync : c.syncs)
            answer = this->sync(*m_client, sync.byOwner ? m_song.annSession : m_song.bobSession, sync.document);
        EXPECT_EQ(describe(answer).toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(stored(), answer) << "the answer is the stored version";
    }
    // What is no project document is refused, and the stored one stays.
    const QByteArray before = stored();
    EXPECT_EQ(sync(*m_client, m_song.bobSession, "not a document"), QByteArray("error: 545 Invalid value."));
    EXPECT_EQ(stored(), before);
}

// Owner and member synchronise at the same time, again and again: the
// syncs of the project take turns, so the last part of each survives.
TEST_F(CloudSyncMergeTest, SyncsOfOneProjectTakeTurns)
{
    m_song = shareSong();
    ASSERT_TRUE(m_client->callMultipart(kPutFile, {m_song.document}, m_song.annSession, songDocument({}, {}))
                    .isSuccess(CloudTestClient::tag(kPutFile)));
    QList<QByteArray> annDocuments;
    QList<QByteArray> bobDocuments;
    for (int i = 1; i <= kRounds; ++i) {
        annDocuments.append(songDocument({QStringLiteral("A%1").arg(i)}, {}));
        bobDocuments.append(songDocument({}, {QStringLiteral("B%1").arg(i)}));
    }
    const QString address = m_service.service().serviceAddress();
    QStringList failures;
    std::mutex failuresMutex;
    const auto run = [&](qint64 session, const QList<QByteArray>& documents) {
        return QThread::create([&, session, documents] {
            CloudTestClient client(address);
            for (const QByteArray& document : documents) {
                const QByteArray answer = sync(client, session, document);
                if (answer.startsWith("error")) {
                    std::lock_guard<std::mutex> lock(failuresMutex);
                    failures.append(QString::fromUtf8(answer));
                }
            }
        });
    };
    std::unique_ptr<QThread> ann(run(m_song.annSession, annDocuments));
    std::unique_ptr<QThread> bob(run(m_song.bobSession, bobDocuments));
    ann->start();
    bob->start();
    ASSERT_TRUE(ann->wait(CloudTestClient::kDefaultTimeoutMs * kRounds));
    ASSERT_TRUE(bob->wait(CloudTestClient::kDefaultTimeoutMs * kRounds));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    const QStringList last = describe(stored()).split(QLatin1Char(' '));
    const QStringList expected = {QStringLiteral("ann:ann[ann:A%1]").arg(kRounds), QStringLiteral("bob:bob[bob:B%1]").arg(kRounds)};
    const QStringList reversed = {expected.at(1), expected.at(0)};
    EXPECT_TRUE(last == expected || last == reversed) << last.join(' ').toStdString();
}
