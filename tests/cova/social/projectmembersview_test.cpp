// The members column of the projects page against the local service,
// logged in as alice: the list of the project selected in the browser, the
// comment marker, the remove button's rule and the removal dialog.
#include "support/cloudsession.h"
#include "support/scriptedprojectinfo.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguitableview.h"
#include "cova/social/covabuddytableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covamessageitem.h"
#include "cova/social/covamessagelistview.h"
#include "cova/social/covaprojectchatview.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojecttabview.h"
#include "cova/social/covaprojecttreeview.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/izuslideviewbutton.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"
#include "views/zuslideviews.h"
#include "views/zutablemodel.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kFirstSong = QLatin1String(CloudSession::kProjectName);
// The message type that raises the marker and adds a bubble in these tests. The marker test sends
// type 1 as its counter-example.
constexpr int kProjectComment = 2;

// Every test gets a new client, message centre and page on the one shared session, so the widgets
// start fresh while what was stored at the service stays from test to test. The page is handed raw
// pointers to the client, m_info and the centre, which is why it is built last and dropped first.
class ProjectMembersViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        // With m_canOpen off, a press on open leaves the handler without a project, so a test here
        // decides by openProject or createProject what is open.
        m_info.m_canOpen = false;
        m_client = m_session->makeClient();
        m_center = std::make_unique<CovaMessageCenter>(nullptr, m_client.get());
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_page = std::make_unique<CovaProjectTabView>(nullptr, m_client.get(), &m_info, m_center.get(), true);
        // The members column starts at x 732 and is 235 wide, so it covers 732 to 966 of these 968
        // pixels. Its height is the full 616.
        m_page->resize(968, 616);
        ASSERT_NE(members(), nullptr);
        // Several tests use row(kFirstSong) without a null check, so set-up ends only once the
        // browser lists that row.
        ASSERT_TRUE(spinUntil([this] { return row(kFirstSong) != nullptr; }));
    }

    // GoogleTest runs this even when an assertion stopped SetUp halfway, so each step must cope
    // with a member that was never set: reset and delete accept null, and the handler is checked
    // before use.
    void TearDown() override
    {
        // The page goes before the project is closed, so none of its widgets has to react to the
        // close, and before the centre and client it was given.
        m_page.reset();
        if (m_handler)
            m_handler->closeProject();
        m_center.reset();
        m_client.reset();
        delete m_handler;
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        // A static function has no fixture, so the session is fetched again. Null is the case at
        // which SetUp already gave up, and then there is nothing to drop.
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
    }

    CovaProjectMembersView* members() const { return m_page->membersView(); }
    CovaProjectTreeView* browser() const { return m_page->projectTreeView(); }
    // Gives the first cloud row of that name, or null. The isCloudProject test passes over a row
    // for a local copy that carries the same name.
    ZuMediaProjectTreeItem* row(const QString& name) const
    {
        for (ZuMediaProjectTreeItem* item : browser()->treeView()->projectItems()) {
            if (item->text() == name && item->isCloudProject())
                return item;
        }
        return nullptr;
    }
    // Selects the row as a click does.
    void selectInBrowser(ZuMediaProjectTreeItem* item)
    {
        // Two steps are needed: the first moves the tree's selection, by name and id together
        // because names may repeat, and the second runs the browser's reaction to it. The item
        // must not be null.
        browser()->treeView()->selectProjectItem(item->text(), item->id());
        browser()->projectItemSelected(item);
    }

    // The names come in model order, so a position in this list is also the row number in the
    // table. selectMember relies on that.
    QStringList memberNames() const
    {
        QStringList names;
        for (ZuTableItem* item : members()->model()->columnItems(0))
            names.append(item->text());
        return names;
    }
    int requests(const QString& tag) { return m_session->requests(tag); }
    // Neither the id nor the pairing with the owner has to exist at the service; only the owner's
    // name is looked up there. Id and owner are set before setProject, because the handler's
    // listeners compare them as soon as the project arrives.
    ZuMediaProject* openProject(qint64 id, const QString& owner)
    {
        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("Open"));
        project->setProjectId(id);
        project->setOwner(owner, quint64(m_session->userId(owner)));
        m_handler->setProject(project);
        return project;
    }
    void selectMember(const QString& name)
    {
        const int index = memberNames().indexOf(name);
        // A failed ASSERT in a helper returns from the helper alone. The calling test goes on with
        // nobody selected and fails at its own expectations.
        ASSERT_GE(index, 0);
        // As a click does: a single-item table takes no selectRow.
        members()->tableView()->selectionModel()->setCurrentIndex(members()->model()->index(index, 0),
                                                                  QItemSelectionModel::ClearAndSelect);
    }
    void receiveComment()
    {
        // The message goes straight to the centre, with no request to the service and no poll. It
        // lives on the stack, so it is valid just for the length of the messageReceived call. Bob
        // is the sender, as alice is the one logged in.
        ZuNetMessage comment(kProjectComment, quint64(m_session->userId(kBob)), QStringLiteral("hi"), 0,
                             quint64(m_session->projectId()));
        m_center->messageReceived(&comment);
    }

    CloudSession* m_session = nullptr;
    // The guarded pointer turns null if the handler is destroyed elsewhere, so TearDown neither
    // closes a project on a dead handler nor deletes it twice.
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    std::unique_ptr<CovaMessageCenter> m_center;
    ScriptedProjectInfo m_info;
    std::unique_ptr<CovaProjectTabView> m_page;
};

