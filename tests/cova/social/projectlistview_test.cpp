// The project list against the local service, logged in as alice: its two
// modes, the enabled actions, rows told apart by their record when names
// repeat, and which local folders a delete may remove.
#include "support/cloudsession.h"
#include "support/scriptedprojectinfo.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/zuguitableview.h"
#include "cova/social/covapojecttableitem.h"
#include "cova/social/covaprojectlistview.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "views/zutablemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// Builds the list on a logged-in client and triggers its actions by setting the client's values,
// then checks rows, message boxes, the service's store and the local folders. Message boxes open
// while the value is being set, so their answers are queued before the press. Cloud rows are
// looked up by name and owner and local rows by document path, because names repeat. The local
// record cache is cleared after documents change and before a list is built from them. On the way
// out the list goes first, then the open project, the client and the handler.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
// Both alice's and bob's project carry this name, so code that finds a project by name alone would
// pick the wrong one in some of the tests.
const QString kTwin = QStringLiteral("List Twin");
const QString kListTune = QStringLiteral("List Tune");

class ProjectListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        // Neither the client nor the list is given this handler, yet the tests expect the projects
        // they open to become its currentProject().
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_client = m_session->makeClient();
        ASSERT_TRUE(seedOnce());
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
    }

    // The list uses the client by plain pointer and has to go before it. The open project is
    // closed while the client still exists. The handler pointer is null if SetUp stopped early,
    // which the check and the delete both allow.
    void TearDown() override
    {
        m_list.reset();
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
        // Without this a repeated run would skip seeding although the projects have just been
        // dropped.
        s_seeded = false;
    }

    CloudStore& store() { return m_session->service().store(); }

    // Two cloud projects named alike (alice's and bob's, alice a member).
    bool seedOnce()
    {
        if (s_seeded)
            return true;
        const qint64 bobs = store().addProject(m_session->userId(kBob), kTwin);
        // The flag becomes true only when both projects and the membership exist; the chain stops
        // at the first call that fails.
        s_seeded = bobs > 0 && store().addProject(m_session->userId(kAlice), kTwin) > 0 &&
                   store().addMember(bobs, m_session->userId(kAlice));
        return s_seeded;
    }

    static inline bool s_seeded = false;

    // The list receives the address of m_info, which belongs to the fixture and so outlives it. A
    // second call replaces the list and leaves pointers to the first one dangling.
    CovaProjectListView* makeList()
    {
        m_list = std::make_unique<CovaProjectListView>(nullptr, m_client.get(), &m_info);
        return m_list.get();
    }

    QGuiValue* value(int id) const { return m_client->valueById(id); }
    // Setting the value runs the action before the call returns, so a test can check the outcome
    // on the next line. Finished actions are expected to drop back to 0.0.
    void press(int id) { value(id)->setValue(1.0); }
    void showCloud(bool cloud) { value(ZuMediaProjectClient::kLocalCloudProject)->setValue(cloud ? 1.0 : 0.0); }

    QList<CovaPojectTableItem*> rows() const
    {
        QList<CovaPojectTableItem*> items;
        // The cast gives null for an item of another type, and the callers use the pointers
        // unchecked, so the first column must hold project items only.
        for (ZuTableItem* item : m_list->model()->columnItems(0))
            items << qobject_cast<CovaPojectTableItem*>(item);
        return items;
    }
    // The owner comes from the cloud record behind the row, so a row without such a record is
    // skipped. The result is -1 when nothing matches, which selectRow() reports as a failure.
    int rowOf(const QString& name, qint64 ownerId) const
    {
        const QList<CovaPojectTableItem*> items = rows();
        for (int i = 0; i < items.size(); ++i) {
            ZuMediaProjectProperties* record = m_client->cloudProjectById(quint64(items.at(i)->projectId()));
            if (items.at(i)->text() == name && record && record->ownerId() == ownerId)
                return i;
        }
        return -1;
    }
    // The counterpart for local mode, where the document path is what sets one row apart from
    // another.
    int rowOfDocument(const QString& document) const
    {
        const QList<CovaPojectTableItem*> items = rows();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i)->documentPath() == document)
                return i;
        }
        return -1;
    }
    // Selects the row as a click does.
    void selectRow(int row)
    {
        // An ASSERT leaves only this helper. The calling test is marked as failed but runs on with
        // the previous selection.
        ASSERT_GE(row, 0);
        // Replaces the earlier selection, so a single cell is selected however often a test calls
        // this.
        m_list->table()->selectionModel()->select(m_list->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect);
    }
    bool enabled(int id) const { return value(id)->isEnabled(); }

    // A local document of a project at the path.
    bool writeDocument(const QString& path, const QString& name, qint64 id)
    {
        auto* project = new ZuMediaProject(nullptr);
        project->setName(name);
        project->setProjectId(id);
        project->setOwner(kAlice, quint64(m_session->userId(kAlice)));
        // The folder is made first, and saveAs() is not tried when that fails.
        const bool saved = QDir().mkpath(QFileInfo(path).path()) && project->saveAs(path, QString(), m_handler);
        project->release();
        // The client keeps records of local projects. Dropping them lets a list built afterwards
        // find the new document.
        m_client->clearLocalProjectRecords();
        return saved;
    }

    CloudSession* m_session = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    ScriptedProjectInfo m_info;
    std::unique_ptr<CovaProjectListView> m_list;
};

