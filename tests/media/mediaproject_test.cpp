// Media project document: factory, attributes, the "Root" repair, file round
// trips through the cryptor, both element tag forms, the transport's
// attributes, media files read from the text, insert racks, undo points,
// tracks, members and extensions.
#include "support/testboxes.h"
#include "support/testnodes.h"
#include "support/transportsettings.h"

#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zumediafile.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentwriter.h"
#include "framework/zunodesnapshot.h"
#include "framework/zuutilities.h"
#include "media/zucryptor.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediarootwatch.h"
#include "media/zumediatrack.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

using ProjectPtr = NodePtr<ZuMediaProject>;

// Document text of a project with the node ids and "lastNode" masked.
QString maskedText(ZuMediaProject* project)
{
    // The stored counter moves on as nodes are made, so two equal trees written at different times
    // differ in this one number. With it replaced by "#" their texts can be compared as strings.
    QString text = QString::fromUtf8(nodeDocumentText(project, QString()));
    text.replace(QRegularExpression(QStringLiteral("lastNode=\"\\d+\"")), QStringLiteral("lastNode=\"#\""));
    return text;
}

QByteArray plainText(ZuMediaProject* project)
{
    return nodeDocumentText(project, QString());
}

// Goes to createSubTrack on the given parent instead of the project's createTrack, so a test
// decides for itself where the track sits and whom it belongs to. The parent must not be null.
ZuMediaTrack* addOwnedTrack(ZuMediaTrack* parent, int type, const QString& owner, const QString& name)
{
    ZuMediaTrack* track = parent->createSubTrack(type, nullptr, 0);
    track->setOwner(owner);
    track->setName(name);
    return track;
}

// Keeps the order of the tracks, so comparing with a literal list checks the order as well as the
// content.
QStringList names(const QList<ZuMediaTrack*>& tracks)
{
    QStringList list;
    for (ZuMediaTrack* track : tracks)
        list << track->nodeName();
    return list;
}

// The test framework makes a new object of this class for each test, so the cryptor and the
// temporary folder are fresh each time. The class-name tag switch is not part of the object and
// outlives it, which is why it is read in SetUp and put back in TearDown.
class MediaProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuMediaProject::registerNodeClasses();
        // Tests switch the tag form freely and may leave early through an ASSERT. Keeping the
        // value here lets TearDown restore it on either way out, so one test's tag form does not
        // decide how the next one writes.
        m_tags = classNameTags();
    }
    void TearDown() override { setClassNameTags(m_tags); }

    // Both saving and loading in a test go through this one key. Tests that want a failing load
    // make a second cryptor with another key.
    ZuCryptor m_cryptor{true, true, QByteArrayLiteral("test-document-key")};
    // The folder and what was written in it are deleted when the fixture object goes, so tests
    // need no cleanup for files they put here.
    QTemporaryDir m_dir;
    bool m_tags = false;
};

} // namespace

// --- Document -----------------------------------------------------------------

TEST_F(MediaProjectTest, NewProjectHasRootAndDefaults)
{
    ProjectPtr project(new ZuMediaProject);
    // The constructor alone makes the root track; nothing was loaded or added yet. The count stops
    // the test here if that changes, since the lines below use the root.
    ASSERT_EQ(project->childCount(), 1);
    ZuMediaTrack* root = project->rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->nodeName(), "Root");
    EXPECT_EQ(root->mediaTrackType(), ZuMediaTrack::kFolder);
    EXPECT_NE(root->mediaIds().mediaID, 0u);
    EXPECT_EQ(project->name(), "ZuMediaProject");
    EXPECT_EQ(project->xZoom(), 12);
    EXPECT_EQ(project->yZoom(), 40);
    EXPECT_EQ(project->xOffset(), 0);
    EXPECT_EQ(project->yOffset(), 0);
    EXPECT_TRUE(project->copiesImportedMedia());
    // Building the root and setting the defaults must not count as an edit, or each new project
    // would look unsaved from the start.
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(project->document().doctype().name(), "Media Project");
    // The display name falls back to the node name.
    project->setName("Song");
    EXPECT_EQ(project->displayName(), "Song");
}

