// The project browser against the local service, logged in as alice: the
// rows by kind and group, the action states, the five actions with their
// boxes and requests, group filtering, message marks, loads that arrive
// while an action runs, and sizes that follow a synchronisation.
#include "support/cloudsession.h"
#include "support/scriptedprojectinfo.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/transportsettings.h"

#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudfaults.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cova/social/covaprojecttreebutton.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kFirstSong = QLatin1String(CloudSession::kProjectName);
const QString kPrivateTune = QStringLiteral("PrivateTune");
const QString kBobJam = QStringLiteral("BobJam");
const QString kTwin = QStringLiteral("Twin");
const QString kMarkup = QStringLiteral("Tom & <Jerry>");
const QString kOrphan = QStringLiteral("Orphan");
constexpr qint64 kOrphanId = 987654;
constexpr int kProjectChat = 2;
// A synchronisation makes TLS handshakes: slow under the sanitizers.
constexpr int kSyncWaitMs = 120000;

// The start colours of the highlight bar for the three groups: alice's projects without other
// members, alice's projects with members, and projects that belong to others.
const QColor kPrivateStart(13, 219, 216);
const QColor kSharedStart(230, 119, 242);
const QColor kFriendsStart(207, 142, 44);

// The fixture logs nobody in for the tests: seedOnce ends with a log-out and makeBrowser logs in
// on demand, so a test can also build the browser first and watch the log-in fill it. The seeded
// projects are shared by the whole suite, and a test that deletes one has to put it back.
class ProjectTreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_client = m_session->makeClient();
        // Seeding needs both handler and client, since creating a project through the client also
        // opens it in the handler.
        ASSERT_TRUE(seedOnce());
    }

    void TearDown() override
    {
        // The browser goes first, so that it does not react to the close and does not outlive the
        // client it points to.
        m_browser.reset();
        if (m_handler)
            m_handler->closeProject();
        m_client.reset();
        delete m_handler;
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
        // The seeded projects were just dropped. If the suite runs again in the same process, as
        // with gtest_repeat, the first test must seed anew.
        s_seeded = false;
    }

    CloudStore& store() { return m_session->service().store(); }
    qint64 aliceId() const { return m_session->userId(kAlice); }
    qint64 bobId() const { return m_session->userId(kBob); }

    // The projects every test finds, made once per program: alice's local
    // copy of a private project, bob's project alice is a member of, two
    // projects named alike and a name with markup.
    bool seedOnce()
    {
        // The flag is set at the very end of this function, so a seeding that fails on the way is
        // tried again by the next test.
        if (s_seeded)
            return true;
        if (!logIn(m_client.get(), kAlice))
            return false;
        // Made through the client, because that leaves a local copy as well. The projects added
        // straight to the store below exist in the cloud alone, which gives the tests both kinds
        // of row.
        if (!m_client->createProject(kPrivateTune))
            return false;
        m_handler->closeProject();
        const qint64 jam = store().addProject(bobId(), kBobJam);
        const qint64 bobsTwin = store().addProject(bobId(), kTwin);
        store().addProject(aliceId(), kTwin);
        store().addProject(aliceId(), kMarkup);
        // Alice's log-in lists bob's projects only if she is a member, so without this step there
        // would be no friends' rows.
        if (!store().addMember(jam, aliceId()) || !store().addMember(bobsTwin, aliceId()))
            return false;
        m_client->logout();
        s_seeded = true;
        return true;
    }

    // A local document of a project the cloud does not list; its path.
    QString writeOrphan()
    {
        auto* orphan = new ZuMediaProject(nullptr);
        orphan->setName(kOrphan);
        orphan->setProjectId(kOrphanId);
        orphan->setOwner(kAlice, quint64(aliceId()));
        // Gives a path such as Orphan/Orphan.mediaprj below alice's folder. The call with two
        // arguments fills all places at once, so a percent sign inside the folder's name cannot be
        // taken for a place marker.
        const QString path = QStringLiteral("%1/%2/%2.mediaprj").arg(m_client->localProjectsFolder(kAlice), kOrphan);
        const bool saved = orphan->saveAs(path, QString(), m_handler);
        // The project is reference counted and given back by release; the result of saving is kept
        // beforehand because the path is returned only on success.
        orphan->release();
        return saved ? path : QString();
    }

    CovaProjectTreeView* makeBrowser(bool loggedIn = true)
    {
        // The log-in comes before the browser is built, so that a test can look up rows right
        // after this call. EXPECT is used since ASSERT cannot stand in a function that returns a
        // value.
        if (loggedIn && !m_client->isLoggedIn()) {
            EXPECT_TRUE(logIn(m_client.get(), kAlice));
        }
        m_browser = std::make_unique<CovaProjectTreeView>(nullptr, m_client.get(), &m_info, nullptr);
        return m_browser.get();
    }

    ZuMediaProjectTreeView* tree() const { return m_browser->treeView(); }
    QGuiValue* value(int id) const { return m_client->valueById(id); }

    // The row of the name, of that owner when one is given.
    ZuMediaProjectTreeItem* row(const QString& name, const QString& owner = QString()) const
    {
        // Without an owner the first row of the name wins, which is not good enough for Twin:
        // alice and bob each have one. The result is null when nothing matches.
        for (ZuMediaProjectTreeItem* item : tree()->projectItems()) {
            if (item->text() == name && (owner.isEmpty() || item->owner() == owner))
                return item;
        }
        return nullptr;
    }

    // Selects the row as a click would.
    void select(ZuMediaProjectTreeItem* item)
    {
        // Stops the helper before a null row is used; the test itself goes on.
        ASSERT_NE(item, nullptr);
        tree()->selectProjectItem(item->text(), item->id());
        m_browser->projectItemSelected(item);
    }

    // The action buttons work through these values. Setting 1.0 starts the action, and the browser
    // sets the value back to 0.0 when it is done, so a value still at 1.0 means that nobody acted
    // or that an action is running.
    void press(int id) { value(id)->setValue(1.0); }

    // Opens a project of the cloud id in the handler, with one audio and
    // one MIDI track.
    ZuMediaProject* openProject(const QString& name, qint64 id)
    {
        // Given the id of a listed row, the tree hangs the project's two tracks below that row.
        // Everything is set up before setProject, because the tree reads the project when the load
        // is announced.
        auto* project = new ZuMediaProject;
        project->setName(name);
        project->setProjectId(id);
        project->setOwner(kAlice, quint64(aliceId()));
        project->setCurrentUserName(kAlice);
        project->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 11);
        project->rootNode()->createSubTrack(ZuMediaTrack::kMidi, nullptr, 12);
        m_handler->setProject(project);
        return project;
    }

    int requests(const QString& tag) { return m_session->requests(tag); }

    static inline bool s_seeded = false;
    CloudSession* m_session = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    ScriptedProjectInfo m_info;
    std::unique_ptr<CovaProjectTreeView> m_browser;
};