TEST_F(ProjectListTest, ModesAndEnabledActions)
{
    CovaProjectListView* list = makeList();
    EXPECT_TRUE(list->isLocalMode());
    EXPECT_EQ(list->size(), QSize(200, 578));
    // Local mode: nothing to create in the cloud, nothing selected.
    EXPECT_FALSE(enabled(ZuMediaProjectClient::kCreateProject));
    EXPECT_FALSE(enabled(ZuMediaProjectClient::kDeleteProject));
    EXPECT_FALSE(enabled(ZuMediaProjectClient::kLoadProject));
    EXPECT_FALSE(enabled(ZuMediaProjectClient::kSaveProject));

    showCloud(true);
    EXPECT_FALSE(list->isLocalMode());
    // Compared with the client's own number and not a fixed one, since other tests of the suite
    // may have added projects.
    EXPECT_EQ(rows().size(), m_client->cloudProjects().size());
    EXPECT_TRUE(enabled(ZuMediaProjectClient::kCreateProject));

    struct Case
    {
        const char* name;
        QString owner;
        bool remove;
        QColor text;
    };
    // The two projects share their name, so the differences in delete right and text colour can
    // come only from the owner.
    const Case cases[] = {
        {"own project", kAlice, true, QColor(230, 230, 230)},
        {"friend's project", kBob, false, QColor(60, 217, 208)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(kTwin, m_session->userId(c.owner));
        selectRow(row);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kDeleteProject), c.remove);
        EXPECT_TRUE(enabled(ZuMediaProjectClient::kDownloadProject));
        // Loading stays off even with a row selected, because the list is in cloud mode; the same
        // action is on for a selected local row in LocalDeleteClosesTheOpenProjectFirst.
        EXPECT_FALSE(enabled(ZuMediaProjectClient::kLoadProject));
        EXPECT_EQ(rows().at(row)->foregroundColor(), c.text);
        EXPECT_EQ(rows().at(row)->alignment(), 128);
    }

    // Logged out the cloud list stays empty and the cloud actions are off.
    m_client->logout();
    // The test does not call updateList() here, so the list must notice the logout by itself.
    EXPECT_TRUE(rows().isEmpty());
    for (int id : {ZuMediaProjectClient::kCreateProject, ZuMediaProjectClient::kDeleteProject,
                   ZuMediaProjectClient::kDownloadProject, ZuMediaProjectClient::kUploadProject})
        EXPECT_FALSE(enabled(id)) << id;
    showCloud(false);
    EXPECT_TRUE(list->isLocalMode());
}