// Walks the factory's own list of names, so a class that is listed but cannot be created fails
// here. The second half shows that near misses are refused: wrong case, a trailing space, the base
// class name and an empty name give null instead of some default node.
TEST_F(MediaProjectTest, FactoryKnowsItsClassesCaseSensitively)
{
    for (const QString& name : ZuMediaProject::nodeClassNames()) {
        ZuNode* node = ZuMediaProject::createNode(name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        EXPECT_EQ(node->name(), name);
        // A node can come with children, as a project does with its Root, so they are taken out
        // before the node's own reference is given up.
        node->removeChildren();
        node->release();
    }
    // The list is counted as well, so adding or dropping a class needs a change here and a look at
    // the undo test that expects each kind of node in its tree.
    EXPECT_EQ(ZuMediaProject::nodeClassNames().size(), 12);
    for (const char* name : {"zuMediaTrack", "ZuMediatrack", "ZUMEDIATRACK", "ZuMediaTrack ", "ZuNode", ""})
        EXPECT_EQ(ZuMediaProject::createNode(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MediaProjectTest, AttributesReadDefaultsWhenMissing)
{
    // The project element carries a class and a name and nothing else, so the values read below
    // can come only from the defaults for missing attributes.
    const QByteArray text = "<ZuDocument><ZuNode><properties className=\"ZuMediaProject\" name=\"P\"/>"
                            "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" type=\"16\"/></ZuNode>"
                            "</ZuNode></ZuDocument>";
    setClassNameTags(false);
    const QDate dayBefore = QDateTime::currentDateTimeUtc().date();
    ProjectPtr project(ZuMediaProject::loadFromData(text, nullptr));
    const QDate dayAfter = QDateTime::currentDateTimeUtc().date();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->xZoom(), 12);
    EXPECT_EQ(project->yZoom(), 40);
    EXPECT_EQ(project->xOffset(), 0);
    // A missing id reads as the empty ZuMediaId and is not made up on load, unlike the root of a
    // new project, which gets a media id at once.
    EXPECT_EQ(project->mediaIds(), ZuMediaId());
    EXPECT_EQ(project->lastNode(), 0);
    EXPECT_EQ(project->displayName(), "P");
    // A missing date reads as today in UTC (either day when the load spans midnight).
    const QDate read = project->modificationDate().date();
    EXPECT_TRUE(read == dayBefore || read == dayAfter) << read.toString(Qt::ISODate).toStdString();
}

// Checks the written text and then the way back. The name is stored as lower-case hex digits, so
// characters outside ASCII and markup characters never reach the attribute; "ü", for example, is
// the two bytes c3 bc in UTF-8 and takes four digits.
TEST_F(MediaProjectTest, DisplayNameIsHexOfUtf8)
{
    ProjectPtr project(new ZuMediaProject);
    const QString name = QStringLiteral("Lied für Zoë – 日本");
    project->setDisplayName(name);
    project->setXOffset(1234.5678);
    // The time of day is set on purpose: the attribute holds the date alone, as 20260304, so 05:06
    // is lost and only the date can be compared after reading.
    project->setModificationDate(QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    const QByteArray text = plainText(project.get());
    const QRegularExpression hex(QStringLiteral("displayName=\"([^\"]*)\""));
    const auto match = hex.match(QString::fromUtf8(text));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(match.captured(1)).hasMatch());
    // Numbers are written with six significant digits: 1234.5678 becomes 1234.57. A value with
    // more digits does not come back exactly.
    EXPECT_TRUE(text.contains("xOffset=\"1234.57\""));
    EXPECT_TRUE(text.contains("modificationDate=\"20260304\""));
    ProjectPtr read(ZuMediaProject::loadFromData(text, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->displayName(), name);
    EXPECT_EQ(read->modificationDate().date(), QDate(2026, 3, 4));
}

// The repair looks at the first track only. When that is not named Root, or there is no track, a
// new Root is added at the end, so the third case ends with two tracks of that name. rootNode() is
// then the last child, which in the case that needs no repair is also the first.
TEST_F(MediaProjectTest, RootRepairAfterLoad)
{
    struct Case
    {
        const char* name;
        QByteArray children;
        QStringList expected; // child track names in order
    } cases[] = {
        {"root kept", "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" type=\"16\"/></ZuNode>",
         {"Root"}},
        {"no track", "", {"Root"}},
        {"first track not Root",
         "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Other\" type=\"2\"/></ZuNode>"
         "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" type=\"16\"/></ZuNode>",
         {"Other", "Root", "Root"}},
    };
    setClassNameTags(false);
    for (const Case& c : cases) {
        const QByteArray text = "<ZuDocument><ZuNode><properties className=\"ZuMediaProject\"/>" + c.children
                                + "</ZuNode></ZuDocument>";
        ProjectPtr project(ZuMediaProject::loadFromData(text, nullptr));
        ASSERT_NE(project, nullptr) << c.name;
        QStringList children;
        for (ZuNode* child : project->children())
            children << child->nodeName();
        EXPECT_EQ(children, c.expected) << c.name;
        // Comparing the pointer matters in the third case, where the name alone could not tell the
        // added Root from the one the text already held.
        EXPECT_EQ(project->rootNode(), project->children().last()) << c.name;
        EXPECT_EQ(project->rootNode()->nodeName(), "Root") << c.name;
    }
}

// The folder is made of the project folder, a name for the media type and the user in lower case.
// A user passed in wins over the owner; without one the owner is used, and with neither the path
// ends at the type.
TEST_F(MediaProjectTest, MediaFilePathByTypeAndUser)
{
    ProjectPtr project(new ZuMediaProject);
    project->setProjectFolder("/p");
    EXPECT_EQ(project->mediaFilePath(ZuMediaFile::kAudio, "Alice"), "/p/audio/alice");
    EXPECT_EQ(project->mediaFilePath(ZuMediaFile::kMidi, ""), "/p/midi");
    EXPECT_EQ(project->mediaFilePath(ZuMediaFile::kInstrument, ""), "/p/instruments");
    project->setOwner(QStringLiteral("Bob"));
    // Type 7 falls to the general "media" folder. The empty user is now filled in by the owner:
    // Bob gives /p/media/bob, where the same empty user gave no last part before setOwner.
    EXPECT_EQ(project->mediaFilePath(7, ""), "/p/media/bob");
    EXPECT_EQ(project->mediaFilePath(ZuMediaFile::kVideo, "Carol"), "/p/video/carol");
}

// The project id is repeated in the ids of the root, the tracks and the clips, so a change has to
// walk down the whole tree. A clip below a track below the root shows that the walk does not stop
// at the first level.
TEST_F(MediaProjectTest, SetProjectIdReachesEveryTrackAndClip)
{
    ProjectPtr project(new ZuMediaProject);
    ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kVideo);
    project->setProjectId(42);
    EXPECT_EQ(project->projectId(), 42);
    EXPECT_EQ(project->rootNode()->mediaIds().projectID, 42u);
    EXPECT_EQ(track->mediaIds().projectID, 42u);
    EXPECT_EQ(clip->mediaIds().projectID, 42u);
    // Zero does not clear the id: the project takes a new one that is not zero and passes it down
    // in the same way.
    project->setProjectId(0);
    EXPECT_NE(project->projectId(), 0);
    EXPECT_EQ(clip->mediaIds().projectID, static_cast<quint64>(project->projectId()));
    // The lookup uses the ids as they are after the change, so it fails if a track was left with
    // its old project id. An id that no track has gives null.
    EXPECT_EQ(project->findTrackByMediaId(track->mediaIds()), track);
    EXPECT_EQ(project->findTrackByMediaId(ZuMediaId{1, 2, 3}), nullptr);
}

// --- Files ----------------------------------------------------------------------

TEST_F(MediaProjectTest, EncipheredSaveLoadSaveIsIdentical)
{
    // The folder "song" does not exist yet, so this save also shows that saveAs makes the missing
    // folder.
    const QString path = m_dir.filePath("song/song.mediaprj");
    ProjectPtr project(new ZuMediaProject);
    project->setName("song");
    project->setDisplayName(QStringLiteral("Straße"));
    project->setXZoom(3.5);
    project->setModificationDate(QDateTime(QDate(2025, 1, 2), QTime()));
    ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kVideo);
    clip->setTimes(1.25, 2.5, 0.0);
    // Set by hand so that the save surely has a flag to clear, whatever the calls above did to it.
    project->setModified(true);
    ASSERT_TRUE(project->saveAs(path, "ZuDocument", &m_cryptor));
    EXPECT_FALSE(project->isModified());
    // The "Add Track" point from createTrack is gone: a save starts the undo table anew with a
    // single point that holds the saved state. UndoAfterSaveRestoresSavedTree relies on that
    // point.
    EXPECT_EQ(project->undoPointNames(), QStringList({"Clean"}));
    EXPECT_EQ(project->projectFolder(), QFileInfo(path).absolutePath());

    // The file is no plain text.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("ZuMediaProject"));

    ProjectPtr read(ZuMediaProject::loadFromFile(path, &m_cryptor));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->filePath(), path);
    EXPECT_EQ(read->projectFolder(), QFileInfo(path).absolutePath());
    // A project that was only read has no undo points, not even "Clean", unlike one that was just
    // saved.
    EXPECT_TRUE(read->undoPointNames().isEmpty());
    // Reading makes new nodes and so moves the node counter, hence the masked texts. isEqualTo
    // below compares the trees themselves.
    EXPECT_EQ(maskedText(read.get()), maskedText(project.get()));
    EXPECT_TRUE(read->isEqualTo(project.get()));

    // A second save and load catches values that change a little each time they are written.
    // Comparing with the first project, not with the copy, keeps two small changes from cancelling
    // out unseen.
    const QString again = m_dir.filePath("again.mediaprj");
    ASSERT_TRUE(read->saveAs(again, "ZuDocument", &m_cryptor));
    ProjectPtr reread(ZuMediaProject::loadFromFile(again, &m_cryptor));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(maskedText(reread.get()), maskedText(project.get()));
}

// The rows fail at different stages: no bytes at all, bytes that do not decipher, text that is not
// XML, and good XML whose top node is a track and not a project. In each case the caller gets
// null, never a half-filled project.
TEST_F(MediaProjectTest, BadBytesGiveNoProject)
{
    const QString path = m_dir.filePath("x.mediaprj");
    ProjectPtr project(new ZuMediaProject);
    ASSERT_TRUE(project->saveAs(path, "ZuDocument", &m_cryptor));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // Differs from the fixture's cryptor in the key alone, so a failure of its row comes from the
    // key and not from other settings.
    ZuCryptor otherKey(true, true, QByteArrayLiteral("another-key"));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        ZuCryptor* cryptor;
    } cases[] = {
        {"empty", QByteArray(), &m_cryptor},
        {"wrong key", good, &otherKey},
        {"truncated", good.left(good.size() / 2), &m_cryptor},
        {"plain garbage", QByteArray("not xml at all"), nullptr},
        {"other top node",
         "<ZuDocument><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\"/></ZuNode></ZuDocument>",
         nullptr},
        {"enciphered without cryptor", good, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuMediaProject::loadFromData(c.bytes, c.cryptor), nullptr) << c.name;
    // A missing file gives null as well, so callers of loadFromFile need just one check for both a
    // bad and an absent file.
    EXPECT_EQ(ZuMediaProject::loadFromFile(m_dir.filePath("missing.mediaprj"), &m_cryptor), nullptr);
}

// A project that was neither loaded nor saved has no file path, so save() has nowhere to write and
// returns false. The modified flag must survive that, or the edits would pass for stored.
TEST_F(MediaProjectTest, SaveWithoutPathKeepsModified)
{
    ProjectPtr project(new ZuMediaProject);
    project->setModified(true);
    EXPECT_FALSE(project->save("ZuDocument", &m_cryptor));
    EXPECT_TRUE(project->isModified());
}

// Ids come from one counter shared by all nodes of the process, and a document stores the value it
// had when written. Loading may raise the counter but not lower it: with a lower value, new nodes
// could get ids that living nodes already have.
TEST_F(MediaProjectTest, LoadingNeverMovesTheNodeIdCounterBack)
{
    ProjectPtr project(new ZuMediaProject);
    const QByteArray text = plainText(project.get());
    // Nodes made since the save move the counter on.
    for (int i = 0; i < 5; ++i)
        ZuMediaProject::createNode("ZuMediaProjectExtension")->release();
    const int before = ZuNodeBase::nextNodeId();
    ProjectPtr read(ZuMediaProject::loadFromData(text, nullptr));
    ASSERT_NE(read, nullptr);
    // Shows that the document really holds an older value; without this the next check would pass
    // even if loading simply took over the stored number.
    EXPECT_LT(read->lastNode(), before);
    EXPECT_GE(ZuNodeBase::nextNodeId(), before);

    // A larger stored counter is taken.
    QByteArray ahead = text;
    // lastNode() gives the number as the text has it, so it serves to find the attribute. With a
    // counter of 500 before the load, the changed text would say 1500, and the counter has to
    // follow.
    ahead.replace(QByteArray("lastNode=\"") + QByteArray::number(read->lastNode()),
                  QByteArray("lastNode=\"") + QByteArray::number(before + 1000));
    ProjectPtr readAhead(ZuMediaProject::loadFromData(ahead, nullptr));
    ASSERT_NE(readAhead, nullptr);
    EXPECT_EQ(ZuNodeBase::nextNodeId(), before + 1000);
}

// --- Transport ----------------------------------------------------------------

namespace {

// The two sets differ in each field but the third, which is 4 in both, so settings that went to
// the wrong project show up in nearly any field.
const TransportSettings kSettingsA{100, 4, 4, 12, 1, 0, 0};
const TransportSettings kSettingsB{90, 3, 4, 20, 0, 1, 1};

} // namespace

