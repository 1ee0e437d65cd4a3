// The service's merge of a written project document: the writer's part from
// the upload, every other part from the stored document, as the media
// project's own merge does it, with the service's own rules on top
// (members, another member's empty folder, tracks of nobody, the project's
// identity and day, damaged and unreadable documents, what every client
// reads); through the service, syncs and plain puts of one project in
// either order and at the same time, and hostile writes of a member.
#include "clouddocumentmerge.h"
#include "clouderrors.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudservicefixture.h"
#include "cloudstore.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentcheck.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using namespace CloudRequestCodes;

constexpr int kRounds = 6;
// Long enough for a sanitizer build on a loaded machine.
constexpr int kTurnWaitMs = 120000;

// Everyone the tables name, as members of the project, and their ids.
const QStringList kEveryone = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"),
                               QStringLiteral("dave"), QStringLiteral("eve")};

qint64 idOf(const QString& name)
{
    return kEveryone.indexOf(name) + 1;
}

// The project of the merge tables: alice's "song".
const CloudDocumentMerge::Project kSong{12, 1, QStringLiteral("alice"), QStringLiteral("song")};
const QDate kToday(2025, 7, 9);

CloudDocumentMerge::Write writeOf(const QString& writer, const QStringList& members = kEveryone)
{
    CloudDocumentMerge::Write write;
    write.project = kSong;
    write.writer = writer;
    for (const QString& member : members)
        write.people.append({member, idOf(member)});
    write.today = kToday;
    return write;
}

// A top-level track of a copy: owner, name, kind and the names of the
// audio tracks inside it. A folder carries its owner's id.
struct Part
{
    QString owner;
    QString name;
    int kind = ZuMediaTrack::kFolder;
    QStringList inside;
};

using ProjectPtr = std::unique_ptr<ZuMediaProject, void (*)(ZuMediaProject*)>;

// ids gives the folders' owner ids by name: those of the tables when empty.
ProjectPtr makeProject(const QList<Part>& parts, const QDate& day = QDate(), const QHash<QString, qint64>& ids = {})
{
    ProjectPtr project(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
    project->setName(QStringLiteral("song"));
    if (day.isValid())
        project->setModificationDate(QDateTime(day, QTime(0, 0), Qt::UTC));
    for (const Part& part : parts) {
        ZuMediaTrack* track = project->rootNode()->createSubTrack(part.kind, nullptr, 0);
        track->setOwner(part.owner);
        const qint64 id = ids.isEmpty() ? (kEveryone.contains(part.owner) ? idOf(part.owner) : 0) : ids.value(part.owner);
        if (part.kind == ZuMediaTrack::kFolder)
            track->setOwnerId(quint64(id));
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

QByteArray documentOf(const QList<Part>& parts, const QDate& day = QDate(), const QHash<QString, qint64>& ids = {})
{
    return documentOf(makeProject(parts, day, ids).get());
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

// Whether a client reads the document whole, in either form of its
// element tags, to the same tracks.
bool loadsInEveryClient(const QByteArray& document)
{
    const bool previous = classNameTags();
    QStringList seen;
    for (const bool tags : {false, true}) {
        setClassNameTags(tags);
        ProjectPtr project = load(document);
        seen.append(project ? describe(project.get()) : QStringLiteral("no project"));
    }
    setClassNameTags(previous);
    return !seen.contains(QStringLiteral("no project")) && seen.first() == seen.last();
}

// The document cut just before the first element that holds the text, as
// a write broken off there leaves it.
QByteArray cutBefore(const QByteArray& document, const char* text)
{
    const int at = document.indexOf(text);
    return at < 0 ? document : document.left(document.lastIndexOf('<', at));
}

// A project whose root holds a chain of folders that deep, written by hand
// in either form of element tags: node elements count the project and the
// root as well.
QByteArray nestedDocument(int folders, bool classNameTagged)
{
    const QByteArray project = classNameTagged ? "ZuMediaProject" : "ZuNode";
    const QByteArray track = classNameTagged ? "ZuMediaTrack" : "ZuNode";
    QByteArray text = "<xml><" + project + "><properties className=\"ZuMediaProject\" name=\"song\"/><" + track
                      + "><properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>";
    for (int i = 0; i < folders; ++i)
        text += "<" + track + "><properties className=\"ZuMediaTrack\" name=\"deep\" owner=\"bob\" ownerID=\"2\" "
                              "mediaTrackType=\"16\"/>";
    for (int i = 0; i < folders; ++i)
        text += "</" + track + ">";
    return text + "</" + track + "></" + project + "></xml>";
}

// The document with attributes added to the element holding the name
// (the properties of the track or project of that name), up to the total.
QByteArray widened(const QByteArray& document, const QString& track, int total)
{
    const QByteArray name = "name=\"" + track.toUtf8() + "\"";
    const int at = document.indexOf(name);
    const int start = document.lastIndexOf('<', at);
    const int present = int(std::count(document.constData() + start, document.constData() + document.indexOf('>', at), '='));
    QByteArray added;
    for (int i = present; i < total; ++i)
        added += " wide" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return QByteArray(document).insert(at + name.size(), added);
}

// The text of the owner's top-level folder in the document, from its start
// tag to the end of its end tag, and where it starts; empty when there is
// none. The documents of the tests are ASCII: characters are bytes.
QByteArray folderText(const QByteArray& document, const QString& owner, int* start = nullptr)
{
    QXmlStreamReader xml(document);
    int depth = 0;
    int folderStart = -1;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The document element, the project, the root, a part.
            if (++depth == 4) {
                folderStart = document.lastIndexOf('<', int(xml.characterOffset()) - 1);
                found = false;
            } else if (depth == 5 && xml.name() == QLatin1String("properties")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                found = attributes.value(QLatin1String("owner")) == owner
                        && attributes.value(QLatin1String("mediaTrackType")) == QLatin1String("16");
            }
        } else if (xml.isEndElement()) {
            if (depth-- == 4 && found) {
                if (start)
                    *start = folderStart;
                return document.mid(folderStart, int(xml.characterOffset()) - folderStart);
            }
        }
    }
    return QByteArray();
}

// The document with the owner's folder changed.
QByteArray withFolder(const QByteArray& document, const QString& owner,
                      const std::function<QByteArray(const QByteArray&)>& change)
{
    int start = 0;
    const QByteArray folder = folderText(document, owner, &start);
    return folder.isEmpty() ? document : QByteArray(document).replace(start, folder.size(), change(folder));
}

// A folder with an attribute of its properties set to the value, or gone
// when it is null.
QByteArray withAttribute(const QByteArray& folder, const char* name, const char* value)
{
    QString text = QString::fromUtf8(folder);
    const QRegularExpression attribute(QStringLiteral(" %1=\"[^\"]*\"").arg(QLatin1String(name)));
    text.replace(attribute, value ? QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), QLatin1String(value)) : QString());
    return text.toUtf8();
}