TEST_F(ProjectTreeViewTest, WithoutClientOrProjectInfoTheBrowserStaysEmptyAndDeaf)
{
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    struct Case
    {
        const char* what;
        bool client;
        bool info;
    };
    const Case cases[] = {{"no project info", true, false}, {"no client", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass lacks one of the two things the browser needs. In the pass without a client
        // the values belong to a client the browser has never seen; in the other it has the client
        // but must not have connected to it.
        CovaProjectTreeView browser(nullptr, c.client ? m_client.get() : nullptr, c.info ? &m_info : nullptr,
                                    nullptr);
        EXPECT_TRUE(browser.children().isEmpty());
        EXPECT_EQ(browser.treeView(), nullptr);
        EXPECT_EQ(browser.groupValue(CovaProjectTreeView::kPrivateProjects), nullptr);
        EXPECT_EQ(browser.sortState(0), 0);
        // A press reaches nobody: the value stays on.
        press(ZuMediaProjectClient::kDeleteProject);
        EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->value(), 1.0);
        // Back to 0.0, so that the press in the second pass is a change of the value again.
        value(ZuMediaProjectClient::kDeleteProject)->setValue(0.0);
        // Emitted and called by hand to show that neither a signal nor a slot reaches for child
        // widgets that were never built.
        emit m_client->loginChanged();
        emit m_client->cloudProjectIsDirty(1);
        browser.mediaProjectLoaded(nullptr);
        browser.updateList();
        EXPECT_TRUE(browser.children().isEmpty());
    }
}

TEST_F(ProjectTreeViewTest, LogInFillsHouseAndCloudRowsOfTheirGroups)
{
    const QString orphan = writeOrphan();
    ASSERT_FALSE(orphan.isEmpty());
    // Built while logged out, so the tree starts empty and the rows checked below can come from
    // the log-in alone.
    makeBrowser(false);
    EXPECT_TRUE(tree()->projectItems().isEmpty());
    // The client offers to remove the orphan; it stays.
    answerNextBox(QMessageBox::No);
    // The question comes up during the log-in itself, so its answer had to be queued first.
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    ASSERT_TRUE(spinUntil([this] { return row(kFirstSong) != nullptr; }));
    const QList<ZuMediaProjectProperties*> locals = m_client->localProjects();
    EXPECT_TRUE(std::any_of(locals.cbegin(), locals.cend(),
                            [](const ZuMediaProjectProperties* record) { return record->name() == kOrphan; }));

    struct Case
    {
        QString name;
        QString owner;
        bool cloud;
        bool shared;
        QColor barStart;
    };
    // The tune has a local copy, so its row is not a cloud row. Shared is set just for alice's own
    // project with a member: BobJam has alice as a member and still counts as a friend's project,
    // with shared false and the friends' colour.
    const Case cases[] = {
        {kPrivateTune, kAlice, false, false, kPrivateStart},
        {kFirstSong, kAlice, true, true, kSharedStart},
        {kBobJam, kBob, true, false, kFriendsStart},
        {kTwin, kBob, true, false, kFriendsStart},
        {kTwin, kAlice, true, false, kPrivateStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " of " + c.owner.toStdString());
        ZuMediaProjectTreeItem* item = row(c.name, c.owner);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isCloudProject(), c.cloud);
        EXPECT_EQ(item->isShared(), c.shared);
        EXPECT_EQ(item->highlightStartColor(), c.barStart);
        EXPECT_FALSE(item->sizeText().isEmpty());
    }
    // The client knows the orphan, as checked above, yet the browser gives no row to a local
    // project that the cloud does not list.
    EXPECT_EQ(row(kOrphan), nullptr);

    m_client->logout();
    EXPECT_TRUE(spinUntil([this] { return tree()->projectItems().isEmpty(); }));
    // Removed so that later log-ins of this suite are not asked about it again.
    EXPECT_TRUE(QFile::remove(orphan));
}