// The transport is shared, and its settings belong to the project that holds it. The test opens A,
// reads B in four ways without realizing it, then realizes B, lets it go, and last realizes a new
// project. After each stage it compares the live settings with what each project would write for
// itself.
TEST_F(MediaProjectTest, ReadingADocumentLeavesTheTransportToTheProjectThatHoldsIt)
{
    ZuTransport* transport = new ZuTransport;
    // Declared ahead of the handler and the projects, so it runs after they are destroyed, also
    // when an ASSERT leaves the test early. They can then still reach the transport while they go.
    const auto releaseTransport = qScopeGuard([transport] { transport->release(); });
    ZuMediaProjectHandler handler(nullptr, nullptr);

    // Two documents of other settings.
    QByteArray textA;
    QByteArray textB;
    {
        ProjectPtr writer(new ZuMediaProject);
        // Only a realized project works with the transport, so this is needed for the live
        // settings to get into the text.
        writer->realize(false);
        setLiveSettings(transport, kSettingsA);
        // The order matters: the text of A is taken before the settings of B are made live. One
        // project thus gives both documents.
        textA = plainText(writer.get());
        setLiveSettings(transport, kSettingsB);
        // The clip ends at 50 seconds and is in B only. It gives B another length than A, so the
        // check of projectEndTime further down can notice a copy that changes the end time.
        writer->createTrack(ZuMediaTrack::kAudio, nullptr, 0)->createClip(ZuMediaFile::kAudio)->setTimes(0.0, 50.0, 0.0);
        textB = plainText(writer.get());
    }
    const QString pathB = m_dir.filePath("b.mediaprj");
    {
        ProjectPtr b(ZuMediaProject::loadFromData(textB, nullptr));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->saveAs(pathB, "ZuDocument", &m_cryptor));
    }
    QFile fileB(pathB);
    ASSERT_TRUE(fileB.open(QIODevice::ReadOnly));
    // Kept as raw enciphered bytes, so the same document can be read from memory as well as from
    // the file.
    const QByteArray storedB = fileB.readAll();

    // A is opened and holds the transport with its settings.
    ZuMediaProject* a = ZuMediaProject::loadFromData(textA, nullptr);
    ASSERT_NE(a, nullptr);
    // Loading alone changes nothing: the live settings are still those of B that the writer left.
    // They turn into A's when A is realized.
    EXPECT_EQ(liveSettings(transport), kSettingsB);
    ASSERT_TRUE(handler.setProject(a));
    a->realize(false);
    ASSERT_TRUE(a->holdsTransport());
    EXPECT_EQ(liveSettings(transport), kSettingsA);

    // Every way of reading B to look at it: A's settings stay live and
    // stored, and the copy writes B's own.
    struct Look
    {
        const char* name;
        std::function<ZuMediaProject*()> read;
    } looks[] = {
        {"plain text", [&] { return ZuMediaProject::loadFromData(textB, nullptr); }},
        {"enciphered file bytes", [&] { return ZuMediaProject::loadFromData(storedB, &m_cryptor); }},
        {"file", [&] { return ZuMediaProject::loadFromFile(pathB, &m_cryptor); }},
        {"media files of the text", [&] {
             // This way makes no project, so it returns null and the checks on the copy are
             // skipped. What remains is that the transport and A are untouched.
             QStringList files;
             EXPECT_TRUE(ZuMediaProject::readMediaFiles(storedB, &m_cryptor, &files));
             return nullptr;
         }},
    };
    const double endTime = transport->projectEndTime();
    for (const Look& look : looks) {
        ProjectPtr copy(look.read());
        EXPECT_EQ(liveSettings(transport), kSettingsA) << look.name;
        EXPECT_EQ(transport->projectEndTime(), endTime) << look.name;
        EXPECT_TRUE(a->holdsTransport()) << look.name;
        // The copy does not hold the transport, yet its own settings must not be lost: written
        // now, it has to give B's values and not the live ones of A.
        if (copy) {
            EXPECT_FALSE(copy->holdsTransport()) << look.name;
            EXPECT_EQ(projectSettings(transport, copy.get()), kSettingsB) << look.name;
        }
        EXPECT_EQ(projectSettings(transport, a), kSettingsA) << look.name;
    }
    // The stored state is still A's: applied again, nothing changes.
    setLiveSettings(transport, kSettingsB);
    transport->applyStoredState();
    const TransportSettings stored = liveSettings(transport);
    EXPECT_EQ(stored.tempo, kSettingsA.tempo);
    EXPECT_EQ(stored.numerator, kSettingsA.numerator);
    EXPECT_EQ(stored.marker2, kSettingsA.marker2);
    // The comparison above covers three fields. Setting the whole of A again gives the following
    // checks, which compare all fields, a known start.
    setLiveSettings(transport, kSettingsA);

    // Realised, B takes the transport with its settings; A keeps its own,
    // and gets the transport back when B goes without being opened.
    ProjectPtr b(ZuMediaProject::loadFromFile(pathB, &m_cryptor));
    ASSERT_NE(b, nullptr);
    // Here B takes the transport from A, so A's settings have to be kept with A at this moment;
    // the live ones are B's from now on.
    b->realize(false);
    EXPECT_TRUE(b->holdsTransport());
    EXPECT_FALSE(a->holdsTransport());
    EXPECT_EQ(liveSettings(transport), kSettingsB);
    EXPECT_EQ(projectSettings(transport, a), kSettingsA);
    // Destroying the holder hands the transport back to the project that had it before, with that
    // project's settings. No call on A is needed for this.
    b.reset();
    EXPECT_TRUE(a->holdsTransport());
    EXPECT_EQ(liveSettings(transport), kSettingsA);

    // A new project takes the settings the open one left, and writes them.
    ProjectPtr fresh(new ZuMediaProject);
    fresh->realize(false);
    EXPECT_TRUE(fresh->holdsTransport());
    EXPECT_EQ(liveSettings(transport), kSettingsA);
    EXPECT_EQ(projectSettings(transport, fresh.get()), kSettingsA);
    // The new project goes first, then the handler closes A, so the transport is given back in the
    // reverse order in which it was taken.
    fresh.reset();
    handler.closeProject();
}

// readMediaFiles gets the clips' file names out of the document text, and loadFromData followed by
// mediaFiles() is the yardstick: both must accept and refuse the same bytes and give the same
// list. A change to the rules of one of them has to be made in the other too.
TEST_F(MediaProjectTest, MediaFilesReadFromTheTextAloneAreThoseTheClipsName)
{
    // Clips in both tag forms, nested, empty names and markup.
    ProjectPtr project(new ZuMediaProject);
    project->setName("song");
    ASSERT_TRUE(project->addMemberFolder("ann", 7));
    ZuMediaTrack* track = project->findMemberFolder("ann", 7)->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ZuMediaClip* outer = track->createClip(ZuMediaFile::kAudio);
    outer->setMediaFile("audio/ann/take.wav");
    track->createClip(ZuMediaFile::kAudio)->setMediaFile("audio/ann/a & <b>.wav");
    // This clip never gets a media file and must not appear in the list: four clips, three names.
    track->createClip(ZuMediaFile::kAudio);
    project->createTrack(ZuMediaTrack::kAudio, nullptr, 0)->createClip(ZuMediaFile::kAudio)->setMediaFile(
        "audio/take.wav");
    const QStringList named = project->mediaFiles();
    ASSERT_EQ(named.size(), 3);

    // The same project is written in both tag forms, so the first two rows must give the same
    // names. The switch is turned off again before the loop, which reads the class-name form while
    // the other mode is set.
    setClassNameTags(false);
    const QByteArray nodeTags = plainText(project.get());
    setClassNameTags(true);
    const QByteArray classTags = plainText(project.get());
    setClassNameTags(false);
    const QByteArray enciphered = m_cryptor.encode(nodeTags);
    ZuCryptor otherKey(true, true, QByteArrayLiteral("another-key"));
    // A name the clip cleans when it reads it.
    const QByteArray uncleanName
        = "<xml><ZuNode><properties className=\"ZuMediaProject\"/><ZuNode><properties className=\"ZuMediaTrack\" "
          "name=\"Root\" mediaTrackType=\"16\"/><ZuNode><properties className=\"ZuMediaTrack\" name=\"t\" "
          "mediaTrackType=\"2\"/><ZuNode><properties className=\"ZuMediaClip\" mediaFile=\"audio/a..b  c.wav\" "
          "mediaType=\"1\"/></ZuNode></ZuNode></ZuNode></ZuNode></xml>";
    // Well-formed, and with a clip that names a file, but the top node is a track. The reader must
    // not collect names from a document that holds no project.
    const QByteArray trackOnTop
        = "<xml><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\"/><ZuNode><properties "
          "className=\"ZuMediaClip\" mediaFile=\"audio/x.wav\"/></ZuNode></ZuNode></xml>";
    // The last row puts a document type with an entity in front of a text that reads well without
    // it, so that declaration alone is the reason for the refusal.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        ZuCryptor* cryptor;
        bool reads;
    } cases[] = {
        {"node tags", nodeTags, nullptr, true},
        {"class-name tags", classTags, nullptr, true},
        {"a name the clip cleans", uncleanName, nullptr, true},
        {"enciphered", enciphered, &m_cryptor, true},
        {"wrong key", enciphered, &otherKey, false},
        {"enciphered read as plain", enciphered, nullptr, false},
        {"truncated", nodeTags.left(nodeTags.size() / 2), nullptr, false},
        {"empty", QByteArray(), nullptr, false},
        {"no project", trackOnTop, nullptr, false},
        {"entity declarations", "<!DOCTYPE x [<!ENTITY e \"audio/y.wav\">]>" + nodeTags, nullptr, false},
    };
    for (const Case& c : cases) {
        // The old entry shows that the list is replaced, not added to, and that it is emptied when
        // reading fails. A caller never sees names from an earlier call.
        QStringList files{"stale"};
        EXPECT_EQ(ZuMediaProject::readMediaFiles(c.bytes, c.cryptor, &files), c.reads) << c.name;
        ProjectPtr read(ZuMediaProject::loadFromData(c.bytes, c.cryptor));
        EXPECT_EQ(read != nullptr, c.reads) << c.name;
        if (read) {
            EXPECT_EQ(files, read->mediaFiles()) << c.name;
        } else {
            EXPECT_TRUE(files.isEmpty()) << c.name;
        }
    }
    QStringList files;
    ASSERT_TRUE(ZuMediaProject::readMediaFiles(nodeTags, nullptr, &files));
    // The loop compares two readers with each other; this compares with the names the clips gave,
    // so an error that both readers share would still show.
    EXPECT_EQ(files, named);
    ASSERT_TRUE(ZuMediaProject::readMediaFiles(uncleanName, nullptr, &files));
    ASSERT_EQ(files.size(), 1);
    // Proves that the clip does change this name. If it did not, the row in the table would pass
    // without testing the cleaning.
    EXPECT_NE(files.first(), QStringLiteral("audio/a..b  c.wav"));
}