// A folder with text put right after its start tag, or inside its
// properties.
QByteArray inFolder(const QByteArray& folder, const QByteArray& inside)
{
    return QByteArray(folder).insert(folder.indexOf('>') + 1, inside);
}

QByteArray inProperties(const QByteArray& folder, const QByteArray& inside)
{
    return QByteArray(folder).replace("/>", ">" + inside + "</properties>");
}

// The folder as a member planted it for another: her name and id, another
// name and flags, an attribute of its own and text inside.
QByteArray plantedFolder(const QByteArray& folder, int textBytes)
{
    QByteArray planted = withAttribute(folder, "name", "written by the other");
    planted = withAttribute(planted, "visible", "false");
    planted = withAttribute(planted, "excluded", "true");
    planted.replace("/>", " planted=\"yes\"/>");
    return inFolder(planted, QByteArray(textBytes, 'x'));
}

} // namespace

// The service applies the model's rule to the documents: the same tracks
// come out of both, and a member's upload changes only her part.
TEST(CloudDocumentMergeTest, MergesAsTheModelDoes)
{
    // Tracks of long names, for documents far larger than one piece of the
    // reader's input.
    const auto many = [](const QString& prefix) {
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names.append(prefix + QString(4000, QLatin1Char('x')) + QString::number(i));
        return names;
    };
    const struct
    {
        const char* name;
        QString user;
        QList<Part> upload;
        QList<Part> stored;
        // The tracks as the model merges them too (none to compare with the model's only).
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
        {"documents read in many pieces", QStringLiteral("bob"),
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, many(QStringLiteral("hijacked"))},
          {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, many(QStringLiteral("B"))}},
         {{QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, many(QStringLiteral("A"))}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPtr mine = makeProject(c.upload);
        ProjectPtr theirs = makeProject(c.stored);
        QByteArray merged;
        const QByteArray stored = documentOf(theirs.get());
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(mine.get()), &stored, writeOf(c.user), &merged));
        const QString service = describe(merged);
        if (!c.merged.isEmpty()) {
            EXPECT_EQ(service.toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
        }
        ASSERT_TRUE(mine->mergeFrom(theirs.get(), c.user));
        EXPECT_EQ(service.toStdString(), describe(mine.get()).toStdString());
        EXPECT_TRUE(loadsInEveryClient(merged));
    }
}

// What is no project document a client reads whole is refused, whatever
// form its tags take: the reader's nesting limits, one project in the root,
// its root track first. A stored document that cannot be read as one is
// salvaged: no part but the writer's comes from the upload. Without a
// stored document the upload is the first version.
TEST(CloudDocumentMergeTest, ReadsOnlyDocumentsEveryClientReads)
{
    ProjectPtr project = makeProject({{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}},
                                      {QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {}}});
    const QByteArray good = documentOf(project.get());
    const QByteArray deep = QByteArray("<a>").repeated(kMaxElementDepth + 1);
    const QByteArray least = "<xml><ZuNode><properties className=\"ZuMediaProject\" name=\"song\"/>"
                             "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>"
                             "</ZuNode></ZuNode></xml>";
    const QByteArray rootOpen = "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>";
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
        {"elements nested too deep", deep},
        {"folders nested past the reader's limit", nestedDocument(kMaxNodeDepth - 1, false)},
        {"folders tagged by class nested past the reader's limit", nestedDocument(kMaxNodeDepth - 1, true)},
        {"a second element in the root", QByteArray(least).replace("</xml>", "<ZuNode/></xml>")},
        {"a comment before the project", QByteArray(least).replace("<xml>", "<xml><!-- first -->")},
        {"text in the root", QByteArray(least).replace("<xml>", "<xml>text")},
        {"the project's properties not first",
         QByteArray(least).replace("<ZuNode><properties className=\"ZuMediaProject\"", "<ZuNode><a/><properties className=\"ZuMediaProject\"")},
        {"a track before the root's properties",
         QByteArray(least).replace(rootOpen, "<ZuNode><ZuNode><properties className=\"ZuMediaTrack\" name=\"x\" "
                                             "owner=\"alice\" mediaTrackType=\"2\"/></ZuNode>"
                                             "<properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>")},
        {"a name no DOM reader takes", QByteArray(least).replace("name=\"song\"", "na@me=\"song\"")},
        {"an element over the attribute cap", widened(least, QStringLiteral("song"), kMaxAttributes + 1)},
    };
    QByteArray merged;
    for (const auto& r : refused) {
        EXPECT_FALSE(CloudDocumentMerge::merge(r.upload, &good, writeOf(QStringLiteral("bob")), &merged)) << r.name;
        EXPECT_FALSE(CloudDocumentMerge::isProjectDocument(r.upload)) << r.name;
    }
    // At the reader's limits the document is taken, and reads.
    for (const bool tagged : {false, true}) {
        ASSERT_TRUE(CloudDocumentMerge::merge(nestedDocument(kMaxNodeDepth - 2, tagged), &good,
                                              writeOf(QStringLiteral("bob")), &merged));
        EXPECT_TRUE(loadsInEveryClient(merged)) << tagged;
    }

    const QByteArray foreign = "<xml><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\"/></ZuNode></xml>";
    for (const QByteArray& stored : {QByteArray(), QByteArray("garbage"), deep, foreign, refused[5].upload,
                                     nestedDocument(kMaxNodeDepth - 1, false)}) {
        CloudDocumentMerge::Stored read = CloudDocumentMerge::Stored::None;
        ASSERT_TRUE(CloudDocumentMerge::merge(good, &stored, writeOf(QStringLiteral("bob")), &merged, &read));
        EXPECT_EQ(read, CloudDocumentMerge::Stored::Salvaged);
        EXPECT_EQ(describe(merged).toStdString(), "bob:bob[]") << stored.left(40).toStdString();
    }
    CloudDocumentMerge::Stored read = CloudDocumentMerge::Stored::Salvaged;
    ASSERT_TRUE(CloudDocumentMerge::merge(good, nullptr, writeOf(QStringLiteral("bob")), &merged, &read));
    EXPECT_EQ(read, CloudDocumentMerge::Stored::None);
    EXPECT_EQ(describe(merged).toStdString(), "bob:bob[] alice:alice[]");
}

