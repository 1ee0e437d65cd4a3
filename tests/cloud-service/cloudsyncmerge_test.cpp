// The service's merge of a written project document: the writer's part from
// the upload, every other part from the stored document, as the media
// project's own merge does it, with the service's own rules on top
// (members, tracks of nobody, the modification day, damaged documents);
// through the service, syncs and plain puts of one project in either order
// and at the same time.
#include "clouddocumentmerge.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudservicefixture.h"
#include "cloudstore.h"
#include "framework/zunodedocument.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QFile>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using namespace CloudRequestCodes;

constexpr int kRounds = 6;
// Long enough for a sanitizer build on a loaded machine.
constexpr int kTurnWaitMs = 120000;

// Everyone the tables name, as members of the project.
const QStringList kEveryone = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"),
                               QStringLiteral("dave"), QStringLiteral("eve")};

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

ProjectPtr makeProject(const QList<Part>& parts, const QDate& day = QDate())
{
    ProjectPtr project(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
    project->setName(QStringLiteral("song"));
    if (day.isValid())
        project->setModificationDate(QDateTime(day, QTime(0, 0), Qt::UTC));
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

ProjectPtr load(const QByteArray& document)
{
    return ProjectPtr(ZuMediaProject::loadFromData(document, nullptr), [](ZuMediaProject* p) {
        if (p)
            p->release();
    });
}

QString describe(const QByteArray& document)
{
    ProjectPtr project = load(document);
    return project ? describe(project.get()) : QStringLiteral("no project");
}

// The document cut just before the first element that holds the text, as
// a write broken off there leaves it.
QByteArray cutBefore(const QByteArray& document, const char* text)
{
    const int at = document.indexOf(text);
    return at < 0 ? document : document.left(document.lastIndexOf('<', at));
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
        const QByteArray stored = documentOf(theirs.get());
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(mine.get()), &stored, c.user, kEveryone, &merged));
        const QString service = describe(merged);
        EXPECT_EQ(service.toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(mine->mergeFrom(theirs.get(), c.user));
        EXPECT_EQ(service.toStdString(), describe(mine.get()).toStdString());
    }
}

// What is no project document is refused. A stored document that cannot be
// read is salvaged: no part but the writer's comes from the upload. Without
// a stored document the upload is the first version.
TEST(CloudDocumentMergeTest, ReadsOnlyProjectDocuments)
{
    ProjectPtr project = makeProject({{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}},
                                      {QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {}}});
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
        EXPECT_FALSE(CloudDocumentMerge::merge(r.upload, &good, QStringLiteral("bob"), kEveryone, &merged)) << r.name;
    const QByteArray foreign = "<xml><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\"/></ZuNode></xml>";
    for (const QByteArray& stored : {QByteArray(), QByteArray("garbage"), deep, foreign, refused[5].upload}) {
        CloudDocumentMerge::Stored read = CloudDocumentMerge::Stored::None;
        ASSERT_TRUE(CloudDocumentMerge::merge(good, &stored, QStringLiteral("bob"), kEveryone, &merged, &read));
        EXPECT_EQ(read, CloudDocumentMerge::Stored::Salvaged);
        EXPECT_EQ(describe(merged).toStdString(), "bob:bob[]") << stored.left(40).toStdString();
    }
    CloudDocumentMerge::Stored read = CloudDocumentMerge::Stored::Salvaged;
    ASSERT_TRUE(CloudDocumentMerge::merge(good, nullptr, QStringLiteral("bob"), kEveryone, &merged, &read));
    EXPECT_EQ(read, CloudDocumentMerge::Stored::None);
    EXPECT_EQ(describe(merged).toStdString(), "bob:bob[] alice:alice[]");
}