// The tag form matters for writing only. Each text is read with the switch on and off, which makes
// four combinations; a document stays readable whatever the switch says when it is opened.
TEST_F(MediaProjectTest, EitherTagFormReadsInEitherMode)
{
    for (const bool writtenWithClassNames : {true, false}) {
        setClassNameTags(writtenWithClassNames);
        ProjectPtr project(new ZuMediaProject);
        project->createTrack(ZuMediaTrack::kMidi, nullptr, 0)->setName("Keys");
        const QByteArray text = plainText(project.get());
        EXPECT_EQ(text.contains("<ZuMediaProject>"), writtenWithClassNames);
        for (const bool readWithClassNames : {true, false}) {
            setClassNameTags(readWithClassNames);
            ProjectPtr read(ZuMediaProject::loadFromData(text, nullptr));
            ASSERT_NE(read, nullptr) << writtenWithClassNames << readWithClassNames;
            EXPECT_EQ(names(read->tracks(ZuMediaTrack::kAllTypes)), QStringList({"Keys"}));
            // Reading the other form must leave the switch alone, otherwise opening an old
            // document would change how later ones are written.
            EXPECT_EQ(classNameTags(), readWithClassNames);
        }
    }
}

TEST_F(MediaProjectTest, InsertRackSurvivesARoundTrip)
{
    for (const bool tags : {false, true}) {
        SCOPED_TRACE(tags);
        setClassNameTags(tags);
        ProjectPtr project(new ZuMediaProject);
        ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ASSERT_NE(track->audioTrackChannel(), nullptr);
        ZuAudioInserts* rack = track->audioTrackChannel()->insertRack();
        ASSERT_NE(rack, nullptr);
        // Named slots: no catalogue is needed to keep them.
        rack->obtainPlugin(2)->setPluginName(QStringLiteral("MOX2: Old Reverb"));
        rack->obtainPlugin(5)->setPluginName(QStringLiteral("MOX3: Gain"));
        // Value ids are a base plus the slot number: this is the enable value of slot 5, the next
        // line the edit value of slot 2. Different slots are used so that a mix-up of the bases or
        // of the slots is noticed.
        rack->valueById(ZuAudioInserts::kEnableValueId + 5)->setValue(0.0);
        rack->valueById(ZuAudioInserts::kEditValueId + 2)->setValue(0.0);

        ProjectPtr read(ZuMediaProject::loadFromData(plainText(project.get()), nullptr));
        ASSERT_NE(read, nullptr);
        ZuMediaTrack* readTrack = read->tracks(ZuMediaTrack::kAllTypes).value(0);
        ASSERT_NE(readTrack, nullptr);
        ASSERT_NE(readTrack->audioTrackChannel(), nullptr);
        ZuAudioInserts* readRack = readTrack->audioTrackChannel()->insertRack();
        ASSERT_NE(readRack, nullptr);
        // Only the two slots obtained above come back as nodes; the unused slots between them are
        // not filled in.
        EXPECT_EQ(readRack->childCountByName(QStringLiteral("ZuAudioInsertPlugin")), 2);
        // The slots keep their numbers 2 and 5 instead of closing up to 0 and 1. The enable and
        // edit values are found by these numbers, so a shift would tie them to the wrong plug-in.
        ASSERT_NE(readRack->findPlugin(2), nullptr);
        ASSERT_NE(readRack->findPlugin(5), nullptr);
        EXPECT_EQ(readRack->findPlugin(2)->pluginName(), QStringLiteral("MOX2: Old Reverb"));
        EXPECT_EQ(readRack->findPlugin(5)->pluginName(), QStringLiteral("MOX3: Gain"));
        EXPECT_EQ(readRack->valueById(ZuAudioInserts::kEnableValueId + 5)->value(), 0.0);
        EXPECT_EQ(readRack->valueById(ZuAudioInserts::kEditValueId + 2)->value(), 0.0);
        // A second round trip must give the same text, which also covers the parts of the rack
        // that are not checked one by one above.
        ProjectPtr again(ZuMediaProject::loadFromData(plainText(read.get()), nullptr));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(maskedText(again.get()), maskedText(read.get()));
    }
}

// --- Undo points ------------------------------------------------------------------

TEST_F(MediaProjectTest, UndoTableTruncatesAfterUndo)
{
    ProjectPtr project(new ZuMediaProject);
    // The state before the first edit has to be stored by hand; edits store the state after them.
    // Without this point undo could not get back to a project with no tracks.
    project->addUndoPoint("Clean");
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    ZuMediaTrack* second = project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    project->removeTrack(second);
    EXPECT_EQ(project->undoPointNames(), QStringList({"Clean", "Add Track", "Add Track", "Remove Track"}));
    EXPECT_EQ(project->undoIndex(), 3);

    struct Step
    {
        const char* name;
        std::function<void(ZuMediaProject*)> action;
        int index;
        int tracks;
    } steps[] = {
        {"undo", [](ZuMediaProject* p) { p->undo(); }, 2, 2},
        {"undo", [](ZuMediaProject* p) { p->undo(); }, 1, 1},
        {"redo", [](ZuMediaProject* p) { p->redo(); }, 2, 2},
        {"goto current", [](ZuMediaProject* p) { p->gotoUndoPoint(2); }, 2, 2},
        {"goto -1", [](ZuMediaProject* p) { p->gotoUndoPoint(-1); }, 2, 2},
        {"goto end", [](ZuMediaProject* p) { p->gotoUndoPoint(4); }, 2, 2},
        {"goto 0", [](ZuMediaProject* p) { p->gotoUndoPoint(0); }, 0, 0},
        {"undo at 0", [](ZuMediaProject* p) { p->undo(); }, 0, 0},
    };
    for (const Step& s : steps) {
        // A new spy for each step, so the count is that of this step alone.
        QSignalSpy changed(project.get(), &ZuMediaProject::projectChanged);
        const int before = project->undoIndex();
        s.action(project.get());
        EXPECT_EQ(project->undoIndex(), s.index) << s.name;
        EXPECT_EQ(project->tracks(ZuMediaTrack::kAllTypes).size(), s.tracks) << s.name;
        // One signal when the index moved and none when it did not. The steps that go to the
        // current point, to -1, to 4 (one past the end) and back from 0 must all stay silent and
        // leave the tree as it is.
        EXPECT_EQ(changed.count(), before != s.index ? 1 : 0) << s.name;
    }
    // A new point after the undo drops the points beyond the index.
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    // The index was 0, so the three points behind "Clean" are dropped before the new one is added,
    // which gives index 1.
    EXPECT_EQ(project->undoPointNames(), QStringList({"Clean", "Add Track"}));
    EXPECT_EQ(project->undoIndex(), 1);
}