TEST_F(ProjectTreeViewTest, TheButtonsAndTheHeader)
{
    makeBrowser();
    EXPECT_TRUE(m_browser->hasSortButton(0));
    EXPECT_TRUE(m_browser->hasSortButton(1));
    EXPECT_FALSE(m_browser->hasSortButton(2));
    EXPECT_EQ(tree()->geometry(), QRect(0, 30, 725, 540));

    struct Case
    {
        QString text;
        int x;
        int y;
        bool marker;
    };
    // The three group buttons must be of the subclass that paints a colour marker, the action
    // buttons must not. The search below by base class finds both kinds.
    const Case cases[] = {
        {QStringLiteral("Create Project"), 0, 0, false},
        {QStringLiteral("My Private Projects"), 241, 0, true},
        {QStringLiteral("My Shared Projects"), 403, 0, true},
        {QStringLiteral("Friends Shared Projects"), 565, 0, true},
        {QStringLiteral("Delete Project"), 0, 578, false},
        {QStringLiteral("Download Project"), 225, 578, false},
        {QStringLiteral("Sync Project"), 395, 578, false},
        {QStringLiteral("Open Project"), 565, 578, false},
    };
    const QList<QGuiOnOffButton*> buttons = m_browser->findChildren<QGuiOnOffButton*>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto found = std::find_if(buttons.cbegin(), buttons.cend(),
                                  [&c](const QGuiOnOffButton* button) { return button->text() == c.text; });
        ASSERT_NE(found, buttons.cend());
        EXPECT_EQ((*found)->pos(), QPoint(c.x, c.y));
        EXPECT_TRUE(m_browser->rect().contains((*found)->geometry()));
        EXPECT_EQ(qobject_cast<CovaProjectTreeButton*>(*found) != nullptr, c.marker);
    }

    // The marker of a group button: its colours top to bottom.
    auto* shared = m_browser->findChildren<CovaProjectTreeButton*>().at(1);
    // The button at index 1 is the second group button, for shared projects. Rows 4 and 17 of
    // pixel column 5 lie inside its marker: red stays at 230 while green falls from at most 119 to
    // no less than 89, so the gradient has to run from top to bottom.
    const QImage image = shared->grab().toImage();
    const QColor top(image.pixel(5, 4));
    const QColor bottom(image.pixel(5, 17));
    EXPECT_EQ(top.red(), 230);
    EXPECT_EQ(bottom.red(), 230);
    EXPECT_LE(top.green(), 119);
    EXPECT_LT(bottom.green(), top.green());
    EXPECT_GE(bottom.green(), 89);
}

TEST_F(ProjectTreeViewTest, ActionsFollowTheSelectionAndTheOpenProject)
{
    makeBrowser();
    ZuMediaProjectTreeItem* tune = row(kPrivateTune);
    ASSERT_NE(tune, nullptr);
    // Opened before the table is filled, since the track row exists only while its project is
    // open.
    openProject(kPrivateTune, tune->id());
    ASSERT_EQ(tune->children().size(), 2);
    auto* track = static_cast<ZuMediaProjectTreeItem*>(tune->children().value(0));

    struct Case
    {
        const char* what;
        ZuMediaProjectTreeItem* item;
        bool sync;
        bool open;
        bool download;
        bool remove;
    };
    // Sync needs the row of the open project, open a project that is not open yet, and download a
    // cloud row. Delete asks for alice as owner, which is why BobJam, where she is just a member,
    // is the one row without it.
    const Case cases[] = {
        {"the open project's local row", tune, true, false, false, true},
        {"a friend's cloud row", row(kBobJam), false, true, true, false},
        {"an own cloud row", row(kFirstSong), false, true, true, true},
        // Delete follows the owner alone; no record matches a track row.
        {"a track row", track, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.item, nullptr);
        if (c.item->isTrack()) {
            // A track is a child row, so its index needs the project's index as parent; row 0
            // below it is the first track. The position in projectItems serves as the project's
            // row in the model.
            const QModelIndex parent = tree()->model()->index(tree()->projectItems().indexOf(tune), 0);
            tree()->selectionModel()->select(tree()->model()->index(0, 0, parent),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_browser->projectItemSelected(c.item);
        } else {
            select(c.item);
        }
        EXPECT_EQ(value(ZuMediaProjectClient::kUploadProject)->isEnabled(), c.sync);
        EXPECT_EQ(value(ZuMediaProjectClient::kLoadProject)->isEnabled(), c.open);
        EXPECT_EQ(value(ZuMediaProjectClient::kDownloadProject)->isEnabled(), c.download);
        EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->isEnabled(), c.remove);
    }
}