// One of the two collaborators is enough to make this fail if the view builds anything: the passes
// are a centre without a client, then a client without a centre. Every slot is then called once to
// show that none of them assumes the child widgets exist.
TEST_F(ProjectMembersViewTest, WithoutClientOrCentreTheViewIsEmpty)
{
    for (bool withClient : {false, true}) {
        SCOPED_TRACE(withClient);
        CovaProjectMembersView view(nullptr, browser(), withClient ? m_client.get() : nullptr,
                                    withClient ? nullptr : m_center.get(), 235, 616);
        EXPECT_TRUE(view.children().isEmpty());
        view.projectSelected(row(kFirstSong));
        view.mediaProjectLoaded(nullptr);
        view.updateList();
        view.loginChanged();
        view.removeBuddyFromProjectAction();
        // In the first pass the view was given this very centre, so the message would reach it if
        // the constructor had connected to the centre before checking the client.
        receiveComment();
        EXPECT_TRUE(view.children().isEmpty());
        EXPECT_EQ(view.projectId(), 0);
    }
}

TEST_F(ProjectMembersViewTest, TheColumnIsBuiltBesideTheBrowser)
{
    // The parts stack up in the column's own coordinates: the panels take y 30 to 569, and the
    // button starts at 578, eight pixels below them. The table is smaller than the panel area, by
    // 10 in width and 64 in height.
    EXPECT_EQ(members()->geometry(), QRect(732, 0, 235, 616));
    EXPECT_EQ(members()->slideViews()->geometry(), QRect(0, 30, 235, 540));
    EXPECT_EQ(members()->removeButton()->pos(), QPoint(0, 578));
    EXPECT_EQ(members()->removeButton()->text(), QStringLiteral("Remove Friend from Project"));
    EXPECT_FALSE(members()->removeButton()->isEnabled()) << "nobody chosen";
    EXPECT_EQ(members()->tableView()->size(), QSize(225, 476));
    EXPECT_FALSE(members()->tableView()->isHidden());
    EXPECT_TRUE(members()->chatView()->isHidden());
    EXPECT_FALSE(members()->chatView()->isEnabled());
    EXPECT_TRUE(members()->commentsButton()->isOff());
    EXPECT_TRUE(members()->marker()->isHidden());
    // The marker is centred on the button with two separate integer halvings. For heights 21 and 8
    // that gives 10 - 4 = 6, so the expectation must halve in the same way.
    EXPECT_EQ(members()->marker()->y(), members()->commentsButton()->height() / 2 - members()->marker()->height() / 2);
    EXPECT_TRUE(memberNames().isEmpty());
    // "Project Comments" shows whole inside the border, whichever panel is open.
    for (QWidget* panel : {static_cast<QWidget*>(members()->tableView()), static_cast<QWidget*>(members()->chatView())}) {
        members()->slideViews()->showView(panel);
        // QRect::bottom is the last row inside the rectangle. With panels 540 high the button may
        // reach row 538 at most, which leaves row 539 to the border.
        EXPECT_LT(members()->commentsButton()->widget()->geometry().bottom(), members()->slideViews()->height() - 1);
    }
}