// While undo is suspended, addUndoPoint stores no state but still moves the index, sends its
// signal and marks the project modified: three calls give index 3 and an empty list. The index
// must therefore not be used to look up a point then.
TEST_F(MediaProjectTest, SuspendedUndoOnlyCounts)
{
    ProjectPtr project(new ZuMediaProject);
    project->setUndoSuspended(true);
    QSignalSpy added(project.get(), &ZuMediaProject::undoPointAdded);
    for (int i = 0; i < 3; ++i)
        project->addUndoPoint("Edit");
    EXPECT_TRUE(project->undoPointNames().isEmpty());
    EXPECT_EQ(project->undoIndex(), 3);
    EXPECT_EQ(added.count(), 3);
    EXPECT_TRUE(project->isModified());
    // Clears the count and the modified flag together, so the project looks untouched again.
    project->clearUndo();
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(project->undoIndex(), 0);
}

TEST_F(MediaProjectTest, UndoAfterSaveRestoresSavedTree)
{
    const QString path = m_dir.filePath("u.mediaprj");
    ProjectPtr project(new ZuMediaProject);
    // The name is set after createTrack has stored its point, so that point does not have it. The
    // save below stores a new point that does, and this is the one undo returns to.
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName("Saved");
    ASSERT_TRUE(project->saveAs(path, "ZuDocument", &m_cryptor));
    // A QPointer turns null when its object is deleted, so the old root can be asked about later
    // without touching freed memory. A plain pointer could not show whether it was released.
    const QPointer<ZuMediaTrack> oldRoot = project->rootNode();
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    EXPECT_TRUE(project->isModified());
    // Cleared by hand so that the check after undo shows what undo itself does to the flag: it
    // does not set it.
    project->setModified(false);
    project->undo();
    EXPECT_EQ(names(project->tracks(ZuMediaTrack::kAllTypes)), QStringList({"Saved"}));
    EXPECT_TRUE(oldRoot.isNull()); // released with its tree; a new one took its place
    EXPECT_EQ(project->childCount(), 1);
    EXPECT_FALSE(project->isModified());
    // The flag still works after the tree was replaced.
    project->setModified(true);
    EXPECT_TRUE(project->isModified());
}