TEST_F(ProjectListTest, RowsOfOneNameActOnTheirOwnRecord)
{
    makeList();
    showCloud(true);
    QList<ZuMediaProjectProperties*> selected;
    QObject::connect(m_list.get(), &CovaProjectListView::projectPropertiesSelected,
                     [&selected](ZuMediaProjectProperties* record) { selected.append(record); });
    // Bob's comes twice to check the way back to a record selected before, and it comes last
    // because the rebuild below expects bob's to be the current one.
    for (const QString& owner : {kBob, kAlice, kBob}) {
        SCOPED_TRACE(owner.toStdString());
        selectRow(rowOf(kTwin, m_session->userId(owner)));
        ZuMediaProjectProperties* record = m_list->selectedProjectRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ownerId(), m_session->userId(owner));
        ASSERT_FALSE(selected.isEmpty());
        // A selection may emit more than once, so the latest record is the one compared.
        EXPECT_EQ(selected.takeLast(), record);
    }
    // A rebuild selects the same record again.
    m_list->updateList();
    ASSERT_NE(m_list->selectedProjectRecord(), nullptr);
    EXPECT_EQ(m_list->selectedProjectRecord()->ownerId(), m_session->userId(kBob));

    // Deleting alice's twin while bob's is listed after or before it.
    selectRow(rowOf(kTwin, m_session->userId(kAlice)));
    // The id is read now, as the record may not survive the delete.
    const qint64 alices = m_list->selectedProjectRecord()->id();
    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    // Exactly one box: the question itself, with no warning after it.
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("Delete Project"));
    EXPECT_TRUE(shownBoxes().first().richText);
    CloudProject gone;
    // The store is asked by id for alice's project and by name for bob's. Together they show that
    // the right twin went, not just some project of that name.
    EXPECT_FALSE(store().project(alices, &gone));
    EXPECT_TRUE(store().hasProjectNamed(m_session->userId(kBob), kTwin));
    EXPECT_EQ(value(ZuMediaProjectClient::kDeleteProject)->value(), 0.0);
    // Seeding happens once per suite, so alice's twin is put back for tests that look it up later.
    store().addProject(m_session->userId(kAlice), kTwin);
}

TEST_F(ProjectListTest, ActionsWithoutASelectionOrAProjectWarn)
{
    makeList();
    struct Case
    {
        int id;
        const char* text;
    };
    // Load and delete are disabled in this state, as ModesAndEnabledActions shows, but setting the
    // value runs them anyway. Each action therefore has to check its own precondition and warn.
    for (const Case c : {Case{ZuMediaProjectClient::kLoadProject, "No project selected."},
                         Case{ZuMediaProjectClient::kDownloadProject, "No project selected."},
                         Case{ZuMediaProjectClient::kDeleteProject, "No project selected."},
                         Case{ZuMediaProjectClient::kUploadProject, "No project loaded."}}) {
        SCOPED_TRACE(c.id);
        answerNextBox(QMessageBox::Ok);
        press(c.id);
        EXPECT_EQ(shownBoxes().last().title, QStringLiteral("CoVa Project"));
        EXPECT_EQ(shownBoxes().last().text, QLatin1String(c.text));
        EXPECT_EQ(value(c.id)->value(), 0.0);
    }
}

TEST_F(ProjectListTest, CreateNamesTheProjectThroughTheProjectInfo)
{
    makeList();
    showCloud(true);
    // The scripted project info supplies the name that the create action asks for, so no dialog
    // needs an answer.
    m_info.m_name = kListTune;
    press(ZuMediaProjectClient::kCreateProject);
    // Creating also opens the project, which is why saving and uploading become available without
    // any further step.
    ASSERT_NE(m_handler->currentProject(), nullptr);
    EXPECT_EQ(m_handler->currentProject()->nodeName(), kListTune);
    EXPECT_NE(rowOf(kListTune, m_session->userId(kAlice)), -1);
    EXPECT_TRUE(enabled(ZuMediaProjectClient::kSaveProject));
    EXPECT_TRUE(enabled(ZuMediaProjectClient::kUploadProject));
}