// Track ids and cloud ids are counted apart: a track of the open project
// whose id equals the project's is still no project row.
TEST_F(ProjectTreeViewTest, ATrackRowWithTheProjectsIdDoesNotSync)
{
    makeBrowser();
    ZuMediaProjectTreeItem* tune = row(kPrivateTune);
    ASSERT_NE(tune, nullptr);
    auto* project = new ZuMediaProject;
    project->setName(kPrivateTune);
    project->setProjectId(tune->id());
    project->setOwner(kAlice, quint64(aliceId()));
    project->setCurrentUserName(kAlice);
    // The track gets the project's own id on purpose. A check that compared ids without asking for
    // the kind of row would take the track for the open project.
    project->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, quint64(tune->id()));
    m_handler->setProject(project);
    ASSERT_EQ(tune->children().size(), 1);
    auto* track = static_cast<ZuMediaProjectTreeItem*>(tune->children().value(0));
    ASSERT_EQ(track->id(), tune->id());
    const QModelIndex parent = tree()->model()->index(tree()->projectItems().indexOf(tune), 0);
    tree()->selectionModel()->select(tree()->model()->index(0, 0, parent),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_browser->projectItemSelected(track);
    EXPECT_FALSE(value(ZuMediaProjectClient::kUploadProject)->isEnabled());
    // The counter-check: the project's own row with the same id does enable sync, so the refusal
    // above came from the row being a track.
    select(tune);
    EXPECT_TRUE(value(ZuMediaProjectClient::kUploadProject)->isEnabled());
}

TEST_F(ProjectTreeViewTest, TwoProjectsOfOneNameAreToldApartByTheRow)
{
    makeBrowser();
    select(row(kTwin, kBob));
    ZuMediaProjectProperties* record = m_browser->selectedProjectRecord();
    ASSERT_NE(record, nullptr);
    // Two records carry the name Twin, so the owner shows that the record was found by the row's
    // id and not by its name.
    EXPECT_EQ(record->ownerId(), bobId());

    select(row(kPrivateTune));
    record = m_browser->selectedProjectRecord();
    ASSERT_NE(record, nullptr);
    // The selection now has to switch from the cloud's records to the local ones, because this row
    // stands for a local copy.
    EXPECT_TRUE(m_client->localProjects().contains(record));

    // Deleting alice's one leaves bob's.
    select(row(kTwin, kAlice));
    // Read before the delete, as the row is gone afterwards.
    const qint64 alicesTwin = row(kTwin, kAlice)->id();
    // The box opens inside the press, so the answer must be waiting before it.
    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    CloudProject gone;
    // The store answers false for a project it does not have; the record passed in is required by
    // the call and not looked at.
    EXPECT_FALSE(store().project(alicesTwin, &gone));
    EXPECT_TRUE(store().hasProjectNamed(bobId(), kTwin));
    EXPECT_EQ(row(kTwin, kAlice), nullptr);
    EXPECT_NE(row(kTwin, kBob), nullptr);
    EXPECT_EQ(m_info.m_released, QList<quint64>{quint64(alicesTwin)});
    EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->value(), 0.0);
    // Puts alice's Twin back for the tests that follow, as seeding happens once. It gets its id
    // anew, so tests have to take ids from rows.
    store().addProject(aliceId(), kTwin);
}

TEST_F(ProjectTreeViewTest, DeleteAnsweredNoSendsNothing)
{
    makeBrowser();
    select(row(kMarkup));
    // Emptied so that the count of delete requests below covers this press and nothing from
    // seeding or log-in.
    m_session->service().log().clear();
    answerNextBox(QMessageBox::No);
    press(ZuMediaProjectClient::kDeleteProject);

    ASSERT_EQ(shownBoxes().size(), 1);
    const ZuBoxRequest box = shownBoxes().first();
    EXPECT_EQ(box.title, QStringLiteral("Delete Project"));
    EXPECT_TRUE(box.richText);
    // The box shows rich text, so the name has to be escaped before it is put in. Unescaped, the
    // part in angle brackets would be read as a tag.
    EXPECT_TRUE(box.text.contains(QStringLiteral("'Tom &amp; &lt;Jerry&gt;'")));
    EXPECT_FALSE(box.text.contains(kMarkup));
    EXPECT_TRUE(box.text.contains(QStringLiteral("<b>all</b>")));
    EXPECT_EQ(requests(QStringLiteral("deleteproject")), 0);
    EXPECT_NE(row(kMarkup), nullptr);
    // The refusal also has to release the value, or loads that come later would be held back.
    EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->value(), 0.0);
    EXPECT_TRUE(m_info.m_released.isEmpty());
}