// Whoever keeps the root (views, adapters) hears of every replacement and
// of nothing else.
TEST_F(MediaProjectTest, RootWatchTellsOfEachNewRootOnly)
{
    ProjectPtr project(new ZuMediaProject);
    project->addUndoPoint("Clean");
    ZuMediaRootWatch watch(project->rootNode());
    // A watch on a track below the root belongs to no project and stays silent, even though that
    // track is replaced by undo as well.
    ZuMediaRootWatch belowRoot(project->createTrack(ZuMediaTrack::kVideo, nullptr, 0));
    ASSERT_EQ(watch.project(), project.get());
    EXPECT_EQ(belowRoot.project(), nullptr);
    QList<ZuMediaTrack*> told;
    QObject::connect(&watch, &ZuMediaRootWatch::rootChanged, [&told](ZuMediaTrack* root) { told << root; });
    int toldBelow = 0;
    QObject::connect(&belowRoot, &ZuMediaRootWatch::rootChanged, [&toldBelow] { ++toldBelow; });

    // The edit changes the tree but keeps the root; undo and redo build a new one. The last redo
    // has no point to go to and so must tell nothing.
    struct Step
    {
        const char* name;
        std::function<void(ZuMediaProject*)> action;
        bool newRoot;
    } steps[] = {
        {"edit", [](ZuMediaProject* p) { p->createTrack(ZuMediaTrack::kVideo, nullptr, 0); }, false},
        {"undo", [](ZuMediaProject* p) { p->undo(); }, true},
        {"redo", [](ZuMediaProject* p) { p->redo(); }, true},
        {"redo at the end", [](ZuMediaProject* p) { p->redo(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The list collects over the whole test, so it is emptied to count the signals of this
        // step only.
        told.clear();
        s.action(project.get());
        ASSERT_EQ(told.count(), s.newRoot ? 1 : 0);
        EXPECT_EQ(watch.root(), project->rootNode());
        if (s.newRoot) {
            // The signal has to carry the new root, not the one that is going away.
            EXPECT_EQ(told.first(), project->rootNode());
        }
        // Asking again tells nothing new.
        EXPECT_FALSE(watch.check());
    }
    EXPECT_EQ(toldBelow, 0);
    // The watch outlives its project here. It must notice that and answer with null and false
    // instead of using the dead project.
    project.reset();
    EXPECT_EQ(watch.project(), nullptr);
    EXPECT_FALSE(watch.check());
}

TEST_F(MediaProjectTest, UndoAndCloseLeaveOnlyLiveChannelsInTheMixer)
{
    // Made before the project so that the channels of new tracks have a mixer to join, and
    // released after it, so the project's end can still take them out.
    auto* mixer = new ZuAudioMixer(nullptr);
    {
        ProjectPtr project(new ZuMediaProject);
        EXPECT_TRUE(project->realize(true));
        project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        EXPECT_EQ(mixer->channels().size(), 2);
        project->undo();
        const QList<ZuMediaTrack*> tracks = project->tracks(ZuMediaTrack::kAllTypes);
        ASSERT_EQ(tracks.size(), 1);
        // The count alone would not do: undo builds new track objects, so the channel left in the
        // mixer must be the one of the rebuilt track. The channel of the old track would point to
        // a track that is gone.
        ASSERT_EQ(mixer->channels().size(), 1);
        EXPECT_EQ(mixer->channels().first(), tracks.first()->audioTrackChannel());
        project->redo();
        EXPECT_EQ(mixer->channels().size(), 2);
        // A nested track leaves the mixer too.
        ZuMediaTrack* folder = project->createTrack(ZuMediaTrack::kFolder, nullptr, 0);
        ZuMediaTrack* nested = folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        EXPECT_EQ(mixer->channels().size(), 3);
        project->removeTrack(nested);
        EXPECT_EQ(mixer->channels().size(), 2);
    }
    // The project was destroyed at the closing brace above, and its channels must leave the mixer
    // with it, without a call to remove the tracks one by one.
    EXPECT_TRUE(mixer->channels().isEmpty());
    mixer->release();
}

// Every undo point rebuilds the very tree it stored, for every kind of
// node a project holds: member folders, extension nodes and paths, tracks of
// each kind with their channels, insert racks and plug-in slots, clips,
// nested folders, channel nodes as a document may hold them, and texts that
// need escaping. The stored tree is the root's written text when the point
// was added. Undo and redo then realize the tree (channels take their
// track's name, plug-in slots their kind): they give what restoring the
// whole document copy of the point gave.
TEST_F(MediaProjectTest, UndoPointsRebuildTheStoredTreeOfEveryNodeKind)
{
    using TreePtr = NodePtr<ZuNode>;
    const auto textOf = [](ZuNode* node) {
        ZuNodeDocumentWriter writer;
        return writer.elementText(node);
    };
    ProjectPtr project(new ZuMediaProject);
    // One undo point in three forms: the text as the truth to compare with, the snapshot, and the
    // document copy that serves as the older way to rebuild the same tree.
    struct Point
    {
        QString stored;
        ZuNodeSnapshot snapshot;
        QDomDocument document;
    };
    QList<Point> points;
    ZuNodeSnapshotStore store;
    QObject::connect(project.get(), &ZuMediaProject::undoPointAdded, [&] {
        ZuMediaTrack* root = project->rootNode();
        // Follows the project's own table. When the signal comes, the index is already that of the
        // new point, so the points before it are kept and the new one lands on it: for index 2,
        // points 0 and 1 stay. Points dropped after an undo are dropped here too.
        points = points.mid(0, project->undoIndex());
        points.append({textOf(root), store.take(root), root->createDocument(QString())});
    });
    // A point restored as it was before: the tree built from the document
    // copy, realized in a project.
    ProjectPtr scratch(new ZuMediaProject);
    const auto restoredFromDocument = [&](const QDomDocument& document) {
        scratch->removeChild(scratch->rootNode());
        // Copies of a QDomDocument share their data, so the tree is built from a deep clone and
        // the stored document stays as it was for the next use.
        auto* tree = qobject_cast<ZuMediaTrack*>(createNodeTree(document.cloneNode(true).toDocument(), nullptr));
        if (!tree)
            return QString();
        scratch->addChild(tree);
        tree->realize();
        // Read after realize, which may fill in values, and before the tree is taken out of the
        // project, since it may not live beyond that.
        const QString text = textOf(tree);
        scratch->removeChild(tree);
        return text;
    };

    // Holds what tends to go wrong in attribute text: markup characters, both quotes, a tab, a
    // line break, an accented letter, a character outside the basic plane and the control
    // character 1, which XML 1.0 cannot hold. That last one is why the checks at the end use
    // xmlSafeText.
    const QString odd = QStringLiteral("Bass & <Keys> \"1\"\t'2'\r\nZoë ") + QString::fromUcs4(U"\U0001F3B8")
                        + QChar(0x01);
    project->setOwnerId(4);
    project->setCurrentUser(QStringLiteral("Ann"), 4);
    // Ann is the current user, so her folder is made before the first createTrack.
    // CreateTrackLocalAndCloud shows that a project with an owner id can refuse tracks when the
    // user's folder is missing.
    ASSERT_TRUE(project->addMemberFolder(QStringLiteral("Ann"), 4));
    ASSERT_TRUE(project->addMemberFolder(odd, 5));
    project->addUndoPoint(QStringLiteral("Members"));
    ZuMediaProjectExtension* extension = ZuMediaProject::findOrCreateTrackExtension(project.get(), "Ann", 4);
    ASSERT_NE(extension, nullptr);
    extension->addPath(QStringLiteral("Ann"), QStringLiteral("/h/a.prj"), odd, 11);
    project->addUndoPoint(QStringLiteral("Extension"));

    ZuMediaTrack* audio = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ASSERT_NE(audio, nullptr);
    audio->setName(odd);
    audio->setColor(QColor(10, 20, 30));
    ASSERT_NE(audio->audioTrackChannel(), nullptr);
    ZuAudioInserts* rack = audio->audioTrackChannel()->insertRack();
    ASSERT_NE(rack, nullptr);
    rack->obtainPlugin(1)->setPluginName(QStringLiteral("MOX3: Gain & <Trim>"));
    rack->valueById(ZuAudioInserts::kEnableValueId + 1)->setValue(0.0);
    ZuMediaClip* take = audio->createClip(ZuMediaFile::kAudio);
    take->setMediaFile(QStringLiteral("audio/take one.wav"));
    // One third has no exact decimal form, so the start time reveals a snapshot that keeps more or
    // fewer digits than the written text does.
    take->setTimes(1.0 / 3.0, 2.5, 0.125);
    take->setFadeIn(0.25);
    take->setIntensity(0.5);
    take->setName(odd);
    project->addUndoPoint(QStringLiteral("Audio"));

    ZuMediaTrack* midi = project->createTrack(ZuMediaTrack::kMidi, nullptr, 0);
    midi->createClip(ZuMediaFile::kMidi)->setTimes(4.0, 1.0, 0.0);
    ZuMediaTrack* instrument = project->createTrack(ZuMediaTrack::kInstrument, nullptr, 0);
    instrument->setName(QStringLiteral("Piano"));
    ZuMediaTrack* video = project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    ZuMediaClip* film = video->createClip(ZuMediaFile::kVideo);
    film->setMediaFile(QStringLiteral("video/v.mp4"));
    film->setName(QStringLiteral("v"));
    ZuMediaTrack* folder = project->createTrack(ZuMediaTrack::kFolder, nullptr, 0);
    folder->setVisible(false);
    folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->createClip(ZuMediaFile::kAudio);
    // Channel nodes of the mixer's kinds, as a document may hold them.
    for (const char* name : {"ZuAudioChannel", "ZuMidiChannel"})
        folder->ZuNode::addChild(ZuMediaProject::createNode(QString::fromLatin1(name)));
    project->addUndoPoint(QStringLiteral("Every kind"));
    project->removeTrack(video);
    // Changed after removeTrack, then stored with a point of its own, so the last point differs
    // from the one before it in little more than this clip.
    take->setSelected(true);
    project->addUndoPoint(QStringLiteral("Selected"));

    // The fixture holds every class a root track's subtree may hold.
    ASSERT_EQ(points.size(), project->undoPointNames().size());
    const QString all = points.at(project->undoIndex() - 1).stored;
    for (const QString& name : ZuMediaProject::nodeClassNames()) {
        // The tree starts at the root track, so the project's own class cannot be in it. Any other
        // class that is added to the factory needs a node in this fixture, or the check below
        // fails.
        if (name != QLatin1String("ZuMediaProject")) {
            EXPECT_TRUE(all.contains(QStringLiteral("className=\"%1\"").arg(name))) << name.toStdString();
        }
    }
    // The tree rebuilt from each point is the one stored, as the whole
    // document copy rebuilt it.
    for (int i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        // Built without a project and without being realized, so the text must match the stored
        // one exactly; what realize adds is left to the steps further down.
        const TreePtr rebuilt(points.at(i).snapshot.buildTree());
        const TreePtr fromDocument(createNodeTree(points.at(i).document, nullptr));
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(textOf(rebuilt.get()).toStdString(), points.at(i).stored.toStdString());
        EXPECT_EQ(textOf(fromDocument.get()).toStdString(), points.at(i).stored.toStdString());
    }

    const int last = points.size() - 1;
    // The steps run in order on one project, each from where the last ended. Together they go back
    // and forth by one point and jump over several in both directions.
    const struct Step
    {
        const char* name;
        std::function<void(ZuMediaProject*)> action;
    } steps[] = {
        {"undo", [](ZuMediaProject* p) { p->undo(); }},
        {"undo", [](ZuMediaProject* p) { p->undo(); }},
        {"redo", [](ZuMediaProject* p) { p->redo(); }},
        {"first", [](ZuMediaProject* p) { p->gotoUndoPoint(0); }},
        {"redo", [](ZuMediaProject* p) { p->redo(); }},
        {"last", [last](ZuMediaProject* p) { p->gotoUndoPoint(last); }},
        {"audio", [](ZuMediaProject* p) { p->gotoUndoPoint(2); }},
        {"every kind", [last](ZuMediaProject* p) { p->gotoUndoPoint(last - 1); }},
    };
    for (const Step& s : steps) {
        s.action(project.get());
        // Read after the action, so the comparison uses the point the project says it is at, not
        // one the table would have to repeat.
        const int index = project->undoIndex();
        SCOPED_TRACE(testing::Message() << s.name << " to " << index);
        EXPECT_EQ(textOf(project->rootNode()).toStdString(),
                  restoredFromDocument(points.at(index).document).toStdString());
    }
    // The restored tree is a working one: members and extension paths answer.
    project->gotoUndoPoint(last);
    // The folder was added under the raw text but is found under the cleaned one, because the
    // rebuilt name is what XML can hold.
    ASSERT_NE(project->findMemberFolder(xmlSafeText(odd), 5), nullptr);
    ZuMediaProjectExtension* restored = ZuMediaProject::findOrCreateTrackExtension(project.get(), "Ann", 4);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->paths(QStringLiteral("Ann")).value(0).workingPath, xmlSafeText(odd));
}

// --- Tracks and members ------------------------------------------------------------

TEST_F(MediaProjectTest, CreateTrackLocalAndCloud)
{
    ProjectPtr project(new ZuMediaProject);
    QSignalSpy changed(project.get(), &ZuMediaProject::projectChanged);
    // This project has no owner id, so the track goes straight below the root.
    ZuMediaTrack* local = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->ownerNode(), project->rootNode());
    EXPECT_EQ(project->undoPointNames(), QStringList({"Add Track"}));
    EXPECT_EQ(changed.count(), 1);

    // With an owner id and a different current user, tracks go into that user's member folder. As
    // long as it is missing, createTrack returns null and leaves no undo point and no signal, so
    // callers must check the result.
    ProjectPtr cloud(new ZuMediaProject);
    cloud->setOwnerId(7);
    cloud->setCurrentUser("Alice", 9);
    QSignalSpy cloudChanged(cloud.get(), &ZuMediaProject::projectChanged);
    EXPECT_EQ(cloud->createTrack(ZuMediaTrack::kAudio, nullptr, 0), nullptr);
    EXPECT_TRUE(cloud->undoPointNames().isEmpty());
    EXPECT_EQ(cloudChanged.count(), 0);
    QSignalSpy members(cloud.get(), &ZuMediaProject::memberStateChanged);
    EXPECT_TRUE(cloud->addMemberFolder("Alice", 9));
    // The same name and id a second time are refused, and without a signal: the count below stays
    // at 1.
    EXPECT_FALSE(cloud->addMemberFolder("Alice", 9));
    EXPECT_EQ(members.count(), 1);
    ZuMediaTrack* track = cloud->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ownerNode(), cloud->findMemberFolder("Alice", 9));
    EXPECT_EQ(cloud->findMemberFolder("", 0), nullptr);
    // Name and id must both match; the right name with another id finds nothing.
    EXPECT_EQ(cloud->findMemberFolder("Alice", 8), nullptr);
}

TEST_F(MediaProjectTest, TrackKindBoxCreatesTheChosenKind)
{
    struct Case
    {
        const char* button;
        int kind; // 0: none created
    } cases[] = {{"Audio", ZuMediaTrack::kAudio}, {"MIDI", ZuMediaTrack::kMidi},
                 {"Video", ZuMediaTrack::kVideo}, {"", 0}};
    for (const Case& c : cases) {
        ProjectPtr project(new ZuMediaProject);
        // The answer has to be set before addTrack is called, because the box is asked and
        // answered within that call.
        answerNextBoxWithButton(c.button);
        project->addTrack();
        ASSERT_FALSE(shownBoxes().isEmpty());
        const ZuBoxRequest box = shownBoxes().last();
        EXPECT_EQ(box.title, "Create new Track");
        EXPECT_EQ(box.text, "Select a Track type:");
        EXPECT_EQ(box.namedButtons, QStringList({"Audio", "MIDI", "Video"}));
        // Cancel is the one standard button; the track kinds are the named ones.
        EXPECT_EQ(box.buttons, int(QMessageBox::Cancel));
        const QList<ZuMediaTrack*> tracks = project->tracks(ZuMediaTrack::kAllTypes);
        ASSERT_EQ(tracks.size(), c.kind ? 1 : 0) << c.button;
        if (c.kind) {
            EXPECT_EQ(tracks.first()->mediaTrackType(), c.kind);
        }
        // Checked for the row without a track as well: addTrack leaves the project modified
        // whichever button answers the box.
        EXPECT_TRUE(project->isModified()) << c.button;
    }
}