// What the service adds to the model's rule, so that a member's part is
// only ever what that member last wrote: members decide which parts stay;
// of another member's part an upload brings only an empty folder the
// stored document has nothing of that member beside; a damaged stored
// document gives only what it held whole.
TEST(CloudDocumentMergeTest, KeepsEveryCurrentMembersLastWrite)
{
    const QString alice = QStringLiteral("alice");
    const QString bob = QStringLiteral("bob");
    const QString carol = QStringLiteral("carol");
    const QString dave = QStringLiteral("dave");
    const QString eve = QStringLiteral("eve");
    const auto folder = [](const QString& owner, const QStringList& inside) {
        return Part{owner, owner, ZuMediaTrack::kFolder, inside};
    };
    const QByteArray whole = documentOf({folder(alice, {QStringLiteral("A1")}), folder(bob, {QStringLiteral("B1")}),
                                         folder(carol, {QStringLiteral("C1")})});
    // A folder of dave's with another id.
    ProjectPtr foreignId = makeProject({folder(alice, {}), folder(dave, {})});
    foreignId->tracks(ZuMediaTrack::kAllTypes).last()->setOwnerId(quint64(idOf(eve)));
    const struct
    {
        const char* name;
        QString writer;
        QStringList members;
        QByteArray upload;
        // The stored document: none when empty.
        std::optional<QByteArray> stored;
        QStringList merged;
    } cases[] = {
        {"a removed member's part goes, whichever copy holds it",
         alice,
         {alice, bob},
         documentOf({folder(alice, {QStringLiteral("A2")}), folder(carol, {QStringLiteral("C2")})}),
         whole,
         {QStringLiteral("alice:alice[alice:A2]"), QStringLiteral("bob:bob[bob:B1]")}},
        {"a member the stored document does not hold yet keeps the upload's empty folder",
         alice,
         {alice, bob, carol, dave},
         documentOf({folder(alice, {}), folder(dave, {}), folder(bob, {QStringLiteral("stale")})}),
         whole,
         {QStringLiteral("alice:alice[]"), QStringLiteral("dave:dave[]"), QStringLiteral("bob:bob[bob:B1]"),
          QStringLiteral("carol:carol[carol:C1]")}},
        {"a member's upload never supplies another's part: a folder with tracks goes whole",
         bob,
         kEveryone,
         documentOf({folder(bob, {QStringLiteral("B2")}), folder(dave, {QStringLiteral("forged")}),
                     Part{eve, QStringLiteral("Forged"), ZuMediaTrack::kAudio, {}}}),
         whole,
         {QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("alice:alice[alice:A1]"),
          QStringLiteral("carol:carol[carol:C1]")}},
        {"nor a second folder, or a track of nobody (the owner's)",
         bob,
         kEveryone,
         documentOf({folder(eve, {}), folder(eve, {}), folder(bob, {}), Part{QString(), QStringLiteral("loose"), ZuMediaTrack::kAudio, {}}}),
         documentOf({folder(alice, {})}),
         {QStringLiteral("eve:eve[]"), QStringLiteral("bob:bob[]"), QStringLiteral("alice:alice[]")}},
        {"a folder under another id is not the member's",
         alice,
         kEveryone,
         documentOf(foreignId.get()),
         documentOf({folder(alice, {}), folder(bob, {})}),
         {QStringLiteral("alice:alice[]"), QStringLiteral("bob:bob[]")}},
        {"the owner's older copy does not bring back a folder its member deleted",
         alice,
         kEveryone,
         documentOf({folder(alice, {QStringLiteral("A1"), QStringLiteral("A2")}), folder(bob, {QStringLiteral("B1")})}),
         documentOf({folder(alice, {QStringLiteral("A1")})}),
         {QStringLiteral("alice:alice[alice:A1,alice:A2]")}},
        {"without a stored document others bring only empty folders of members",
         bob,
         {alice, bob, carol},
         documentOf({folder(alice, {QStringLiteral("A0")}), folder(bob, {QStringLiteral("B0")}), folder(carol, {}),
                     folder(eve, {})}),
         std::nullopt,
         {QStringLiteral("bob:bob[bob:B0]"), QStringLiteral("carol:carol[]")}},
        {"a damaged stored document gives the parts it held whole, the upload only the writer's",
         bob,
         {alice, bob, carol, dave},
         documentOf({folder(alice, {QStringLiteral("hijacked")}), folder(bob, {QStringLiteral("B2")}),
                     folder(carol, {QStringLiteral("forged")}), folder(dave, {})}),
         cutBefore(whole, "name=\"C1\""),
         {QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("alice:alice[alice:A1]")}},
        {"a name the stream reader lets through but no document reader takes ends the salvage there",
         bob,
         {alice, bob, carol},
         documentOf({folder(bob, {QStringLiteral("B2")})}),
         QByteArray(whole).replace("name=\"C1\"", "na@me=\"C1\""),
         {QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("alice:alice[alice:A1]")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(c.upload, c.stored ? &*c.stored : nullptr, writeOf(c.writer, c.members),
                                              &merged));
        EXPECT_EQ(describe(merged).toStdString(), c.merged.join(QLatin1Char(' ')).toStdString());
        EXPECT_TRUE(loadsInEveryClient(merged));
    }
}

// Of another user's part an upload brings only a new member folder exactly
// as the client writes one: a folder the client's own code added, and each
// way it can be written otherwise. The same for the owner's folder in a
// member's first version.
TEST(CloudDocumentMergeTest, NewFolderComesOnlyInTheClientsForm)
{
    const QString alice = QStringLiteral("alice");
    const QString bob = QStringLiteral("bob");
    const QString carol = QStringLiteral("carol");
    const QStringList members = {alice, bob, carol, QStringLiteral("dave")};
    const auto ownersCopy = [&] {
        ProjectPtr project(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
        project->setName(QStringLiteral("song"));
        project->setProjectId(kSong.id);
        project->setOwner(alice, quint64(idOf(alice)));
        project->findMemberFolder(alice, quint64(idOf(alice)))
            ->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)
            ->setName(QStringLiteral("A1"));
        return project;
    };
    // The owner adds bob; bob's copy adds carol; a member's first version
    // holds the owner's folder as setting the owner makes it.
    ProjectPtr owners = ownersCopy();
    const QByteArray aliceOnly = documentOf(owners.get());
    ASSERT_TRUE(owners->addMemberFolder(bob, quint64(idOf(bob))));
    const QByteArray withBob = documentOf(owners.get());
    ProjectPtr bobs = load(withBob);
    ASSERT_TRUE(bobs);
    ASSERT_TRUE(bobs->addMemberFolder(carol, quint64(idOf(carol))));
    ProjectPtr first(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
    first->setName(QStringLiteral("song"));
    first->setOwner(alice, quint64(idOf(alice)));
    ASSERT_TRUE(first->addMemberFolder(bob, quint64(idOf(bob))));
    const struct
    {
        const char* name;
        QString writer;
        QString member;
        QByteArray upload;
        std::optional<QByteArray> stored;
        bool ownersFolder;
    } scenarios[] = {
        {"the owner adds a member's folder", alice, bob, withBob, aliceOnly, false},
        {"a member adds another member's folder", bob, carol, documentOf(bobs.get()), withBob, false},
        {"a member's first version holds the owner's folder", bob, alice, documentOf(first.get()), std::nullopt, true},
    };
    using Change = std::function<QByteArray(const QByteArray&)>;
    const auto set = [](const char* name, const char* value) -> Change {
        return [=](const QByteArray& folder) { return withAttribute(folder, name, value); };
    };
    const auto flipOwnerFolder = [](const QByteArray& folder) {
        return folder.contains("ownerFolder=\"true\"") ? withAttribute(folder, "ownerFolder", "false")
                                                         : withAttribute(folder, "ownerFolder", "true");
    };
    const struct
    {
        const char* name;
        Change change;
        // Whether the folder still comes: in a member's folder, in the owner's.
        bool taken;
        bool takenAsOwners;
    } variations[] = {
        {"as the client wrote it", [](const QByteArray& folder) { return folder; }, true, true},
        {"blanks around the properties (written as the client's)",
         [](const QByteArray& folder) { return inFolder(folder, QByteArray(2048, ' ')); }, true, true},
        {"an attribute the client does not write",
         [](const QByteArray& folder) { return QByteArray(folder).replace("/>", " planted=\"yes\"/>"); }, false, false},
        {"an attribute missing", set("selected", nullptr), false, false},
        {"another name", set("name", "written by the other"), false, false},
        {"another owner", set("owner", "dave"), false, false},
        {"another id", set("ownerID", "4"), false, false},
        {"the id written another way", [](const QByteArray& folder) {
             return QByteArray(folder).replace("ownerID=\"", "ownerID=\"0");
         }, false, false},
        {"the kind written another way", set("mediaTrackType", "016"), false, false},
        {"another class", set("className", "ZuMediaTrackX"), false, false},
        {"the owner-folder flag flipped", flipOwnerFolder, false, true},
        {"hidden", set("visible", "false"), false, false},
        {"excluded", set("excluded", "true"), false, false},
        {"selected", set("selected", "1"), false, false},
        {"another colour", set("red", "0"), false, false},
        {"another version", set("version", "9"), false, false},
        {"a media id that is no number", set("mediaIDmediaID", "x"), false, false},
        {"an attribute on the folder element",
         [](const QByteArray& folder) { return QByteArray(folder).replace("<ZuNode>", "<ZuNode planted=\"yes\">"); },
         false, false},
        {"the other form of tag",
         [](const QByteArray& folder) {
             return QByteArray(folder).replace("<ZuNode>", "<ZuMediaTrack>").replace("</ZuNode>", "</ZuMediaTrack>");
         },
         false, false},
        {"text in the folder", [](const QByteArray& folder) { return inFolder(folder, "written by the other"); }, false, false},
        {"a CDATA section in the folder", [](const QByteArray& folder) { return inFolder(folder, "<![CDATA[ ]]>"); },
         false, false},
        {"a comment in the folder", [](const QByteArray& folder) { return inFolder(folder, "<!--planted-->"); }, false, false},
        {"a processing instruction in the folder",
         [](const QByteArray& folder) { return inFolder(folder, "<?planted yes?>"); }, false, false},
        {"an element after the properties",
         [](const QByteArray& folder) { return QByteArray(folder).replace("</ZuNode>", "<x/></ZuNode>"); }, false, false},
        {"text in the properties",
         [](const QByteArray& folder) { return inProperties(folder, "written by the other"); }, false, false},
        {"blanks in the properties", [](const QByteArray& folder) { return inProperties(folder, " "); }, false, false},
        {"a comment in the properties", [](const QByteArray& folder) { return inProperties(folder, "<!--planted-->"); },
         false, false},
        {"a processing instruction in the properties",
         [](const QByteArray& folder) { return inProperties(folder, "<?planted yes?>"); }, false, false},
        {"the planted folder of the report",
         [](const QByteArray& folder) { return plantedFolder(folder, 2 * 1024 * 1024); }, false, false},
    };
    // In the other form of element tags the client's folder comes as well.
    const bool previous = classNameTags();
    setClassNameTags(true);
    const QByteArray tagged = documentOf(owners.get());
    setClassNameTags(previous);
    QByteArray taggedMerge;
    ASSERT_TRUE(CloudDocumentMerge::merge(tagged, &aliceOnly, writeOf(alice, members), &taggedMerge));
    ProjectPtr taggedProject = load(taggedMerge);
    ASSERT_TRUE(taggedProject);
    EXPECT_NE(taggedProject->findMemberFolder(bob, quint64(idOf(bob))), nullptr);

    for (const auto& scenario : scenarios) {
        const QByteArray written = folderText(scenario.upload, scenario.member);
        ASSERT_FALSE(written.isEmpty()) << scenario.name;
        ASSERT_TRUE(written.contains(scenario.ownersFolder ? "ownerFolder=\"true\"" : "ownerFolder=\"false\""))
            << scenario.name;
        const quint64 id = quint64(idOf(scenario.member));
        for (const auto& variation : variations) {
            SCOPED_TRACE(std::string(scenario.name) + ": " + variation.name);
            const QByteArray upload = withFolder(scenario.upload, scenario.member, variation.change);
            const QByteArray changed = variation.change(written);
            ASSERT_EQ(upload == scenario.upload, changed == written);
            QByteArray merged;
            ASSERT_TRUE(CloudDocumentMerge::merge(upload, scenario.stored ? &*scenario.stored : nullptr,
                                                  writeOf(scenario.writer, members), &merged));
            ProjectPtr project = load(merged);
            ASSERT_TRUE(project);
            ZuMediaTrack* folder = project->findMemberFolder(scenario.member, id);
            const bool taken = scenario.ownersFolder ? variation.takenAsOwners : variation.taken;
            ASSERT_EQ(folder != nullptr, taken);
            EXPECT_FALSE(merged.contains("planted") || merged.contains("written by the other"));
            if (!taken) {
                // Of another class the element is no track, and no one's part.
                if (changed.contains("className=\"ZuMediaTrack\"")) {
                    EXPECT_EQ(folderText(merged, scenario.member), QByteArray());
                }
                continue;
            }
            // The client's own bytes: its node id, index and blanks.
            EXPECT_EQ(folderText(merged, scenario.member), QByteArray(changed).replace(QByteArray(2048, ' '), ""));
            EXPECT_TRUE(loadsInEveryClient(merged));
        }
    }
}

// The project's identity in the stored document is the service's record,
// byte for byte, whatever the upload names; the project's own settings
// come with the upload.
TEST(CloudDocumentMergeTest, TheProjectIsTheOneTheServiceHolds)
{
    ProjectPtr renamed = makeProject({{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}});
    renamed->setName(QStringLiteral("other"));
    renamed->setProjectId(99);
    renamed->setOwner(QStringLiteral("bob"));
    renamed->setOwnerId(quint64(idOf(QStringLiteral("bob"))));
    renamed->setDisplayName(QStringLiteral("Bob's now"));
    const QByteArray upload = documentOf(renamed.get());
    CloudDocumentMerge::Write write = writeOf(QStringLiteral("bob"));
    for (const QString& name : {QStringLiteral("song"), QStringLiteral("Lied über die Brücke 'zwei' (2)")}) {
        SCOPED_TRACE(name.toStdString());
        write.project.name = name;
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(upload, nullptr, write, &merged));
        ProjectPtr project = load(merged);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->nodeName(), name);
        EXPECT_EQ(project->owner(), kSong.ownerName);
        EXPECT_EQ(project->ownerId(), quint64(kSong.ownerId));
        EXPECT_EQ(project->projectId(), kSong.id);
        EXPECT_EQ(project->displayName(), QStringLiteral("Bob's now"));
        EXPECT_TRUE(loadsInEveryClient(merged));
    }
}