TEST_F(ProjectMembersViewTest, TheSelectedProjectListsItsMembersOnce)
{
    ZuMediaProjectTreeItem* song = row(kFirstSong);
    ASSERT_NE(song, nullptr);
    selectInBrowser(song);
    EXPECT_EQ(members()->projectId(), song->id());
    EXPECT_TRUE(memberNames().contains(kBob));
    EXPECT_TRUE(members()->chatView()->isEnabled());
    EXPECT_EQ(members()->chatView()->projectId(), quint64(song->id()));
    // Taken after the first selection, so that the later comparison counts just the requests
    // caused by selecting the same project again.
    const int asked = requests(QStringLiteral("projectmembers"));

    // bob's row: id, text, colours, offline code.
    CovaBuddyTableItem* bob = nullptr;
    for (ZuTableItem* item : members()->model()->columnItems(0)) {
        if (item->text() == kBob)
            bob = qobject_cast<CovaBuddyTableItem*>(item);
    }
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->id(), m_session->userId(kBob));
    EXPECT_EQ(bob->foregroundColor(), QColor(204, 204, 204));
    // The width of -1 leaves the row's width unset; the hint fixes the height alone, at 50.
    EXPECT_EQ(bob->sizeHint(), QSize(-1, 50));
    EXPECT_EQ(bob->onlineType(), 0);
    EXPECT_EQ(bob->buddyType(), 3);

    // The same project again: no refill, the chat told again.
    QSignalSpy resets(members()->model(), &QAbstractItemModel::modelReset);
    // The chat is moved off the project first. Otherwise the id it kept from the first selection
    // would satisfy the check below even if nobody told it anything.
    members()->chatView()->setProjectId(0);
    selectInBrowser(song);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(requests(QStringLiteral("projectmembers")), asked);
    EXPECT_EQ(members()->chatView()->projectId(), quint64(song->id()));

    // A track row changes nothing.
    auto* track = new ZuMediaProjectTreeItem(nullptr);
    track->setTrack(true);
    // The id differs from the song's, so a view that took the track for a project would show a
    // changed projectId.
    track->setId(song->id() + 1);
    members()->chatView()->setProjectId(0);
    members()->projectSelected(track);
    // Null is ignored like the track and does not empty the view. The chat keeps the 0 set above,
    // which shows that neither call reached it.
    members()->projectSelected(nullptr);
    track->release();
    EXPECT_EQ(members()->projectId(), song->id());
    EXPECT_EQ(members()->chatView()->projectId(), 0u);
}