TEST_F(MediaProjectTest, NextTrackStaysWithinItsOwner)
{
    ProjectPtr project(new ZuMediaProject);
    ZuMediaTrack* root = project->rootNode();
    ZuMediaTrack* folder = addOwnedTrack(root, ZuMediaTrack::kFolder, "", "F");
    ZuMediaTrack* a = addOwnedTrack(folder, ZuMediaTrack::kAudio, "", "A");
    ZuMediaTrack* b = addOwnedTrack(folder, ZuMediaTrack::kAudio, "", "B");
    ZuMediaTrack* m = addOwnedTrack(root, ZuMediaTrack::kMidi, "", "M");
    // allTracks lists A and B before F, the folder that holds them. nextTrack is checked against
    // this order.
    EXPECT_EQ(names(project->allTracks(ZuMediaTrack::kAllTypes)), QStringList({"A", "B", "F", "M"}));
    EXPECT_EQ(project->nextTrack(a), b);
    // B is followed by F in the list, but F sits in the root and B in F, so the walk stops and
    // gives back B itself. A caller that loops has to end when it gets the same track again.
    EXPECT_EQ(project->nextTrack(b), b); // F has another owner node
    EXPECT_EQ(project->nextTrack(folder), m);
    EXPECT_EQ(project->nextTrack(m), m);
    EXPECT_EQ(project->nextTrack(nullptr), nullptr);
}

TEST_F(MediaProjectTest, TracksOfTypeWalksTheTreeInOrder)
{
    // Unlike allTracks, a folder comes before its own tracks.
    ProjectPtr project(new ZuMediaProject);
    ZuMediaTrack* root = project->rootNode();
    ZuMediaTrack* folder = addOwnedTrack(root, ZuMediaTrack::kFolder, "", "F");
    addOwnedTrack(folder, ZuMediaTrack::kAudio, "", "A");
    ZuMediaTrack* inner = addOwnedTrack(folder, ZuMediaTrack::kFolder, "", "G");
    addOwnedTrack(inner, ZuMediaTrack::kMidi, "", "N");
    addOwnedTrack(folder, ZuMediaTrack::kAudio, "", "B");
    addOwnedTrack(root, ZuMediaTrack::kMidi, "", "M");
    // The types combine as bits. A folder that the mask leaves out is still searched: the audio
    // mask finds A and B inside F without listing F. A mask that fits no track gives an empty
    // list.
    const struct
    {
        int mask;
        QStringList names;
    } cases[] = {
        {ZuMediaTrack::kAllTypes, {"F", "A", "G", "N", "B", "M"}},
        {ZuMediaTrack::kAudio, {"A", "B"}},
        {ZuMediaTrack::kMidi | ZuMediaTrack::kFolder, {"F", "G", "N", "M"}},
        {ZuMediaTrack::kInstrument, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(project->tracksOfType(c.mask)), c.names) << c.mask;
}

TEST_F(MediaProjectTest, SetOwnerMakesTheOwnersFolderAndClaimsTracks)
{
    ProjectPtr project(new ZuMediaProject);
    // Made while the project has no owner, so it is a track that nobody owns yet and that setOwner
    // has to claim.
    ZuMediaTrack* loose = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    QSignalSpy changed(project.get(), &ZuMediaProject::projectChanged);
    project->setOwner("Alice", 3);
    EXPECT_EQ(project->owner(), "Alice");
    EXPECT_EQ(project->ownerId(), 3u);
    ZuMediaTrack* folder = project->findMemberFolder("Alice", 3);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isOwnerFolder());
    EXPECT_EQ(loose->owner(), "Alice");
    EXPECT_EQ(loose->ownerId(), 3u);
    // At least one signal and not exactly one, as making the folder and claiming the tracks may
    // each send their own.
    EXPECT_GE(changed.count(), 1);
}

// The merge is made for one user: tracks of Alice come from the own project and tracks of others
// from the other one. So OldBob gives way to NewBob, AliceThere is not taken, and Carol's folder
// comes along with the track inside it.
TEST_F(MediaProjectTest, MergeKeepsOwnTracksAndTakesOthers)
{
    ProjectPtr mine(new ZuMediaProject);
    ZuMediaTrack* root = mine->rootNode();
    addOwnedTrack(root, ZuMediaTrack::kAudio, "Alice", "AliceTrack");
    addOwnedTrack(root, ZuMediaTrack::kAudio, "Bob", "OldBob");
    addOwnedTrack(root, ZuMediaTrack::kVideo, "", "Unowned");

    ProjectPtr theirs(new ZuMediaProject);
    ZuMediaTrack* other = theirs->rootNode();
    addOwnedTrack(other, ZuMediaTrack::kAudio, "Bob", "NewBob");
    addOwnedTrack(other, ZuMediaTrack::kAudio, "Alice", "AliceThere");
    ZuMediaTrack* carol = addOwnedTrack(other, ZuMediaTrack::kFolder, "Carol", "CarolFolder");
    addOwnedTrack(carol, ZuMediaTrack::kAudio, "Carol", "CarolTrack");
    // A fixed date in the past, so that the comparison at the end shows it was really taken over
    // from the other project.
    theirs->setModificationDate(QDateTime(QDate(2024, 5, 6), QTime(), Qt::UTC));

    QSignalSpy changed(mine.get(), &ZuMediaProject::projectChanged);
    EXPECT_TRUE(mine->mergeFrom(theirs.get(), "Alice"));
    EXPECT_EQ(names(mine->tracks(ZuMediaTrack::kAllTypes)),
              QStringList({"AliceTrack", "Unowned", "CarolFolder", "NewBob"}));
    // A track without an owner is kept and given to the user the merge is made for, so a later
    // merge does not treat it as somebody else's.
    EXPECT_EQ(mine->tracks(ZuMediaTrack::kAllTypes).at(1)->owner(), "Alice");
    // The order differs from the one above: allTracks gives the track in Carol's folder first,
    // although the folder is third among the top tracks.
    EXPECT_EQ(names(mine->allTracks(ZuMediaTrack::kAudio)), QStringList({"CarolTrack", "AliceTrack", "NewBob"}));
    EXPECT_EQ(mine->modificationDate(), theirs->modificationDate());
    // Several tracks were removed and added, but listeners hear of the merge once.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MediaProjectTest, CopyTracksGivesOneFolderWithItsTracks)
{
    ProjectPtr source(new ZuMediaProject);
    ZuMediaTrack* folder = addOwnedTrack(source->rootNode(), ZuMediaTrack::kFolder, "Bob", "Bob");
    addOwnedTrack(folder, ZuMediaTrack::kAudio, "Bob", "One");
    addOwnedTrack(folder, ZuMediaTrack::kMidi, "Bob", "Two");
    ProjectPtr target(new ZuMediaProject);
    // A track that the copy has to replace: the target ends with the source's folder alone, not
    // with both.
    target->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
    // Without a source nothing happens; the video track is still there on the next line.
    target->copyTracksFrom(nullptr);
    EXPECT_EQ(target->tracks(ZuMediaTrack::kAllTypes).size(), 1);
    target->copyTracksFrom(source.get());
    const QList<ZuMediaTrack*> top = target->tracks(ZuMediaTrack::kAllTypes);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(names(top.first()->subTracks(ZuMediaTrack::kAllTypes)), QStringList({"One", "Two"}));
}

// Deleting a member's files must hit only files that no other member uses and that lie in a media
// folder of the project. Each row of the table breaks one of these rules, apart from the first. A
// kept file also keeps its peak files.
TEST_F(MediaProjectTest, RemoveMemberDeletesOnlyItsOwnMediaInsideTheProjectWithTheirPeakFiles)
{
    const QString root = m_dir.filePath("proj");
    const QString outside = m_dir.filePath("outside.wav");
    ASSERT_TRUE(QDir().mkpath(root + "/audio/bob"));
    ASSERT_TRUE(QDir().mkpath(root + "/notmedia"));
    const auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // The stored paths are relative to the project folder. "audio/../../outside.wav" begins with a
    // media folder and still ends beside the project, so the path has to be resolved before it is
    // judged; looking at its beginning would delete the file.
    struct Case
    {
        const char* stored; // the clip's media path as the folder lists it
        QString file;       // the file it names
        bool deleted;
    } cases[] = {
        {"audio/bob/own.wav", root + "/audio/bob/own.wav", true},
        {"audio/bob/shared.wav", root + "/audio/bob/shared.wav", false}, // Alice uses it too
        {"notmedia/x.wav", root + "/notmedia/x.wav", false},             // not a media folder
        {"../outside.wav", outside, false},
        {"audio/../../outside.wav", outside, false},
        {"song.mediaprj", root + "/song.mediaprj", false},
    };
    // Each file with its peak files: beside it, and in the user's cache.
    for (const Case& c : cases) {
        // Two rows name the same outside file; writing it twice does no harm.
        ASSERT_TRUE(touch(c.file)) << c.stored;
        for (const QString& peak : ZuAudioImageFile::peakFilePaths(c.file))
            ASSERT_TRUE(QDir().mkpath(QFileInfo(peak).absolutePath()) && touch(peak)) << peak.toStdString();
    }

    ProjectPtr project(new ZuMediaProject);
    project->setProjectFolder(root);
    ASSERT_TRUE(project->addMemberFolder("Bob", 2));
    ASSERT_TRUE(project->addMemberFolder("Alice", 1));
    ZuMediaTrack* bobs = project->findMemberFolder("Bob", 2)->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ZuMediaTrack* alices = project->findMemberFolder("Alice", 1)->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    for (const Case& c : cases)
        bobs->createClip(ZuMediaFile::kAudio)->setMediaFile(QString::fromLatin1(c.stored));
    // An absolute entry outside the project deletes nothing either.
    bobs->createClip(ZuMediaFile::kAudio)->setMediaFile(outside);
    // Alice names the shared file by its full path, Bob by the relative one. The test for other
    // users must compare the files meant, not the texts, or this file would be deleted under her.
    alices->createClip(ZuMediaFile::kAudio)->setMediaFile(root + "/audio/bob/shared.wav");

    QSignalSpy members(project.get(), &ZuMediaProject::memberStateChanged);
    // An unknown member gives false and no signal, which the count of 1 after the next call
    // confirms.
    EXPECT_FALSE(project->removeMember("Carol", 3, true));
    EXPECT_TRUE(project->removeMember("Bob", 2, true));
    EXPECT_EQ(members.count(), 1);
    EXPECT_EQ(project->findMemberFolder("Bob", 2), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(c.file), !c.deleted) << c.stored;
        for (const QString& peak : ZuAudioImageFile::peakFilePaths(c.file))
            EXPECT_EQ(QFile::exists(peak), !c.deleted) << peak.toStdString();
    }
}