TEST_F(ProjectTreeViewTest, DeleteWithoutASelectedRecordReleasesItsValue)
{
    makeBrowser();
    // Nothing is selected after makeBrowser, so the action ends before its question. The value
    // must still go off, since the browser holds back loads while an action's value is on.
    press(ZuMediaProjectClient::kDeleteProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->value(), 0.0);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(ProjectTreeViewTest, DeletingTheOpenProjectClearsTheTreeAndSavesIt)
{
    makeBrowser();
    ZuMediaProject* doomed = m_client->createProject(QStringLiteral("Doomed"));
    ASSERT_NE(doomed, nullptr);
    // Copied now, because the project must not be asked for its id after it was deleted.
    const qint64 id = doomed->projectId();
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("Doomed")) != nullptr; }));
    EXPECT_EQ(tree()->mediaProject(), doomed);
    // Gives the open project unsaved changes, so that the check for an unmodified project at the
    // end has something to prove.
    doomed->setModified(true);
    select(row(QStringLiteral("Doomed")));

    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    EXPECT_EQ(tree()->mediaProject(), nullptr);
    EXPECT_EQ(row(QStringLiteral("Doomed")), nullptr);
    CloudProject gone;
    EXPECT_FALSE(store().project(id, &gone));
    EXPECT_EQ(m_info.m_released, QList<quint64>{quint64(id)});
    // The test accepts either outcome, no project open or one still open, but an open one may not
    // have unsaved changes left.
    if (ZuMediaProject* open = m_handler->currentProject()) {
        EXPECT_FALSE(open->isModified());
    }
}

// The box names the kept copies in the project's local folder and the media
// files they use (escaped, as the box shows markup); they stay, the rest of
// the folder goes.
TEST_F(ProjectTreeViewTest, DeleteNamesTheKeptCopiesAndLeavesThem)
{
    makeBrowser();
    ZuMediaProject* doomed = m_client->createProject(QStringLiteral("Kept Doomed"));
    ASSERT_NE(doomed, nullptr);
    const QString file = doomed->filePath();
    const QString folder = QFileInfo(file).absolutePath();
    // Bob's saved work with his take, kept beside the file.
    const QString take = folder + QStringLiteral("/audio/bob/take 1.wav");
    // The clip names the take by a path relative to the project folder. This reference, stored in
    // the document, is what later keeps the take from being deleted.
    doomed->createTrack(ZuMediaTrack::kAudio, nullptr, 0)
        ->createClip(ZuMediaFile::kAudio)
        ->setMediaFile(QStringLiteral("audio/bob/take 1.wav"));
    // Saved before the copy is made, so that the kept copy contains the clip and with it the
    // reference to the take.
    ASSERT_TRUE(m_handler->saveProject(true, false));
    // The suffix after the full file name is what marks the copy as somebody's kept work.
    const QString kept = file + QStringLiteral(".saved-by-bob");
    ASSERT_TRUE(QFile::copy(file, kept));
    const QByteArray work = readFile(kept);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(take).absolutePath()));
    ASSERT_TRUE(writeFile(take, "bob's take"));
    // Lies beside the take, but no clip uses it. It shows that files are kept one by one and not
    // by folder.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/audio/bob/other.wav"), "gone"));
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("Kept Doomed")) != nullptr; }));
    select(row(QStringLiteral("Kept Doomed")));

    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    ASSERT_EQ(shownBoxes().size(), 1);
    // The end of the text is compared, so the list of copies must come last, then the media files,
    // with both paths escaped because the box shows markup.
    EXPECT_TRUE(shownBoxes().first().text.endsWith(
        QStringLiteral("<br><br>These kept copies of saved work stay in its local folder:<br>") + kept.toHtmlEscaped()
        + QStringLiteral("<br>So do the media files they use:<br>") + take.toHtmlEscaped()))
        << shownBoxes().first().text.toStdString();
    EXPECT_EQ(row(QStringLiteral("Kept Doomed")), nullptr);
    // Hidden entries are listed too, so a leftover of that kind is noticed. QDir sorts by name
    // without regard to case, which puts audio before the copy, whose name begins with a K.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("audio"), QFileInfo(kept).fileName()}));
    EXPECT_EQ(filesBelow(folder + QStringLiteral("/audio")), QStringList{take});
    EXPECT_EQ(readFile(kept), work);
    EXPECT_EQ(readFile(take), QByteArray("bob's take"));
}

// The project info hears of the project deleted, not of the one open.
TEST_F(ProjectTreeViewTest, DeleteNamesTheDeletedProjectWhileAnotherIsOpen)
{
    // Added to the store before makeBrowser logs in, so the row is there at once and needs no
    // waiting.
    const qint64 spare = store().addProject(aliceId(), QStringLiteral("Spare"));
    makeBrowser();
    ASSERT_NE(row(QStringLiteral("Spare")), nullptr);
    openProject(kPrivateTune, row(kPrivateTune)->id());
    select(row(QStringLiteral("Spare")));
    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    // The open project has a different id, so a browser that reported the open one instead of the
    // selected one would fail here.
    EXPECT_EQ(m_info.m_released, QList<quint64>{quint64(spare)});
    EXPECT_NE(tree()->mediaProject(), nullptr);
    // The open project's two tracks are still below its row: deleting another project must not
    // clear the tree's project.
    EXPECT_EQ(row(kPrivateTune)->children().size(), 2);
}