// What the service adds to the model's rule, so that no write loses a
// member's part: members decide which parts stay, a damaged stored
// document gives only what it held whole.
TEST(CloudDocumentMergeTest, KeepsEveryCurrentMembersPart)
{
    const QString alice = QStringLiteral("alice");
    const QString bob = QStringLiteral("bob");
    const QString carol = QStringLiteral("carol");
    const auto folder = [](const QString& owner, const QStringList& inside) {
        return Part{owner, owner, ZuMediaTrack::kFolder, inside};
    };
    const QByteArray whole = documentOf(makeProject({folder(alice, {QStringLiteral("A1")}), folder(bob, {QStringLiteral("B1")}),
                                                     folder(carol, {QStringLiteral("C1")})})
                                            .get());
    const struct
    {
        const char* name;
        QString writer;
        QStringList members;
        QList<Part> upload;
        // The stored document: none when empty.
        std::optional<QByteArray> stored;
        QStringList merged;
    } cases[] = {
        {"a removed member's part goes, whichever copy holds it",
         alice,
         {alice, bob},
         {folder(alice, {QStringLiteral("A2")}), folder(carol, {QStringLiteral("C2")})},
         whole,
         {QStringLiteral("alice:alice[alice:A2]"), QStringLiteral("bob:bob[bob:B1]")}},
        {"a member the stored document does not hold yet keeps the upload's folder",
         alice,
         {alice, bob, carol, QStringLiteral("dave")},
         {folder(alice, {}), folder(QStringLiteral("dave"), {}), folder(bob, {QStringLiteral("stale")})},
         whole,
         {QStringLiteral("alice:alice[]"), QStringLiteral("dave:dave[]"), QStringLiteral("bob:bob[bob:B1]"),
          QStringLiteral("carol:carol[carol:C1]")}},
        {"without a stored document every member's part is the upload's",
         alice,
         {alice, bob},
         {folder(alice, {}), folder(bob, {QStringLiteral("B0")}), folder(carol, {})},
         std::nullopt,
         {QStringLiteral("alice:alice[]"), QStringLiteral("bob:bob[bob:B0]")}},
        {"a damaged stored document gives the parts it held whole, the upload only the writer's",
         bob,
         {alice, bob, carol},
         {folder(alice, {QStringLiteral("hijacked")}), folder(bob, {QStringLiteral("B2")}),
          folder(carol, {QStringLiteral("forged")})},
         cutBefore(whole, "name=\"C1\""),
         {QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("alice:alice[alice:A1]")}},
        {"a name the stream reader lets through but no document reader takes ends the salvage there",
         bob,
         {alice, bob, carol},
         {folder(bob, {QStringLiteral("B2")})},
         QByteArray(whole).replace("name=\"C1\"", "na@me=\"C1\""),
         {QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("alice:alice[alice:A1]")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(makeProject(c.upload).get()), c.stored ? &*c.stored : nullptr,
                                              c.writer, c.members, &merged));
        EXPECT_EQ(describe(merged).toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
    }
}

// Mends of what stored documents held wrong: a track of nobody is given to
// one place only, however often it is synchronised (the model's rule would
// add a copy each time), and the later modification day stays.
TEST(CloudDocumentMergeTest, TrackOfNobodyStaysOneAndTheLaterDayStays)
{
    const QList<Part> legacy = {{QString(), QStringLiteral("loose"), ZuMediaTrack::kAudio, {}},
                                {QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {}}};
    QByteArray stored = documentOf(makeProject(legacy).get());
    for (const QString& writer : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("alice")}) {
        // Each writer's copy is the last answer.
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(stored, &stored, writer, kEveryone, &merged));
        stored = merged;
        EXPECT_EQ(describe(stored).count(QStringLiteral(":loose[")), 1) << writer.toStdString();
    }
    EXPECT_EQ(describe(stored).toStdString(), "alice:alice[] alice:loose[]");

    const QDate earlier(2024, 3, 1);
    const QDate later(2025, 7, 9);
    const struct
    {
        QDate upload;
        QDate stored;
        QDate merged;
    } days[] = {{earlier, later, later}, {later, earlier, later}, {later, QDate(), later}, {QDate(), earlier, earlier}};
    for (const auto& d : days) {
        const QList<Part> parts = {{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}};
        const QByteArray before = documentOf(makeProject(parts, d.stored).get());
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(makeProject(parts, d.upload).get()), &before,
                                              QStringLiteral("bob"), kEveryone, &merged));
        ProjectPtr project = load(merged);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->modificationDate().date(), d.merged) << d.upload.toString().toStdString() << " "
                                                                << d.stored.toString().toStdString();
    }
}