TEST_F(MediaProjectTest, MediaFileListsCoverEveryTrack)
{
    const QString root = m_dir.filePath("lists");
    ASSERT_TRUE(QDir().mkpath(root + "/audio"));
    QFile present(root + "/audio/here.wav");
    // Opening for writing makes an empty file. That is enough, since the lists ask whether a file
    // exists and not what it holds.
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();
    ProjectPtr project(new ZuMediaProject);
    project->setProjectFolder(root);
    ASSERT_TRUE(project->addMemberFolder("Bob", 2));
    ZuMediaTrack* track = project->findMemberFolder("Bob", 2)->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    // The same file twice on purpose: the lists have one entry per clip, in the order of the
    // clips, and do not drop duplicates.
    track->createClip(ZuMediaFile::kAudio)->setMediaFile("audio/here.wav");
    track->createClip(ZuMediaFile::kAudio)->setMediaFile("audio/here.wav");
    track->createClip(ZuMediaFile::kAudio)->setMediaFile("audio/gone.wav");
    EXPECT_EQ(project->mediaFiles(), QStringList({"audio/here.wav", "audio/here.wav", "audio/gone.wav"}));
    EXPECT_EQ(project->existingMediaFiles(), QStringList({"audio/here.wav", "audio/here.wav"}));
    EXPECT_EQ(project->missingMediaFiles(), QStringList({"audio/gone.wav"}));
    EXPECT_EQ(project->memberMediaFiles("Bob", 2).size(), 3);
    // The right name with another id is another member, so the list is empty.
    EXPECT_TRUE(project->memberMediaFiles("Bob", 3).isEmpty());
}

// --- Extensions and properties -------------------------------------------------------

TEST_F(MediaProjectTest, ExtensionPathsAndTheirFolder)
{
    ProjectPtr project(new ZuMediaProject);
    // The extension lives in the member's folder, so without that folder the result is null. The
    // next line shows that the attempt leaves nothing behind in the tree.
    EXPECT_EQ(ZuMediaProject::findOrCreateTrackExtension(project.get(), "Ann", 4), nullptr);
    EXPECT_EQ(project->rootNode()->descendantCount(), 0);
    ASSERT_TRUE(project->addMemberFolder("Ann", 4));
    ZuMediaProjectExtension* extension = ZuMediaProject::findOrCreateTrackExtension(project.get(), "Ann", 4);
    ASSERT_NE(extension, nullptr);
    // The second call finds the first one's node; a new one each time would scatter the paths over
    // several nodes.
    EXPECT_EQ(ZuMediaProject::findOrCreateTrackExtension(project.get(), "Ann", 4), extension);
    EXPECT_EQ(extension->owner(), "Ann");
    EXPECT_EQ(extension->ownerId(), 4u);

    EXPECT_TRUE(extension->addPath("Ann", "/h/a.prj", "/h", 11));
    // An entry with the same values is refused. The next line differs only in the case of one
    // letter and counts as another path, so no case folding takes place.
    EXPECT_FALSE(extension->addPath("Ann", "/h/a.prj", "/h", 11));
    EXPECT_TRUE(extension->addPath("Ann", "/h/A.prj", "/h", 11));
    EXPECT_TRUE(extension->addPath("Ben", "/b.prj", "/", 12));
    EXPECT_EQ(extension->childCount(), 3);
    // One extension can hold paths of several users; the name picks out Ann's two of the three, in
    // the order they were added.
    const QList<ZuMediaProjectPathInfo> paths = extension->paths("Ann");
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths.at(1).projectPath, "/h/A.prj");
    EXPECT_EQ(paths.at(0).projectUniqueId, 11);
    EXPECT_TRUE(extension->paths("Cid").isEmpty());

    // They travel with the document.
    ProjectPtr read(ZuMediaProject::loadFromData(plainText(project.get()), nullptr));
    ASSERT_NE(read, nullptr);
    ZuNode* folder = read->findMemberFolder("Ann", 4);
    ASSERT_NE(folder, nullptr);
    auto* readExtension = qobject_cast<ZuMediaProjectExtension*>(folder->findChild("ZuMediaProjectExtension"));
    ASSERT_NE(readExtension, nullptr);
    EXPECT_EQ(readExtension->paths("Ann").size(), 2);
    EXPECT_EQ(readExtension->paths("Ben").value(0).workingPath, "/");

    // A path element without attributes reads as empty texts and id 0.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<ZuDocument><ZuNode><properties className=\"ZuMediaProjectExtension\" owner=\"Ann\"/>"
        "<ZuNode><properties className=\"ZuMediaProjectExtensionPath\"/></ZuNode></ZuNode></ZuDocument>")));
    setClassNameTags(false);
    auto* bare = qobject_cast<ZuMediaProjectExtension*>(createNodeTree(document, nullptr));
    ASSERT_NE(bare, nullptr);
    // The path element has no user either, so it is found under the empty name and not under
    // "Ann", the owner of the extension around it.
    const QList<ZuMediaProjectPathInfo> empty = bare->paths(QString());
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty.first().projectPath.isEmpty());
    EXPECT_TRUE(empty.first().workingPath.isEmpty());
    EXPECT_EQ(empty.first().projectUniqueId, 0);
    // This tree was built outside a project and no NodePtr holds it, so the test gives it up by
    // hand, children first.
    bare->removeChildren();
    bare->release();
}

TEST_F(MediaProjectTest, PropertiesRecord)
{
    ZuMediaProjectProperties properties(5, "Ann", "meta", 6, "Song", "/f.mediaprj");
    EXPECT_FALSE(properties.membersKnown());
    // A null project is allowed and leaves the record as it was; the two checks below read the
    // constructor's values.
    properties.readProject(nullptr);
    EXPECT_EQ(properties.id(), 5);
    EXPECT_EQ(properties.name(), "Song");
    properties.setMemberIds({1, 2});
    // The record tells "not asked yet" apart from a known list, so callers should look at
    // membersKnown() before they trust memberIds().
    EXPECT_TRUE(properties.membersKnown());
    EXPECT_EQ(properties.memberIds(), QList<quint64>({1, 2}));

    ProjectPtr project(new ZuMediaProject);
    project->setName("Other");
    project->setProjectId(99);
    project->setOwnerId(8);
    // Takes id, owner id and name from the project. The path stays the record's own: this project
    // was never saved and has none to give.
    properties.readProject(project.get());
    EXPECT_EQ(properties.id(), 99);
    EXPECT_EQ(properties.ownerId(), 8);
    EXPECT_EQ(properties.name(), "Other");
    EXPECT_EQ(properties.filePath(), "/f.mediaprj");
}