TEST_F(ProjectTreeViewTest, GroupButtonsHideTheirRows)
{
    makeBrowser();
    struct Case
    {
        double privateShown;
        double sharedShown;
        double friendsShown;
        bool privateHidden;
        bool sharedHidden;
        bool friendsHidden;
    };
    // All three values are set in every case, so no case depends on the one before. In the second,
    // 1 0 1 hides the first song and leaves the private and the friends' rows.
    const Case cases[] = {
        {1, 1, 1, false, false, false},
        {1, 0, 1, false, true, false},
        {0, 1, 1, true, false, false},
        {1, 1, 0, false, false, true},
        {0, 0, 0, true, true, true},
    };
    // The top-level model row equals the position in projectItems, which is what isRowHidden needs
    // along with the empty parent index.
    const auto hidden = [this](const QString& name, const QString& owner) {
        return tree()->isRowHidden(tree()->projectItems().indexOf(row(name, owner)), QModelIndex());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.privateShown << c.sharedShown << c.friendsShown);
        m_browser->groupValue(CovaProjectTreeView::kPrivateProjects)->setValue(c.privateShown);
        m_browser->groupValue(CovaProjectTreeView::kSharedProjects)->setValue(c.sharedShown);
        m_browser->groupValue(CovaProjectTreeView::kFriendsProjects)->setValue(c.friendsShown);
        EXPECT_EQ(hidden(kPrivateTune, kAlice), c.privateHidden);
        // The private group covers a local copy and a cloud row alike, and the two Twin rows show
        // that the owner decides the group, not the name.
        EXPECT_EQ(hidden(kTwin, kAlice), c.privateHidden);
        EXPECT_EQ(hidden(kFirstSong, kAlice), c.sharedHidden);
        EXPECT_EQ(hidden(kBobJam, kBob), c.friendsHidden);
        EXPECT_EQ(hidden(kTwin, kBob), c.friendsHidden);
    }
}

TEST_F(ProjectTreeViewTest, ProjectChatMarksOtherRowsOnly)
{
    makeBrowser();
    select(row(kFirstSong));
    struct Case
    {
        QString name;
        int type;
        bool marked;
    };
    // The first song is selected, so its chat counts as read; BobJam is not and gets the mark.
    // PrivateTune is not selected either, but a message of type 1 marks nothing.
    const Case cases[] = {
        {kFirstSong, kProjectChat, false},
        {kBobJam, kProjectChat, true},
        {kPrivateTune, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ZuMediaProjectTreeItem* item = row(c.name);
        ASSERT_NE(item, nullptr);
        ZuNetMessage message(c.type, quint64(bobId()), QStringLiteral("hi"), quint64(aliceId()), quint64(item->id()));
        // Handed over directly, since makeBrowser gives the browser no message centre to receive
        // it from.
        m_browser->messageReceived(&message);
        EXPECT_EQ(item->hasNewMessages(), c.marked);
    }
}

TEST_F(ProjectTreeViewTest, LoadsWaitWhileAnActionHoldsItsValue)
{
    makeBrowser();
    QGuiValue* download = value(ZuMediaProjectClient::kDownloadProject);
    // With its signals blocked the value looks as if a download were running, without one being
    // started.
    download->blockSignals(true);
    download->setValue(1.0);
    download->blockSignals(false);
    ZuMediaProject* project = openProject(kPrivateTune, row(kPrivateTune)->id());
    // The handler has the project, but the tree must not take it while the action holds its value.
    EXPECT_EQ(tree()->mediaProject(), nullptr);

    download->blockSignals(true);
    download->setValue(0.0);
    download->blockSignals(false);
    // Switching the value off silently told the browser nothing, so the load is announced again by
    // hand. This time it has to go through.
    m_browser->mediaProjectLoaded(project);
    EXPECT_EQ(tree()->mediaProject(), project);
}

// Without an open project the box says so and the value goes off again, so
// later loads still reach the tree.
TEST_F(ProjectTreeViewTest, SyncWithoutAProjectWarnsAndReleases)
{
    makeBrowser();
    answerNextBox(QMessageBox::Ok);
    press(ZuMediaProjectClient::kUploadProject);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("Orvanta"));
    EXPECT_EQ(shownBoxes().first().text, QStringLiteral("No project loaded"));
    EXPECT_EQ(value(ZuMediaProjectClient::kUploadProject)->value(), 0.0);
    // A value left at 1.0 would make the browser hold this load back, so the tree taking the
    // project proves the release.
    ZuMediaProject* project = openProject(kPrivateTune, row(kPrivateTune)->id());
    EXPECT_EQ(tree()->mediaProject(), project);
}