// Mends of what stored documents held wrong: a top-level track of nobody
// is the project owner's, so it stays one track whichever members
// synchronise copies holding it (the model's rule would give each writer a
// copy); the stored day is the day of the write, whatever day an upload
// or the stored document names.
TEST(CloudDocumentMergeTest, TrackOfNobodyStaysOneAndTheDayIsTheWrites)
{
    const QList<Part> legacy = {{QString(), QStringLiteral("loose"), ZuMediaTrack::kAudio, {}},
                                {QStringLiteral("alice"), QStringLiteral("alice"), ZuMediaTrack::kFolder, {}},
                                {QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}};
    const QByteArray older = documentOf(legacy);
    for (const QStringList& writers : {QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("alice")},
                                       QStringList{QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("bob")}}) {
        SCOPED_TRACE(writers.join(' ').toStdString());
        QByteArray stored = older;
        for (const QString& writer : writers) {
            // Each writer's copy is the older one, holding the track of nobody.
            QByteArray merged;
            ASSERT_TRUE(CloudDocumentMerge::merge(older, &stored, writeOf(writer), &merged));
            stored = merged;
            EXPECT_EQ(describe(stored).count(QStringLiteral(":loose[")), 1) << writer.toStdString();
            EXPECT_TRUE(describe(stored).contains(QStringLiteral("alice:loose[]"))) << describe(stored).toStdString();
        }
    }

    const QDate earlier(2024, 3, 1);
    const QDate farFuture(9999, 12, 31);
    const struct
    {
        QDate upload;
        QDate stored;
    } days[] = {{farFuture, earlier}, {earlier, farFuture}, {QDate(), farFuture}, {kToday, QDate()}, {earlier, earlier}};
    for (const auto& d : days) {
        const QList<Part> parts = {{QStringLiteral("bob"), QStringLiteral("bob"), ZuMediaTrack::kFolder, {}}};
        const QByteArray before = documentOf(parts, d.stored);
        QByteArray merged;
        ASSERT_TRUE(CloudDocumentMerge::merge(documentOf(parts, d.upload), &before, writeOf(QStringLiteral("bob")),
                                              &merged));
        ProjectPtr project = load(merged);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->modificationDate().date(), kToday)
            << d.upload.toString().toStdString() << " " << d.stored.toString().toStdString();
    }
}