namespace {

// Documents of the shared song as each user's copy holds them.
class CloudSyncMergeTest : public CloudServiceFixture
{
protected:
    // The owner's folder with her tracks and the member's with his ("-"
    // for none), and more members' empty folders.
    QByteArray songDocument(const QStringList& aliceTracks, const QStringList& bobTracks,
                            const QStringList& others = {})
    {
        QList<Part> parts;
        if (!aliceTracks.contains(QStringLiteral("-")))
            parts.append({QStringLiteral("ann"), QStringLiteral("ann"), ZuMediaTrack::kFolder, aliceTracks});
        if (!bobTracks.contains(QStringLiteral("-")))
            parts.append({QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, bobTracks});
        for (const QString& other : others)
            parts.append({other, other, ZuMediaTrack::kFolder, {}});
        return documentOf(makeProject(parts).get());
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

    // A plain put of the document; empty on success, else the error.
    QByteArray put(qint64 session, const QByteArray& document)
    {
        const QString tag = CloudTestClient::tag(kPutFile);
        const CloudTestReply reply = m_client->callMultipart(kPutFile, {m_song.document}, session, document);
        return reply.isSuccess(tag) ? QByteArray() : "error: " + reply.errorText(tag).toUtf8();
    }

    // The owner deletes the document and puts a first version again.
    void restart(const QByteArray& document)
    {
        m_client->call(kDeleteFile, {m_song.document}, m_song.annSession);
        ASSERT_EQ(put(m_song.annSession, document), QByteArray());
        ASSERT_EQ(describe(stored()), describe(document));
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

    // Stores bytes as the document, past every request.
    bool plant(const QByteArray& bytes) { return m_service.plantFile(m_song.document, m_song.ann, bytes); }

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
        restart(start);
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

// A plain put of the document (a new project, a member added or removed, a
// project left open when another opens) is merged by its writer like a
// synchronisation: the owner's older copy keeps the member's track, a
// member cannot change the owner's part, junk and oversized documents are
// refused, the owner's removal of a member holds, and a damaged stored
// document is never replaced whole.
TEST_F(CloudSyncMergeTest, PlainPutsKeepEveryMembersPart)
{
    m_song = shareSong();
    qint64 carol = 0;
    const qint64 carolSession = account(QStringLiteral("carol"), &carol);
    restart(songDocument({QStringLiteral("A1")}, {}));
    ASSERT_FALSE(sync(*m_client, m_song.bobSession, songDocument({QStringLiteral("A1")}, {QStringLiteral("B1")}))
                     .startsWith("error"));
    // Far beyond the fixture's document cap, below its body cap.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(QStringLiteral("track %1").arg(i));
    const QByteArray oversized = songDocument(many, {});
    ASSERT_GT(oversized.size(), kDocumentCap);
    ASSERT_LT(oversized.size(), kBodyCap - 4096);

    struct Step
    {
        const char* name;
        std::function<QByteArray()> act;
        // The error of the write (empty for none) and the stored tracks after it.
        QByteArray error;
        QStringList tracks;
    };
    const Step steps[] = {
        {"the owner's older copy keeps the member's track",
         [&] { return put(m_song.annSession, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {})); },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B1]")}},
        {"a member's put that edits the owner's part leaves it unchanged",
         [&] { return put(m_song.bobSession, songDocument({QStringLiteral("hijacked")}, {QStringLiteral("B1"), QStringLiteral("B2")})); },
         {}, {QStringLiteral("bob:bob[bob:B1,bob:B2]"), QStringLiteral("ann:ann[ann:A1,ann:A2]")}},
        {"junk from a member is refused", [&] { return put(m_song.bobSession, "junk"); }, "error: 545 Invalid value.",
         {QStringLiteral("bob:bob[bob:B1,bob:B2]"), QStringLiteral("ann:ann[ann:A1,ann:A2]")}},
        {"an oversized document is refused by a put", [&] { return put(m_song.annSession, oversized); },
         "error: 546 The project document is too large.",
         {QStringLiteral("bob:bob[bob:B1,bob:B2]"), QStringLiteral("ann:ann[ann:A1,ann:A2]")}},
        {"and by a synchronisation", [&] { return sync(*m_client, m_song.annSession, oversized); },
         "error: 546 The project document is too large.",
         {QStringLiteral("bob:bob[bob:B1,bob:B2]"), QStringLiteral("ann:ann[ann:A1,ann:A2]")}},
        {"a member the owner adds keeps the folder of the owner's put",
         [&] {
             EXPECT_TRUE(m_client->call(kAddMember, {QString::number(m_song.song), QString::number(carol), QString()},
                                        m_song.annSession)
                             .isSuccess(CloudTestClient::tag(kAddMember)));
             return put(m_song.annSession, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {}, {QStringLiteral("carol")}));
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("carol:carol[]"), QStringLiteral("bob:bob[bob:B1,bob:B2]")}},
        {"the owner's removal of a member holds",
         [&] {
             EXPECT_TRUE(m_client->call(kRemoveMember, {QString::number(m_song.song), QString::number(m_song.bob), QString()},
                                        m_song.annSession)
                             .isSuccess(CloudTestClient::tag(kRemoveMember)));
             return put(m_song.annSession, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("-")}, {QStringLiteral("carol")}));
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("carol:carol[]")}},
        {"a removed member writes no more", [&] { return put(m_song.bobSession, songDocument({}, {QStringLiteral("B3")})); },
         "error: 541 Access denied.", {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("carol:carol[]")}},
        {"a damaged stored document gives way only to the writer's part",
         [&] {
             EXPECT_TRUE(plant("<xml><ZuNode><properties className="));
             return put(carolSession, songDocument({QStringLiteral("forged")}, {QStringLiteral("-")}, {QStringLiteral("carol")}));
         },
         {}, {QStringLiteral("carol:carol[]")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.act(), step.error);
        EXPECT_EQ(describe(stored()).toStdString(), step.tracks.join(QLatin1Char(' ')).toStdString());
    }
    // The owner's next write brings her part back.
    EXPECT_EQ(put(m_song.annSession, songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("-")})),
              QByteArray());
    EXPECT_EQ(describe(stored()).toStdString(), "ann:ann[ann:A1,ann:A2] carol:carol[]");
}