TEST_F(ProjectListTest, LocalDeleteClosesTheOpenProjectFirst)
{
    // Created through the client, which leaves the project open in the handler; the test needs
    // that state.
    ZuMediaProject* project = m_client->createProject(QStringLiteral("List Doomed"));
    ASSERT_NE(project, nullptr);
    const QString document = m_client->localProjectFile(project);
    ASSERT_TRUE(QFileInfo::exists(document));
    m_client->clearLocalProjectRecords();
    makeList();
    selectRow(rowOfDocument(document));
    EXPECT_TRUE(enabled(ZuMediaProjectClient::kDeleteProject));
    EXPECT_TRUE(enabled(ZuMediaProjectClient::kLoadProject));

    bool openWhileAsked = false;
    // The callback runs while the question is showing and records whether the project is still
    // open. Closing it any earlier would cost the user the open project even after answering No.
    answerNextBox(QMessageBox::Yes, [&] { openWhileAsked = m_handler->currentProject() != nullptr; });
    press(ZuMediaProjectClient::kDeleteProject);
    EXPECT_TRUE(openWhileAsked);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("CoVa Delete Project"));
    EXPECT_EQ(m_handler->currentProject(), nullptr);
    // The project's whole folder goes, while the projects folder above it has to stay.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(document).path()));
    EXPECT_TRUE(QFileInfo::exists(m_client->localProjectsFolder(kAlice)));
    for (CovaPojectTableItem* item : rows())
        EXPECT_NE(item->documentPath(), document);
}

// A local delete names the kept copies beside the project's file; they stay.
TEST_F(ProjectListTest, LocalDeleteLeavesTheKeptCopies)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("List Kept"));
    ASSERT_NE(project, nullptr);
    const QString document = m_client->localProjectFile(project);
    const QString kept = document + QStringLiteral(".unreadable");
    ASSERT_TRUE(writeFile(kept, "unread"));
    // Closed beforehand, so this test covers the deletion of a project that is not open.
    m_handler->closeProject();
    m_client->clearLocalProjectRecords();
    makeList();
    selectRow(rowOfDocument(document));
    answerNextBox(QMessageBox::Yes);
    press(ZuMediaProjectClient::kDeleteProject);
    ASSERT_EQ(shownBoxes().size(), 1);
    // The text must end with the path of the kept file, so nothing else may be listed after it.
    EXPECT_TRUE(shownBoxes().first().text.endsWith(
        QStringLiteral("\n\nThese kept copies of saved work stay where they are:\n") + kept))
        << shownBoxes().first().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(document));
    // Hidden entries are included so that a leftover dot file would be noticed too. The folder
    // itself remains because the kept copy still lies in it.
    EXPECT_EQ(QDir(QFileInfo(document).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(kept).fileName()});
    EXPECT_EQ(readFile(kept), QByteArray("unread"));
}

// Only a project folder of the local layout goes with its project.
TEST_F(ProjectListTest, DocumentsOutsideAProjectFolderAreKept)
{
    const QString root = m_client->localRoot();
    const QString userFolder = m_client->localUserFolder(QString());
    // The folder holding this document is the local root itself. Removing the document's folder,
    // as is done for a regular project, would take every local project with it.
    const QString inRoot = root + QStringLiteral("/Loose.mediaprj");
    const QString inUserFolder = userFolder + QStringLiteral("/Stray.mediaprj");
    ASSERT_TRUE(writeDocument(inRoot, QStringLiteral("Loose"), 910001));
    ASSERT_TRUE(writeDocument(inUserFolder, QStringLiteral("Stray"), 910002));
    makeList();
    for (const QString& document : {inRoot, inUserFolder}) {
        SCOPED_TRACE(document.toStdString());
        selectRow(rowOfDocument(document));
        // Two answers are needed: Yes to the question, then Ok to the message that names the
        // folder and leaves it in place.
        answerNextBox(QMessageBox::Yes);
        answerNextBox(QMessageBox::Ok);
        press(ZuMediaProjectClient::kDeleteProject);
        EXPECT_TRUE(shownBoxes().last().text.contains(QFileInfo(document).path()));
        EXPECT_TRUE(QFileInfo::exists(document));
    }
    EXPECT_TRUE(QFileInfo::exists(m_client->localProjectsFolder(kAlice)));
    // These documents lie outside any project folder and would otherwise appear as extra rows in
    // lists built by later tests.
    QFile::remove(inRoot);
    QFile::remove(inUserFolder);
    m_client->clearLocalProjectRecords();
}

} // namespace