// A project the browser chooses without a click (here the one just
// created and opened) takes the members and the comments along.
TEST_F(ProjectMembersViewTest, AProjectChosenWithoutAClickTakesTheCommentsAlong)
{
    selectInBrowser(row(kFirstSong));
    // The chat has to start on another project, so that the id checked after createProject is a
    // real change.
    ASSERT_EQ(members()->chatView()->projectId(), quint64(m_session->projectId()));
    // The time in milliseconds keeps the name apart from projects that earlier runs or tests left
    // at the service.
    const QString name = QStringLiteral("Other %1").arg(QDateTime::currentMSecsSinceEpoch());
    ZuMediaProject* other = m_client->createProject(name);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(browser()->treeView()->selectedProjectItem(), nullptr);
    EXPECT_EQ(browser()->treeView()->selectedProjectItem()->text(), name);
    EXPECT_EQ(members()->projectId(), other->projectId());
    EXPECT_EQ(members()->chatView()->projectId(), quint64(other->projectId()));
    // The list is refilled for the new project and comes out empty: alice as its owner is not
    // listed as a member.
    EXPECT_TRUE(memberNames().isEmpty());

    // A rebuild of the browser keeps the choice and tells nobody again.
    QSignalSpy selected(browser(), &CovaProjectTreeView::projectSelected);
    browser()->updateList();
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(ProjectMembersViewTest, TheCommentMarkerFollowsThePanels)
{
    ZuMediaProjectTreeItem* song = row(kFirstSong);
    selectInBrowser(song);
    // The row is marked before the steps begin, and the last line of the test expects the mark
    // gone. Opening the comments in the third step is what has to clear it.
    song->setNewMessages(true);
    struct Step
    {
        const char* what;
        int type;          // message received, 0 for none
        bool openComments; // -> comments panel, else members panel
        bool marker;
    };
    // The steps build on each other and must keep their order. The second leaves the marker
    // showing, so the third, which brings no message, proves that opening the comments hides it;
    // the fourth proves that it stays hidden while they are open.
    const Step steps[] = {
        {"a chat line of another kind", 1, false, false},
        {"a comment while members show", kProjectComment, false, true},
        {"comments opened", 0, true, false},
        {"a comment while comments show", kProjectComment, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // One branch is cast to QWidget so that the two different pointer types of the conditional
        // have a common type.
        members()->slideViews()->showView(step.openComments ? static_cast<QWidget*>(members()->chatView())
                                                            : members()->tableView());
        if (step.type == kProjectComment) {
            receiveComment();
        } else if (step.type != 0) {
            ZuNetMessage line(step.type, 1, QStringLiteral("x"), 2, 0);
            m_center->messageReceived(&line);
        }
        // The page is never shown in this test, so isVisible would be false for every child.
        // isHidden tells whether the marker itself was hidden, whatever its window does.
        EXPECT_EQ(!members()->marker()->isHidden(), step.marker);
    }
    EXPECT_FALSE(row(kFirstSong)->hasNewMessages());
}

// Comments arrived and the user scrolled back: choosing the project again
// shows its comments anew, in order, scrolled to the newest.
TEST_F(ProjectMembersViewTest, CommentsChosenAgainShowFromTheNewest)
{
    constexpr int kComments = 12;
    // The page must be shown here, because Qt puts off laying out hidden widgets and the scroll
    // range this test waits for comes from that layout.
    m_page->show();
    ZuMediaProjectTreeItem* song = row(kFirstSong);
    selectInBrowser(song);
    CovaProjectChatView* chat = members()->chatView();
    members()->slideViews()->showView(chat);
    // bob's comments, waiting at the service for alice's next poll.
    QStringList sent;
    for (int i = 0; i < kComments; ++i) {
        sent << QStringLiteral("comment %1").arg(i);
        CloudMessage comment;
        comment.senderId = m_session->userId(kBob);
        comment.receiverId = m_session->userId(kAlice);
        comment.projectId = m_session->projectId();
        comment.type = kProjectComment;
        comment.text = sent.last();
        // The added index keeps the dates rising even if the whole loop runs within one
        // millisecond, so the order of the comments is fixed.
        comment.date = QDateTime::currentMSecsSinceEpoch() + i;
        ASSERT_GT(m_session->service().store().queueMessage(comment), 0);
    }
    // Compares the last twelve bubbles, as the project may hold older comments. While fewer have
    // arrived the start is negative, for example 5 - 12 = -7, and mid returns the whole shorter
    // list, which cannot equal what was sent.
    const auto lastBubbles = [chat] {
        QStringList texts;
        for (CovaMessageItem* item : chat->listView()->items())
            texts << item->textLabel()->text();
        return texts.mid(texts.size() - kComments);
    };
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    // Each round polls once more. The text and the scroll range are both awaited, because the
    // bubbles can be in the list before the layout has given the bar a range.
    ASSERT_TRUE(spinUntil([&] {
        pollOnce(m_client.get());
        return lastBubbles() == sent && bar->maximum() > 0;
    }));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Stands for the user scrolling back. It also makes the final check meaningful, as the bar was
    // at its maximum before.
    bar->setValue(0);

    selectInBrowser(song);
    EXPECT_EQ(chat->projectId(), quint64(song->id()));
    EXPECT_EQ(lastBubbles(), sent);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ProjectMembersViewTest, OnlyTheOwnerOfTheShownOpenProjectMayRemove)
{
    ZuMediaProjectTreeItem* song = row(kFirstSong);
    selectInBrowser(song);
    // The id is kept as a number, while the row itself is looked up again in each pass after
    // projects were closed and loaded.
    const qint64 songId = song->id();
    struct Case
    {
        const char* what;
        QString owner;  // empty: no open project
        qint64 openId;
        bool enabled;
    };
    // Each step loads or closes a project, which updates the button.
    const Case cases[] = {
        {"bob owns the open project", kBob, songId, false},
        {"alice's other project is open", kAlice, songId + 1000, false},
        {"alice's shown project is open", kAlice, songId, true},
        {"no open project", QString(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every pass starts from a closed project, so the last case, which opens nothing, still
        // gets its update from a close.
        m_handler->closeProject();
        if (!c.owner.isEmpty())
            openProject(c.openId, c.owner);
        // A load clears the selection and switches the button off.
        EXPECT_EQ(members()->model()->selectedRow(), -1);
        EXPECT_FALSE(members()->removeButton()->isEnabled());
        // The browser chose the loaded project's row: the song's members again.
        selectInBrowser(row(kFirstSong));
        selectMember(kBob);
        EXPECT_EQ(members()->removeButton()->isEnabled(), c.enabled);
    }
}

TEST_F(ProjectMembersViewTest, TheRemovalDialogNamesTheMemberAndTheOpenProject)
{
    ZuMediaProjectTreeItem* song = row(kFirstSong);
    selectInBrowser(song);
    openProject(song->id(), kAlice);
    members()->removeBuddyFromProjectAction();
    EXPECT_EQ(members()->removalDialog(), nullptr);

    selectMember(kBob);
    members()->removeBuddyFromProjectAction();
    // A guarded pointer, so that the end of the test can see whether this dialog was destroyed.
    QPointer<CovaMessageDialogView> first = members()->removalDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), m_page.get());
    EXPECT_EQ(first->size(), m_page->size());
    EXPECT_EQ(first->messageType(), 17);
    EXPECT_EQ(first->senderId(), quint64(m_session->userId(kAlice)));
    EXPECT_EQ(first->receiverId(), quint64(m_session->userId(kBob)));
    EXPECT_EQ(first->projectId(), quint64(song->id()));
    // The frame is centred over the browser and not over the whole page. A browser 725 by 616 at x
    // 0 puts the centre at 724 / 2 = 362 and 615 / 2 = 307, with integer division as in
    // QRect::center.
    const QRect browserBox = browser()->geometry();
    EXPECT_EQ(first->innerFrame()->geometry().center(),
              QPoint(browserBox.x() / 2 + (browserBox.width() - 1) / 2, (browserBox.height() - 1) / 2));
    EXPECT_FALSE(first->isHidden());

    members()->removeBuddyFromProjectAction();
    // The test runs no event loop between the two calls, so the old dialog has to be deleted
    // directly; one left to deleteLater would still be alive here.
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(members()->removalDialog(), nullptr);
}

TEST_F(ProjectMembersViewTest, CommentsAfterLoggingOutAndInTouchOnlyLiveRows)
{
    selectInBrowser(row(kFirstSong));
    m_client->logout();
    ASSERT_TRUE(spinUntil([this] { return browser()->treeView()->projectItems().isEmpty(); }));
    EXPECT_TRUE(memberNames().isEmpty());
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    ASSERT_TRUE(spinUntil([this] { return row(kFirstSong) != nullptr; }));
    // No row is selected by the test after the second log-in, so bob's return shows that the page
    // chose the project and filled the members by itself.
    EXPECT_TRUE(spinUntil([this] { return memberNames().contains(kBob); }));
    // The log-out emptied the tree, so this is a new row object. Opening the comments must clear
    // the mark on it and not touch the row selected before the log-out.
    row(kFirstSong)->setNewMessages(true);
    members()->slideViews()->showView(members()->chatView());
    EXPECT_FALSE(row(kFirstSong)->hasNewMessages());
}

} // namespace