// Owner and member synchronise at the same time, again and again: the
// first write to take the project's turn holds it until the other has
// asked for it, so the two meet every time; the turns keep the last part
// of each.
TEST_F(CloudSyncMergeTest, SyncsOfOneProjectTakeTurns)
{
    m_song = shareSong();
    restart(songDocument({}, {}));
    QList<QByteArray> annDocuments;
    QList<QByteArray> bobDocuments;
    for (int i = 1; i <= kRounds; ++i) {
        annDocuments.append(songDocument({QStringLiteral("A%1").arg(i)}, {}));
        bobDocuments.append(songDocument({}, {QStringLiteral("B%1").arg(i)}));
    }
    // Asks for the turn, turns taken, writers done, and turns taken while
    // another write waited for one.
    std::mutex turnsMutex;
    std::condition_variable turnsChanged;
    int asked = 0;
    int taken = 0;
    int done = 0;
    int met = 0;
    CloudStore& store = m_service.service().store();
    store.setDocumentTurnWatch([&](qint64, bool isTaken) {
        std::unique_lock<std::mutex> lock(turnsMutex);
        if (!isTaken) {
            ++asked;
            turnsChanged.notify_all();
            return;
        }
        ++taken;
        if (turnsChanged.wait_for(lock, std::chrono::milliseconds(kTurnWaitMs), [&] { return asked > taken || done > 0; })
            && asked > taken)
            ++met;
    });
    struct Unwatch
    {
        CloudStore& store;
        ~Unwatch() { store.setDocumentTurnWatch({}); }
    } unwatch{store};

    const QString address = m_service.service().serviceAddress();
    QStringList failures;
    const auto run = [&](qint64 session, const QList<QByteArray>& documents) {
        return QThread::create([&, session, documents] {
            CloudTestClient client(address);
            for (const QByteArray& document : documents) {
                const QByteArray answer = sync(client, session, document);
                if (answer.startsWith("error")) {
                    std::lock_guard<std::mutex> lock(turnsMutex);
                    failures.append(QString::fromUtf8(answer));
                }
            }
            std::lock_guard<std::mutex> lock(turnsMutex);
            ++done;
            turnsChanged.notify_all();
        });
    };
    std::unique_ptr<QThread> ann(run(m_song.annSession, annDocuments));
    std::unique_ptr<QThread> bob(run(m_song.bobSession, bobDocuments));
    ann->start();
    bob->start();
    ASSERT_TRUE(ann->wait(CloudTestClient::kDefaultTimeoutMs * kRounds));
    ASSERT_TRUE(bob->wait(CloudTestClient::kDefaultTimeoutMs * kRounds));
    std::lock_guard<std::mutex> lock(turnsMutex);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // Every write of the writer that finished first met one of the other's.
    EXPECT_GE(met, kRounds);
    const QStringList last = describe(stored()).split(QLatin1Char(' '));
    const QStringList expected = {QStringLiteral("ann:ann[ann:A%1]").arg(kRounds), QStringLiteral("bob:bob[bob:B%1]").arg(kRounds)};
    const QStringList reversed = {expected.at(1), expected.at(0)};
    EXPECT_TRUE(last == expected || last == reversed) << last.join(' ').toStdString();
}