TEST_F(ProjectTreeViewTest, SyncClearsTheDirtyMarksOnlyWhenItSucceeded)
{
    makeBrowser();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("Synced"));
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("Synced")) != nullptr; }));
    ZuMediaProjectTreeItem* item = row(QStringLiteral("Synced"));
    select(item);

    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    // The fault applies to one request. The first press fails on it and the second one gets
    // through.
    fault.remaining = 1;
    m_session->service().faults().set(QStringLiteral("syncproject"), fault);
    // Sets the mark as a change in the cloud would, and checks it at once, as otherwise the later
    // check for a cleared mark could pass on a row that never had one.
    m_browser->cloudProjectIsDirty(qulonglong(project->projectId()));
    ASSERT_TRUE(item->isCloudDirty());
    press(ZuMediaProjectClient::kUploadProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kUploadProject)->value(), 0.0);
    EXPECT_TRUE(item->isCloudDirty());
    // The project info is refreshed after the failed attempt too, so the count is 1 here and 2
    // after the successful one.
    EXPECT_EQ(m_info.m_refreshes, 1);

    press(ZuMediaProjectClient::kUploadProject);
    EXPECT_FALSE(item->isCloudDirty());
    EXPECT_EQ(m_info.m_refreshes, 2);
}

// A synchronisation that moved a file reports the project's new size on the
// service; its row shows it.
TEST_F(ProjectTreeViewTest, TheSizeFollowsASynchronisation)
{
    constexpr int kTakeBytes = 300 * 1000;
    makeBrowser();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("Sized"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("Sized")) != nullptr; }));
    ZuMediaProjectTreeItem* sized = row(QStringLiteral("Sized"));
    const QString before = sized->sizeText();

    // Alice's own folder in the project; the new track has to go below it.
    ZuMediaTrack* own = project->findMemberFolder(kAlice, quint64(aliceId()));
    ASSERT_NE(own, nullptr);
    const QString take = project->projectFolder() + QStringLiteral("/audio/alice/take.wav");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(take).absolutePath()));
    // The file must lie at the place the clip's relative path leads to from the project folder, or
    // the synchronisation would have no bytes to move.
    ASSERT_TRUE(writeFile(take, QByteArray(kTakeBytes, 'w')));
    own->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)
        ->createClip(ZuMediaFile::kAudio)
        ->setMediaFile(QStringLiteral("audio/alice/take.wav"));
    // Collects the sizes the client reports, so that the row can be compared with the very number
    // the service gave.
    QList<qulonglong> reported;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::cloudProjectSizeChanged, m_browser.get(),
                     [&reported](qulonglong, qulonglong size) { reported.append(size); });
    press(ZuMediaProjectClient::kUploadProject);
    // The new size arrives after the press has returned, hence the wait with the long limit.
    ASSERT_TRUE(spinUntil([&] { return !reported.isEmpty(); }, kSyncWaitMs));
    EXPECT_GT(reported.last(), qulonglong(kTakeBytes));
    // Looked up again by id, since the rows may have been rebuilt during the synchronisation and
    // the earlier pointer may no longer be valid.
    ZuMediaProjectTreeItem* item = nullptr;
    for (ZuMediaProjectTreeItem* candidate : tree()->projectItems()) {
        if (candidate->id() == id)
            item = candidate;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sizeText(), byteSizeText(reported.last()));
    // The text was noted before the file was added, so a row that kept its old size fails here.
    EXPECT_NE(item->sizeText(), before);
}

TEST_F(ProjectTreeViewTest, CreateThenOpenAProject)
{
    makeBrowser();
    // An empty name creates nothing, but the value still has to go off again, or the press that
    // follows would be no change.
    m_info.m_name = QString();
    press(ZuMediaProjectClient::kCreateProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kCreateProject)->value(), 0.0);
    EXPECT_EQ(m_handler->currentProject(), nullptr);

    m_info.m_name = QStringLiteral("Fresh");
    press(ZuMediaProjectClient::kCreateProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kCreateProject)->value(), 0.0);
    ZuMediaProject* created = m_handler->currentProject();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(tree()->mediaProject(), created);
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("Fresh")) != nullptr; }));
    // Kept so that the project opened later can be compared with this one after it was closed.
    const qint64 id = created->projectId();

    m_handler->closeProject();
    select(row(QStringLiteral("Fresh")));
    // The project info is asked with the local path and declines, so nothing is opened and the
    // value is released all the same. Just one path was asked for, the project's own document.
    m_info.m_canOpen = false;
    press(ZuMediaProjectClient::kLoadProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kLoadProject)->value(), 0.0);
    EXPECT_EQ(m_handler->currentProject(), nullptr);
    ASSERT_EQ(m_info.m_askedPaths.size(), 1);
    EXPECT_TRUE(m_info.m_askedPaths.first().endsWith(QStringLiteral("/Fresh.mediaprj")));

    m_info.m_canOpen = true;
    press(ZuMediaProjectClient::kLoadProject);
    EXPECT_EQ(value(ZuMediaProjectClient::kLoadProject)->value(), 0.0);
    ASSERT_NE(m_handler->currentProject(), nullptr);
    EXPECT_EQ(m_handler->currentProject()->projectId(), id);
    EXPECT_EQ(tree()->mediaProject(), m_handler->currentProject());
    ZuMediaProjectTreeItem* item = row(QStringLiteral("Fresh"));
    ASSERT_NE(item, nullptr);
    // The opened project's row is active and stands for the local copy, no longer for the cloud
    // entry.
    EXPECT_TRUE(item->isActive());
    EXPECT_FALSE(item->isCloudProject());
}