namespace {

// One write of a table and what it must leave: its error (empty for none)
// and the stored tracks after it.
struct WriteStep
{
    const char* name;
    std::function<QByteArray()> act;
    QByteArray error;
    QStringList tracks;
};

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
        return documentOf(parts, QDate(), m_ids);
    }

    // Ann's song shared with bob, each user's folder under the user's id.
    void share()
    {
        m_song = shareSong();
        m_ids = {{QStringLiteral("ann"), m_song.ann}, {QStringLiteral("bob"), m_song.bob}, {QStringLiteral("eve"), m_song.eve}};
    }

    // The answer of a synchronisation (the service's version), or the error.
    QByteArray sync(CloudTestClient& client, qint64 session, const QByteArray& document, const QString& path = QString())
    {
        const QString tag = CloudTestClient::tag(kSyncProject);
        const CloudTestReply reply = client.callMultipart(
            kSyncProject, {path.isEmpty() ? m_song.document : path, QString::number(m_song.song)}, session, document);
        if (!reply.isSuccess(tag))
            return "error: " + reply.errorText(tag).toUtf8();
        return QByteArray::fromHex(reply.tagElement(tag).firstChildElement(QStringLiteral("success")).text().toLatin1());
    }

    // A plain put of the document (or of another path); empty on success,
    // else the error.
    QByteArray put(qint64 session, const QByteArray& document, const QString& path = QString())
    {
        const QString tag = CloudTestClient::tag(kPutFile);
        const CloudTestReply reply
            = m_client->callMultipart(kPutFile, {path.isEmpty() ? m_song.document : path}, session, document);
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
    QHash<QString, qint64> m_ids;
};

} // namespace