// A storage upload is checked again when it arrives, not only when its
// address was handed out: an address asked for at the document's path
// before the project existed (the ids are easy to guess) writes the
// document only through the merge, within the cap and only as a project
// document; an address of a member removed since writes nothing.
TEST_F(CloudSyncMergeTest, StorageUploadsAreCheckedWhenTheyArrive)
{
    m_song.annSession = account(QStringLiteral("ann"), &m_song.ann);
    m_song.bobSession = account(QStringLiteral("bob"), &m_song.bob);
    // The service's first project gets the first id.
    const qint64 next = 1;
    m_song.songFolder = QStringLiteral("u%1_ann/projects/p%2_song").arg(m_song.ann).arg(next);
    m_song.document = QStringLiteral("%1/p%2_song.mediaprj").arg(m_song.songFolder).arg(next);
    const QString bobMedia = m_song.songFolder + QStringLiteral("/audio/bob/take.wav");
    const auto address = [&](qint64 session, const QString& path, qint64 size) {
        const QString tag = CloudTestClient::tag(kUploadAddress);
        const CloudTestReply reply = m_client->call(kUploadAddress, {path, QString::number(size)}, session);
        return QString::fromUtf8(QByteArray::fromHex(reply.successValue(tag, QStringLiteral("url")).toLatin1()));
    };
    // Ann's copy without Bob's part, junk, and a document past the cap.
    const QByteArray annsCopy = songDocument({QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("-")});
    const QByteArray junk = "junk";
    const QByteArray oversized(int(kDocumentCap) + 1, 'x');
    QHash<QByteArray, QString> early;
    for (const QByteArray& content : {annsCopy, junk, oversized}) {
        early.insert(content, address(m_song.annSession, m_song.document, content.size()));
        ASSERT_FALSE(early.value(content).isEmpty());
    }

    const QString createTag = CloudTestClient::tag(kCreateProject);
    m_song.song = m_client->call(kCreateProject, {QStringLiteral("song")}, m_song.annSession)
                      .successValue(createTag, QStringLiteral("id"))
                      .toLongLong();
    ASSERT_EQ(m_song.song, next);
    ASSERT_TRUE(m_client->call(kAddMember, {QString::number(m_song.song), QString::number(m_song.bob), QString()},
                               m_song.annSession)
                    .isSuccess(CloudTestClient::tag(kAddMember)));
    ASSERT_EQ(put(m_song.annSession, songDocument({QStringLiteral("A1")}, {})), QByteArray());
    ASSERT_FALSE(sync(*m_client, m_song.bobSession, songDocument({QStringLiteral("A1")}, {QStringLiteral("B1")}))
                     .startsWith("error"));
    const QString bobsAddress = address(m_song.bobSession, bobMedia, 4);
    ASSERT_FALSE(bobsAddress.isEmpty());

    const QString merged = QStringLiteral("ann:ann[ann:A1,ann:A2] bob:bob[bob:B1]");
    struct Row
    {
        const char* name;
        QString address;
        QByteArray content;
        // What the service answered, as its log has it, and the stored tracks after it.
        int status;
        QString tracks;
    };
    const Row rows[] = {
        {"the owner's copy without the member's part is merged", early.value(annsCopy), annsCopy, 200, merged},
        {"what is no project document is refused", early.value(junk), junk, 400, merged},
        {"a document past the cap is refused", early.value(oversized), oversized, 413, merged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_client->put(row.address, row.content);
        const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.last().request, QStringLiteral("PUT"));
        EXPECT_EQ(entries.last().httpStatus, row.status) << entries.last().outcome.toStdString();
        const QByteArray document = stored();
        EXPECT_EQ(describe(document).toStdString(), row.tracks.toStdString());
        EXPECT_TRUE(load(document)) << "the stored document loads in the client";
    }

    SCOPED_TRACE("a member removed since");
    ASSERT_TRUE(m_client->call(kRemoveMember, {QString::number(m_song.song), QString::number(m_song.bob), QString()},
                               m_song.annSession)
                    .isSuccess(CloudTestClient::tag(kRemoveMember)));
    m_client->put(bobsAddress, "take");
    EXPECT_EQ(m_service.service().log().entries().last().httpStatus, 403);
    QString blob;
    qint64 size = 0;
    EXPECT_FALSE(m_service.service().store().file(bobMedia, &blob, &size));
}