// Three projects of other settings, and settings none of them has.
struct SettingsProject
{
    QString name;
    TransportSettings settings;
};
const SettingsProject kSettingsProjects[] = {
    {QStringLiteral("SetA"), {100, 4, 4, 12, 1, 0, 0}},
    {QStringLiteral("SetB"), {90, 3, 4, 20, 0, 1, 0}},
    {QStringLiteral("SetC"), {140, 7, 8, 6, 0, 0, 1}},
};
// Set as live values before each opening. None of the three projects has them, so a match
// afterwards can come only from the opened project.
const TransportSettings kUnsavedSettings{60, 5, 4, 2, 1, 1, 0};

// The tab lists the local projects again after each opening, reading every
// local file: whatever the order of that reading, the opened project keeps
// its own tempo, time signature, markers and view values, a project created
// next takes them, and a log-out and log-in with a project open change none.
TEST_F(ProjectTreeViewTest, EveryOpeningKeepsTheOpenedProjectsOwnSettings)
{
    ZuTransport* transport = new ZuTransport;
    // A failed ASSERT returns from the middle of the test; the guard gives the transport back on
    // that way out as well.
    const auto releaseTransport = qScopeGuard([transport] { transport->release(); });
    makeBrowser();
    for (const SettingsProject& p : kSettingsProjects) {
        m_info.m_name = p.name;
        press(ZuMediaProjectClient::kCreateProject);
        ZuMediaProject* created = m_handler->currentProject();
        ASSERT_NE(created, nullptr);
        // The settings are set live while the new project is open, then saved and uploaded, in
        // this order, so that the local file and the cloud copy both hold them. The upload is what
        // the download pass below depends on.
        setLiveSettings(transport, p.settings);
        created->setModified(true);
        ASSERT_TRUE(m_handler->saveProject(true, false));
        ASSERT_TRUE(m_client->uploadProject(created));
    }
    m_handler->closeProject();

    // Both ways of opening run over all three projects, six openings in all, because each makes
    // the local projects be listed again.
    const struct
    {
        const char* name;
        int action;
    } actions[] = {{"Open Project", ZuMediaProjectClient::kLoadProject},
                   {"Download Project", ZuMediaProjectClient::kDownloadProject}};
    for (const auto& action : actions) {
        for (const SettingsProject& p : kSettingsProjects) {
            SCOPED_TRACE(std::string(action.name) + " " + p.name.toStdString());
            setLiveSettings(transport, kUnsavedSettings);
            // Opening the project before this one may still be refilling the list, so the row is
            // awaited before it is selected.
            ASSERT_TRUE(spinUntil([&] { return row(p.name) != nullptr; }));
            select(row(p.name));
            press(action.action);
            ASSERT_NE(m_handler->currentProject(), nullptr);
            EXPECT_EQ(m_handler->currentProject()->nodeName(), p.name);
            // Checked in two places: the live transport must have taken the values, and the
            // project itself must still hold its own and not those of a file read after it.
            EXPECT_EQ(liveSettings(transport), p.settings);
            EXPECT_EQ(projectSettings(transport, m_handler->currentProject()), p.settings);
        }
    }

    // The last project opened in the loops is SetC, at index 2, so its tempo of 140 and time of
    // 7/8 are live when SetD is created and must pass to it.
    const TransportSettings& last = kSettingsProjects[2].settings;
    m_info.m_name = QStringLiteral("SetD");
    press(ZuMediaProjectClient::kCreateProject);
    ASSERT_NE(m_handler->currentProject(), nullptr);
    EXPECT_EQ(m_handler->currentProject()->nodeName(), QStringLiteral("SetD"));
    EXPECT_EQ(liveSettings(transport), last);
    EXPECT_EQ(projectSettings(transport, m_handler->currentProject()), last);

    // The live values now differ from those of the open project and of each local file, so any
    // file read during log-out or log-in that touched the transport would show.
    setLiveSettings(transport, kUnsavedSettings);
    m_client->logout();
    EXPECT_EQ(liveSettings(transport), kUnsavedSettings);
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    // Waiting for the row makes sure that the local projects have been listed again before the
    // last comparison.
    ASSERT_TRUE(spinUntil([this] { return row(QStringLiteral("SetA")) != nullptr; }));
    EXPECT_EQ(liveSettings(transport), kUnsavedSettings);
}

} // namespace