// Two users of one project synchronise in turn, each from a copy older than
// the other's: neither order loses a track, and the member cannot change
// the owner's part.
TEST_F(CloudSyncMergeTest, SynchronisationKeepsEveryMembersPart)
{
    share();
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
    share();
    qint64 carol = 0;
    const qint64 carolSession = account(QStringLiteral("carol"), &carol);
    m_ids.insert(QStringLiteral("carol"), carol);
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

    const WriteStep steps[] = {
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
    for (const WriteStep& step : steps) {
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
    share();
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

// A member's hostile writes over the wire, and a stored document that
// cannot be read: after each the stored document holds every member's last
// write, names the service's project and loads in every client.
TEST_F(CloudSyncMergeTest, HostileWritesKeepEveryMembersLastWrite)
{
    share();
    qint64 carol = 0;
    const qint64 carolSession = account(QStringLiteral("carol"), &carol);
    m_ids.insert(QStringLiteral("carol"), carol);
    CloudStore& store = m_service.service().store();
    ASSERT_TRUE(store.addMember(m_song.song, carol));
    const QString ann = QStringLiteral("ann");
    const QString bob = QStringLiteral("bob");
    const QString carolName = QStringLiteral("carol");
    const auto folder = [](const QString& owner, const QStringList& inside) {
        return Part{owner, owner, ZuMediaTrack::kFolder, inside};
    };
    const auto copy = [&](const QList<Part>& parts, const QDate& day = QDate()) { return documentOf(parts, day, m_ids); };
    restart(copy({folder(ann, {QStringLiteral("A1")}), folder(bob, {}), folder(carolName, {})}));
    ASSERT_FALSE(sync(*m_client, m_song.bobSession, copy({folder(bob, {QStringLiteral("B1")})})).startsWith("error"));
    ASSERT_FALSE(sync(*m_client, carolSession, copy({folder(carolName, {QStringLiteral("C1")})})).startsWith("error"));

    QString blob;
    qint64 size = 0;
    // Moves the stored blob away for the act, and back.
    const auto withoutBlob = [&](const std::function<void(const QString&)>& inItsPlace, const std::function<QByteArray()>& act) {
        EXPECT_TRUE(store.file(m_song.document, &blob, &size));
        const QString away = blob + QStringLiteral(".away");
        EXPECT_TRUE(QFile::rename(blob, away));
        inItsPlace(blob);
        const QByteArray error = act();
        QDir(blob).removeRecursively();
        EXPECT_TRUE(QFile::rename(away, blob));
        return error;
    };
    const QByteArray unreadable = "error: " + QByteArray(CloudErrors::kDocumentUnreadable);
    QDate writtenFrom;
    QDate writtenTo;
    const auto serviceDay = [&] { return QDateTime::fromSecsSinceEpoch(m_service.config().clock(), Qt::UTC).date(); };
    const QString other = m_song.songFolder + QStringLiteral("/p%1_song.mediaprj.old").arg(m_song.song);
    CloudQuota before;
    ASSERT_TRUE(store.quota(m_song.ann, &before));
    const qint64 documentBefore = stored().size();
    // Empty for a synchronisation's answer, else its error.
    const auto errorOf = [](const QByteArray& answer) { return answer.startsWith("error") ? answer : QByteArray(); };

    const WriteStep steps[] = {
        {"a member's put supplying the others' parts",
         [&] {
             return put(m_song.bobSession, copy({folder(ann, {QStringLiteral("hijacked")}), folder(bob, {QStringLiteral("B2")}),
                                                 folder(carolName, {QStringLiteral("forged")}),
                                                 Part{carolName, QStringLiteral("Forged"), ZuMediaTrack::kAudio, {}}}));
         },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"the owner's older copy holding a folder its member deleted",
         [&] {
             EXPECT_FALSE(sync(*m_client, m_song.bobSession, copy({folder(ann, {QStringLiteral("A1")})})).startsWith("error"));
             return put(m_song.annSession, copy({folder(ann, {QStringLiteral("A1"), QStringLiteral("A2")}),
                                                 folder(bob, {QStringLiteral("B2")}), folder(carolName, {})}));
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"the member writes his folder again",
         [&] { return errorOf(sync(*m_client, m_song.bobSession, copy({folder(bob, {QStringLiteral("B3")})}))); },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B3]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a blob that cannot be opened",
         [&] {
             return withoutBlob([](const QString&) {},
                                [&] { return put(m_song.annSession, copy({folder(ann, {QStringLiteral("A3")})})); });
         },
         unreadable,
         {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B3]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a blob that cannot be read",
         [&] {
             return withoutBlob([](const QString& path) { QDir().mkpath(path); },
                                [&] { return sync(*m_client, carolSession, copy({folder(carolName, {QStringLiteral("C2")})})); });
         },
         unreadable,
         {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B3]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a member's put renaming and re-owning the project",
         [&] {
             ProjectPtr renamed = makeProject({folder(bob, {QStringLiteral("B4")})}, QDate(), m_ids);
             renamed->setName(QStringLiteral("other"));
             renamed->setProjectId(m_song.song + 1);
             renamed->setOwner(bob);
             renamed->setOwnerId(quint64(m_song.bob));
             return put(m_song.bobSession, documentOf(renamed.get()));
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B4]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a folder nested past the reader's limit",
         [&] {
             EXPECT_EQ(sync(*m_client, m_song.bobSession, nestedDocument(kMaxNodeDepth - 1, true)),
                       "error: " + QByteArray(CloudErrors::kBadValue));
             return sync(*m_client, m_song.bobSession, nestedDocument(kMaxNodeDepth - 1, false));
         },
         "error: " + QByteArray(CloudErrors::kBadValue),
         {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("bob:bob[bob:B4]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a track of nobody synchronised by two members",
         [&] {
             ProjectPtr legacy = load(stored());
             ZuMediaTrack* loose = legacy->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
             loose->setName(QStringLiteral("loose"));
             loose->setOwner(QString());
             const QByteArray older = documentOf(legacy.get());
             EXPECT_TRUE(plant(older));
             EXPECT_FALSE(sync(*m_client, m_song.annSession, older).startsWith("error"));
             return errorOf(sync(*m_client, m_song.bobSession, older));
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("ann:loose[]"), QStringLiteral("bob:bob[bob:B4]"),
              QStringLiteral("carol:carol[carol:C1]")}},
        {"a far-future date",
         [&] {
             writtenFrom = serviceDay();
             const QByteArray answer = sync(*m_client, m_song.bobSession,
                                            copy({folder(bob, {QStringLiteral("B5")})}, QDate(9999, 12, 31)));
             writtenTo = serviceDay();
             return errorOf(answer);
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("ann:loose[]"), QStringLiteral("bob:bob[bob:B5]"),
              QStringLiteral("carol:carol[carol:C1]")}},
        {"a second document name in the project folder is an ordinary file",
         [&] {
             EXPECT_EQ(put(m_song.bobSession, "junk", other), "error: " + QByteArray(CloudErrors::kDenied));
             EXPECT_TRUE(m_client->call(kUploadAddress, {other, QStringLiteral("4")}, m_song.annSession)
                             .isSuccess(CloudTestClient::tag(kUploadAddress)));
             return put(m_song.annSession, "junk", other);
         },
         {}, {QStringLiteral("ann:ann[ann:A1,ann:A2]"), QStringLiteral("ann:loose[]"), QStringLiteral("bob:bob[bob:B5]"),
              QStringLiteral("carol:carol[carol:C1]")}},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.act(), step.error);
        const QByteArray document = stored();
        QStringList tracks = describe(document).split(QLatin1Char(' '));
        tracks.sort();
        EXPECT_EQ(tracks, step.tracks);
        EXPECT_TRUE(loadsInEveryClient(document));
        ProjectPtr project = load(document);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->nodeName(), QStringLiteral("song"));
        EXPECT_EQ(project->owner(), ann);
        EXPECT_EQ(project->ownerId(), quint64(m_song.ann));
        EXPECT_EQ(project->projectId(), m_song.song);
    }
    // The far-future date gave way to the day of the write.
    const QDate day = load(stored())->modificationDate().date();
    EXPECT_TRUE(day == writtenFrom || day == writtenTo) << day.toString().toStdString();
    // The other name holds what was put, charged to the owner.
    ASSERT_TRUE(store.file(other, &blob, &size));
    EXPECT_EQ(size, 4);
    CloudQuota after;
    ASSERT_TRUE(store.quota(m_song.ann, &after));
    EXPECT_EQ(before.remainStorage - after.remainStorage, qint64(stored().size()) - documentBefore + size);
}

// Elements over the attribute cap over the wire: an upload holding one is
// refused (545) as the client's reader refuses it, by a synchronisation and
// a plain put alike; at the cap it is taken. A stored version written
// before the cap holding one never locks the project: the part holding it
// gives way to the writer's part at any member's write, the owner's too,
// and its member's next write brings it back.
TEST_F(CloudSyncMergeTest, WideElementsAreRefusedAndAStoredOneGivesWay)
{
    share();
    qint64 carol = 0;
    const qint64 carolSession = account(QStringLiteral("carol"), &carol);
    m_ids.insert(QStringLiteral("carol"), carol);
    ASSERT_TRUE(m_service.service().store().addMember(m_song.song, carol));
    const QString ann = QStringLiteral("ann");
    const QString bob = QStringLiteral("bob");
    const QString carolName = QStringLiteral("carol");
    const auto folder = [](const QString& owner, const QStringList& inside) {
        return Part{owner, owner, ZuMediaTrack::kFolder, inside};
    };
    const auto copy = [&](const QList<Part>& parts) { return documentOf(parts, QDate(), m_ids); };
    const auto errorOf = [](const QByteArray& answer) { return answer.startsWith("error") ? answer : QByteArray(); };
    restart(copy({folder(ann, {QStringLiteral("A1")}), folder(bob, {}), folder(carolName, {})}));
    ASSERT_FALSE(sync(*m_client, m_song.bobSession, copy({folder(bob, {QStringLiteral("B1")})})).startsWith("error"));
    ASSERT_FALSE(sync(*m_client, carolSession, copy({folder(carolName, {QStringLiteral("C1")})})).startsWith("error"));
    const QByteArray current = stored();
    const QStringList everyone = {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B1]"),
                                  QStringLiteral("carol:carol[carol:C1]")};
    const QByteArray refused = "error: " + QByteArray(CloudErrors::kBadValue);
    const QByteArray bobsWide = widened(copy({folder(bob, {QStringLiteral("B2")})}), QStringLiteral("B2"), kMaxAttributes + 1);
    // Within the fixture's document cap, so that the cap is not what refuses it.
    const QByteArray bobsWidest = widened(copy({folder(bob, {QStringLiteral("B2")})}), QStringLiteral("B2"), 3000);
    ASSERT_LT(bobsWidest.size(), kDocumentCap);
    // The client's reader refuses what the service refuses.
    for (const QByteArray& wide : {bobsWide, bobsWidest, widened(current, QStringLiteral("B1"), kMaxAttributes + 1)}) {
        EXPECT_FALSE(load(wide));
        EXPECT_EQ(loadProjectFile(wide, QString(), false), nullptr);
    }

    // Stored versions from before the cap, wide in one place each.
    const QByteArray bobsTrackWide = widened(current, QStringLiteral("B1"), 3000);
    const QByteArray bobsFolderWide = widened(current, bob, 3000);
    const QByteArray projectWide = widened(current, QStringLiteral("song"), 3000);
    for (const QByteArray& planted : {bobsTrackWide, bobsFolderWide, projectWide})
        ASSERT_LT(planted.size(), kDocumentCap);
    const WriteStep steps[] = {
        {"a synchronisation over the cap", [&] { return sync(*m_client, m_song.bobSession, bobsWide); }, refused, everyone},
        {"far over it", [&] { return sync(*m_client, m_song.bobSession, bobsWidest); }, refused, everyone},
        {"a plain put over it", [&] { return put(m_song.bobSession, bobsWide); }, refused, everyone},
        {"at the cap",
         [&] {
             return errorOf(sync(*m_client, m_song.bobSession,
                                 widened(copy({folder(bob, {QStringLiteral("B2")})}), QStringLiteral("B2"), kMaxAttributes)));
         },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B2]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"a stored track over the cap gives way at another member's write",
         [&] {
             EXPECT_TRUE(plant(bobsTrackWide));
             return errorOf(sync(*m_client, carolSession, copy({folder(carolName, {QStringLiteral("C2")})})));
         },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("carol:carol[carol:C2]")}},
        {"its member's next write brings his part back",
         [&] { return errorOf(sync(*m_client, m_song.bobSession, copy({folder(bob, {QStringLiteral("B3")})}))); },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B3]"), QStringLiteral("carol:carol[carol:C2]")}},
        {"a stored folder over the cap gives way at the owner's put",
         [&] {
             EXPECT_TRUE(plant(bobsFolderWide));
             return put(m_song.annSession, copy({folder(ann, {QStringLiteral("A2")}), folder(bob, {}), folder(carolName, {})}));
         },
         {}, {QStringLiteral("ann:ann[ann:A2]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"its member writes over it",
         [&] {
             EXPECT_TRUE(plant(bobsTrackWide));
             return errorOf(sync(*m_client, m_song.bobSession, copy({folder(bob, {QStringLiteral("B4")})})));
         },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B4]"), QStringLiteral("carol:carol[carol:C1]")}},
        {"the project's properties over the cap: every part stays",
         [&] {
             EXPECT_TRUE(plant(projectWide));
             return errorOf(sync(*m_client, carolSession, copy({folder(carolName, {QStringLiteral("C3")})})));
         },
         {}, {QStringLiteral("ann:ann[ann:A1]"), QStringLiteral("bob:bob[bob:B1]"), QStringLiteral("carol:carol[carol:C3]")}},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.act(), step.error);
        const QByteArray document = stored();
        QStringList tracks = describe(document).split(QLatin1Char(' '));
        tracks.sort();
        EXPECT_EQ(tracks, step.tracks);
        EXPECT_TRUE(ZuNodeDocumentCheck::scanText(document, nullptr));
        EXPECT_TRUE(loadsInEveryClient(document));
    }
}

// A member's new folders over the wire: another member's, and the owner's
// in a member's first version, come as the client writes them and never as
// a member planted them.
TEST_F(CloudSyncMergeTest, NewFoldersComeOnlyInTheClientsForm)
{
    share();
    ASSERT_TRUE(m_service.service().store().addMember(m_song.song, m_song.eve));
    const QString ann = QStringLiteral("ann");
    const QString bob = QStringLiteral("bob");
    const QString eve = QStringLiteral("eve");
    const auto newCopy = [] {
        ProjectPtr project(new ZuMediaProject, [](ZuMediaProject* p) { p->release(); });
        project->setName(QStringLiteral("song"));
        return project;
    };
    ProjectPtr owners = newCopy();
    owners->setProjectId(m_song.song);
    owners->setOwner(ann, quint64(m_song.ann));
    ASSERT_TRUE(owners->addMemberFolder(bob, quint64(m_song.bob)));
    restart(documentOf(owners.get()));
    // A member's client adds a folder for each member it knows.
    ProjectPtr bobs = load(stored());
    ASSERT_TRUE(bobs);
    ASSERT_TRUE(bobs->addMemberFolder(eve, quint64(m_song.eve)));
    const QByteArray withEve = documentOf(bobs.get());
    ProjectPtr first = newCopy();
    first->setOwner(ann, quint64(m_song.ann));
    ASSERT_TRUE(first->addMemberFolder(bob, quint64(m_song.bob)));
    const QByteArray firstVersion = documentOf(first.get());
    const QHash<QString, qint64> ids = {{ann, m_song.ann}, {eve, m_song.eve}};
    // Text within the fixture's document cap.
    const auto planted = [](const QByteArray& folder) { return plantedFolder(folder, 16 * 1024); };

    const struct
    {
        const char* name;
        bool firstVersion;
        QByteArray upload;
        QString member;
        bool taken;
    } rows[] = {
        {"a member plants another member's folder", false, withFolder(withEve, eve, planted), eve, false},
        {"the member writes it as the client does", false, withEve, eve, true},
        {"a member plants the owner's folder in a first version", true, withFolder(firstVersion, ann, planted),
         ann, false},
        {"the member writes it as the client does", true, firstVersion, ann, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.firstVersion) {
            ASSERT_TRUE(m_client->call(kDeleteFile, {m_song.document}, m_song.annSession)
                            .isSuccess(CloudTestClient::tag(kDeleteFile)));
        }
        const QByteArray answer = sync(*m_client, m_song.bobSession, row.upload);
        ASSERT_FALSE(answer.startsWith("error")) << answer.toStdString();
        const QByteArray document = stored();
        EXPECT_EQ(answer, document);
        EXPECT_FALSE(document.contains("planted") || document.contains("written by the other"));
        ProjectPtr project = load(document);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->findMemberFolder(row.member, quint64(ids.value(row.member))) != nullptr, row.taken);
        EXPECT_NE(project->findMemberFolder(bob, quint64(m_song.bob)), nullptr);
        EXPECT_EQ(folderText(document, row.member), row.taken ? folderText(row.upload, row.member) : QByteArray());
    }
}

// Over the wire: a carriage return in a member's text reads back as one, and
// her part stays byte for byte while others write; a path with a trailing
// "/" is never the document.
TEST_F(CloudSyncMergeTest, TextAndTheDocumentsPathStayExact)
{
    share();
    restart(songDocument({QStringLiteral("A1")}, {}));
    const QString bob = QStringLiteral("bob");
    // Text of an element a class keeps in its own node.
    const QByteArray bobsCopy = withFolder(songDocument({QStringLiteral("A1")}, {QStringLiteral("B1")}), bob,
                                           [](const QByteArray& folder) {
                                               return QByteArray(folder).insert(folder.lastIndexOf("</ZuNode>"),
                                                                                "<memo>one&#13;\ntwo&#13;</memo>\n ");
                                           });
    const auto memoOf = [](const QByteArray& document) {
        QXmlStreamReader xml(document);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("memo"))
                return xml.readElementText();
        }
        return QString();
    };
    ASSERT_FALSE(sync(*m_client, m_song.bobSession, bobsCopy).startsWith("error"));
    const QByteArray bobsPart = folderText(stored(), bob);
    EXPECT_EQ(memoOf(stored()), QStringLiteral("one\r\ntwo\r"));
    for (const QStringList& annsTracks : {QStringList{QStringLiteral("A1"), QStringLiteral("A2")},
                                          QStringList{QStringLiteral("A3")}}) {
        ASSERT_FALSE(sync(*m_client, m_song.annSession, songDocument(annsTracks, {})).startsWith("error"));
        EXPECT_EQ(folderText(stored(), bob), bobsPart);
        EXPECT_EQ(memoOf(stored()), QStringLiteral("one\r\ntwo\r"));
    }

    const QString folderPath = m_song.document + QLatin1Char('/');
    const QByteArray before = stored();
    const QByteArray denied = "error: " + QByteArray(CloudErrors::kDenied);
    const QByteArray badValue = "error: " + QByteArray(CloudErrors::kBadValue);
    const auto errorOf = [](const CloudTestReply& reply, int code) {
        const QString tag = CloudTestClient::tag(code);
        return reply.isSuccess(tag) ? QByteArray() : "error: " + reply.errorText(tag).toUtf8();
    };
    const struct
    {
        const char* name;
        std::function<QByteArray()> act;
        QByteArray error;
    } rows[] = {
        {"a member's put", [&] { return put(m_song.bobSession, bobsCopy, folderPath); }, denied},
        {"a member's synchronisation", [&] { return sync(*m_client, m_song.bobSession, bobsCopy, folderPath); },
         badValue},
        {"a member's delete",
         [&] { return errorOf(m_client->call(kDeleteFile, {folderPath}, m_song.bobSession), kDeleteFile); }, denied},
        {"the owner's put", [&] { return put(m_song.annSession, bobsCopy, folderPath); }, badValue},
        {"the owner's synchronisation", [&] { return sync(*m_client, m_song.annSession, bobsCopy, folderPath); },
         badValue},
        {"the owner's upload address",
         [&] {
             return errorOf(m_client->call(kUploadAddress, {folderPath, QStringLiteral("4")}, m_song.annSession),
                            kUploadAddress);
         },
         badValue},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.act(), row.error);
        QString blob;
        qint64 size = 0;
        EXPECT_FALSE(m_service.service().store().file(folderPath, &blob, &size));
        EXPECT_EQ(stored(), before);
        const CloudTestReply folders = m_client->call(kListFolders, {m_song.songFolder}, m_song.annSession);
        ASSERT_TRUE(folders.isSuccess(CloudTestClient::tag(kListFolders)));
        EXPECT_TRUE(folders.tagElement(CloudTestClient::tag(kListFolders)).elementsByTagName(QStringLiteral("file")).isEmpty());
    }
}
