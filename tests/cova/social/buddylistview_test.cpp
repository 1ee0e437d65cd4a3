// The buddy list against the local service, logged in as alice: the three
// lists, the friendship codes and their "BuddyState", the friendship and
// project invitations with their boxes, and the selection across rebuilds.
#include "support/cloudsession.h"
#include "support/friendsworld.h"
#include "support/testboxes.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "controls/zuguitableview.h"
#include "cova/social/covabuddylistview.h"
#include "cova/social/covabuddytableitem.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zutablemodel.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// Drives the buddy list only through the client's values and the table's selection, then checks
// rows, boxes and the requests that reached the service. The fixture seeds the users, logs in a
// client of its own and builds the view on top of it. Service, users and request counts are shared
// with other tests, so the tests compare counts with an earlier reading instead of fixed numbers.
// Prompts and boxes open inside setValue, so their answers are queued beforehand.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kCarol = QLatin1String(FriendsWorld::kCarol); // alice asked, no answer
const QString kDave = QLatin1String(FriendsWorld::kDave);   // dave asked alice, no answer
const QString kErin = QLatin1String(FriendsWorld::kErin);   // no friendship

// The service's client; lists the first of alice's buddies twice on demand.
class DoublingClient : public ZuMediaProjectClient
{
public:
    using ZuMediaProjectClient::ZuMediaProjectClient;
    // The threads call the overrides: they end before this part goes.
    ~DoublingClient() override { stopThreads(); }
    QList<ZuMediaProjectBuddy*> buddies() override
    {
        QList<ZuMediaProjectBuddy*> list = ZuMediaProjectClient::buddies();
        // The same pointer is added a second time, not a copy. The check for an empty list is
        // needed because first() requires an element.
        if (m_doubleFirst && !list.isEmpty())
            list.append(list.first());
        return list;
    }
    // Off until a test sets it, so the other tests see the list just as the service gives it.
    bool m_doubleFirst = false;
};

// Keeps its own client instead of using the session's, because the list of buddies has to be
// altered in one test.
class BuddyListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        // The friendships must exist before the log-in and the first list, or rows would be
        // missing.
        ASSERT_TRUE(seedOnce());
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_client = std::make_unique<DoublingClient>(nullptr, QStringList{m_session->service().serviceAddress()},
                                                    m_session->service().port(), QStringLiteral("cova"));
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_view = std::make_unique<CovaBuddyListView>(nullptr, m_client.get());
    }

    void TearDown() override
    {
        // The view borrows the client, so it goes first. The project is closed while the client
        // still exists, and the handler itself goes last.
        m_view.reset();
        if (m_handler)
            m_handler->closeProject();
        m_client.reset();
        delete m_handler;
    }

    // carol, dave and erin as the friends views find them: the same users
    // for every test of the program.
    bool seedOnce() { return seedFriendsWorld(m_session) != nullptr; }

    QGuiValue* value(int id) const { return m_client->valueById(id); }
    // Sets the shared value rather than calling the view, so each test also covers the path from
    // the value to the list.
    void setMode(double position) { value(ZuMediaProjectClient::kBuddies)->setValue(position); }

    // The names are in row order, so an index in this list is also the row number in the model.
    QStringList rowNames() const
    {
        QStringList names;
        for (ZuTableItem* item : m_view->model()->columnItems(0))
            names.append(item->text());
        return names;
    }
    // Gives the first row with this name, or null if there is none or the item is of another type.
    // Callers assert the result when the row is in doubt.
    CovaBuddyTableItem* row(const QString& name) const
    {
        for (ZuTableItem* item : m_view->model()->columnItems(0)) {
            if (item->text() == name)
                return qobject_cast<CovaBuddyTableItem*>(item);
        }
        return nullptr;
    }
    void select(const QString& name)
    {
        const int index = rowNames().indexOf(name);
        // The assertion leaves only this helper, so a test goes on after a missing name, though it
        // is marked as failed.
        ASSERT_GE(index, 0) << name.toStdString();
        // As a click does: a single-item table takes no selectRow.
        m_view->tableView()->selectionModel()->setCurrentIndex(m_view->model()->index(index, 0),
                                                                  QItemSelectionModel::ClearAndSelect);
    }

    // Counts over the whole run of the program, so a test takes a reading first and compares it
    // with a later one.
    int requests(const QString& tag) { return m_session->requests(tag); }

    // Opens a project of the cloud id owned by the user.
    void openProject(qint64 id, const QString& owner, qint64 ownerId)
    {
        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("Open"));
        project->setProjectId(id);
        // Id and owner are set before the handler gets the project, so whoever is told of it sees
        // the complete data.
        project->setOwner(owner, quint64(ownerId));
        m_handler->setProject(project);
    }

    // The image as drawn on the black test background.
    static QImage onBlack(const QPixmap& pixmap)
    {
        // The images may have transparent parts. Drawing them on black in the same format as the
        // test image lets the two be compared pixel by pixel.
        QImage image(pixmap.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, pixmap);
        return image;
    }

    CloudSession* m_session = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<DoublingClient> m_client;
    std::unique_ptr<CovaBuddyListView> m_view;
};

TEST_F(BuddyListViewTest, TheBuddiesValueChoosesTheList)
{
    struct Case
    {
        double position;
        int mode;
    };
    // The results fit three equal parts of the range: 0.34 times 3 is 1.02 and gives 1, and 0.67
    // gives 2.01 and so 2. The full value 1.0 would give 3 but stays at the last list.
    const Case cases[] = {{0.2, 0}, {0.34, 1}, {0.67, 2}, {1.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        setMode(c.position);
        EXPECT_EQ(m_view->mode(), c.mode);
    }
    // Members of no open project, then search results without a search.
    EXPECT_TRUE(rowNames().isEmpty());
    setMode(0.0);
    // Without a search text mode 0 has nothing to show, so the empty list is the expected start
    // for the search below.
    EXPECT_TRUE(m_client->lastSearchText().isEmpty());
    EXPECT_TRUE(rowNames().isEmpty());

    // Own buddies: friendship and presence codes and colours.
    setMode(0.34);
    struct Row
    {
        QString name;
        int buddyType;
        QColor text;
    };
    // A confirmed friendship has code 3. An open request has code 1 whichever side asked, so carol
    // and dave look alike here; only the "BuddyState" value tells them apart.
    const Row rows[] = {
        {kBob, 3, QColor(60, 217, 208)},
        {kCarol, 1, QColor(232, 158, 239)},
        {kDave, 1, QColor(232, 158, 239)},
    };
    EXPECT_EQ(rowNames().size(), 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        CovaBuddyTableItem* item = row(r.name);
        ASSERT_NE(item, nullptr);
        const QModelIndex index = m_view->model()->index(rowNames().indexOf(r.name), 0);
        // The role holds a type of its own rather than a plain int, so codeOf is needed to get at
        // the number.
        EXPECT_EQ(index.data(CovaBuddyTableItem::kBuddyTypeRole).userType(), qMetaTypeId<CovaBuddyType>());
        EXPECT_EQ(CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kBuddyTypeRole)), r.buddyType);
        EXPECT_EQ(index.data(CovaBuddyTableItem::kOnlineTypeRole).userType(), qMetaTypeId<CovaBuddyOnlineType>());
        EXPECT_EQ(CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kOnlineTypeRole)), 0);
        EXPECT_EQ(item->foregroundColor(), r.text);
        EXPECT_EQ(item->alignment(), 128);
    }

    // A search fills mode 0.
    setMode(0.0);
    answerNextInput(kErin);
    value(ZuMediaProjectClient::kSearchBuddies)->setValue(1.0);
    // The value is back at zero after the search, ready to start the next one.
    EXPECT_EQ(value(ZuMediaProjectClient::kSearchBuddies)->value(), 0.0);
    EXPECT_EQ(rowNames(), QStringList{kErin});
    // Search results also contain users without any friendship, and those have code 0.
    EXPECT_EQ(row(kErin)->buddyType(), 0);
    EXPECT_EQ(row(kErin)->foregroundColor(), QColor(230, 230, 230));
}

TEST_F(BuddyListViewTest, BuddyStateFollowsTheSelectedFriendship)
{
    const int invitesBefore = requests(QStringLiteral("connectbuddy"));
    setMode(0.34);
    QGuiValue* state = value(ZuMediaProjectClient::kBuddyState);
    // Nothing is selected yet, and that reads as zero, like no friendship at all.
    EXPECT_EQ(state->value(), 0.0);
    struct Case
    {
        QString name;
        double state;
    };
    // The direction of a request shows here: 0.26 when alice asked, 0.51 when she was asked, and
    // 1.0 for mutual friends.
    const Case cases[] = {{kBob, 1.0}, {kCarol, 0.26}, {kDave, 0.51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        select(c.name);
        EXPECT_EQ(state->value(), c.state);
        ASSERT_NE(m_view->selectedBuddy(), nullptr);
        EXPECT_EQ(m_view->selectedBuddy()->m_name, c.name);
    }
    // No invitation went out for the view's own changes.
    EXPECT_EQ(requests(QStringLiteral("connectbuddy")), invitesBefore);
    // The view writes "BuddyState" on each selection, and a user's change to the same value can
    // send an invitation. The view's own writes must not be taken for the user's.
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(BuddyListViewTest, AMutualFriendIsNotInvitedAgain)
{
    const int invitesBefore = requests(QStringLiteral("connectbuddy"));
    setMode(0.34);
    select(kBob);
    answerNextBox(QMessageBox::Ok);
    // Selecting bob has set the value to 1.0, so 0.8 is a real change, as if the user had moved
    // the switch.
    value(ZuMediaProjectClient::kBuddyState)->setValue(0.8);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().at(0).title, QStringLiteral("CoVa Connect"));
    EXPECT_EQ(shownBoxes().at(0).text, QStringLiteral("You are already friends with bob."));
    EXPECT_EQ(requests(QStringLiteral("connectbuddy")), invitesBefore);
}

TEST_F(BuddyListViewTest, ProjectInvitationChecksInOrder)
{
    // The members of a project are known for the projects the client listed.
    ASSERT_FALSE(m_client->cloudProjects().isEmpty());
    setMode(0.34);
    const qint64 alice = m_session->userId(kAlice);
    const qint64 bob = m_session->userId(kBob);
    struct Case
    {
        const char* what;
        qint64 projectOwner;  // 0: no project open
        QString selected;
        QString text;
    };
    // Each case passes the checks of the ones before it and fails at the next, so the text of the
    // box shows which rule was reached. The first has bob selected to show that the missing
    // project is noticed before anything else.
    const Case cases[] = {
        {"no project", 0, kBob, QStringLiteral("No active project loaded.")},
        {"nobody selected", alice, QString(), QStringLiteral("No buddy selected.")},
        // bob is a member too: the owner rule comes first.
        {"someone else's project", bob, kBob,
         QStringLiteral("You are not the owner of this project. Only the owner can invite members.")},
        {"already a member", alice, kBob, QStringLiteral("bob is already a member of this project.")},
    };
    // Other tests of the program invite through the same service.
    const int addsBefore = requests(QStringLiteral("addmember"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_handler->closeProject();
        if (c.projectOwner != 0)
            openProject(m_session->projectId(), c.projectOwner == alice ? kAlice : kBob, c.projectOwner);
        // The table and the model each keep a selection. Both are cleared, or the case with nobody
        // selected would still find the buddy of the case before.
        m_view->tableView()->clearSelection();
        m_view->model()->setSelectedRow(-1);
        if (!c.selected.isEmpty())
            select(c.selected);
        // The boxes shown add up over the loop, so each case expects exactly one more than before.
        const int before = shownBoxes().size();
        answerNextBox(QMessageBox::Ok);
        value(ZuMediaProjectClient::kInviteBuddy)->setValue(1.0);
        // A refused invitation resets the value too, so the next case can set it to 1.0 as a new
        // change.
        EXPECT_EQ(value(ZuMediaProjectClient::kInviteBuddy)->value(), 0.0);
        ASSERT_EQ(shownBoxes().size(), before + 1);
        EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Invite to Project"));
        EXPECT_EQ(shownBoxes().last().text, c.text);
    }
    // All four cases are refused by the client, so no request may have reached the service.
    EXPECT_EQ(requests(QStringLiteral("addmember")), addsBefore);
}

TEST_F(BuddyListViewTest, LoggedOutEveryValueButTheListChoiceIsSwitchedOff)
{
    m_client->logout();
    ASSERT_TRUE(spinUntil([this] { return !m_client->isLoggedIn(); }));
    EXPECT_TRUE(rowNames().isEmpty());
    for (int id : {ZuMediaProjectClient::kBuddyState, ZuMediaProjectClient::kSearchBuddies,
                   ZuMediaProjectClient::kInviteBuddy}) {
        SCOPED_TRACE(id);
        // Logging out may have disabled the value already. Enabling it first proves that the
        // change itself is rejected and switches it off again.
        value(id)->setEnabled(true);
        value(id)->setValue(1.0);
        EXPECT_EQ(value(id)->value(), 0.0);
        EXPECT_FALSE(value(id)->isEnabled());
    }
    setMode(0.34);
    EXPECT_EQ(m_view->mode(), 1);
    // The choice of list keeps its value, unlike the three above, though no rows can be shown.
    EXPECT_EQ(value(ZuMediaProjectClient::kBuddies)->value(), 0.34);
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(BuddyListViewTest, TheRememberedNameSelectsItsLastRow)
{
    setMode(0.34);
    m_client->m_doubleFirst = true;
    const QString first = rowNames().value(0);
    // The flag alone changes nothing on screen; the rows are built again here, now with the
    // doubled entry.
    m_view->updateList();
    ASSERT_EQ(rowNames().count(first), 2);
    // The helper picks the first of the two rows. The view remembers a name and not a row, so
    // rebuilding moves the selection to the last: with rows A, B, C, A it would go from 0 to 3.
    select(first);
    m_view->updateList();
    const int last = rowNames().lastIndexOf(first);
    EXPECT_EQ(m_view->model()->selectedRow(), last);
    // The table's selection is checked along with the model's row, since the two are kept
    // separately and have to agree.
    EXPECT_TRUE(m_view->tableView()->selectionModel()->isSelected(m_view->model()->index(last, 0)));
    EXPECT_EQ(m_view->tableView()->selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(BuddyListViewTest, DecorationsSitAtTheirPlaces)
{
    setMode(0.34);
    m_view->show();
    const int bobRow = rowNames().indexOf(kBob);
    const int carolRow = rowNames().indexOf(kCarol);
    QPixmap offline;
    QPixmap buddy;
    QPixmap invite;
    ASSERT_TRUE(offline.load(QStringLiteral(":/images/buddyoffline.png")));
    ASSERT_TRUE(buddy.load(QStringLiteral(":/images/buddy.png")));
    ASSERT_TRUE(invite.load(QStringLiteral(":/images/invite.png")));
    struct Case
    {
        int row;
        const QPixmap* mark;
    };
    // Both rows have the same mark on the left, and the right one depends on the friendship: one
    // picture for a friend, another for an open request.
    const Case cases[] = {{bobRow, &buddy}, {carolRow, &invite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QStyleOptionViewItem option;
        // The rectangle starts at 10 and not at 0, so a position that ignored the row's own offset
        // would be found out.
        option.rect = QRect(0, 10, 200, 40);
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        const int indent = m_view->paintDecoration(&painter, option, m_view->model()->index(c.row, 0));
        // Painting has to end before the image is read and compared.
        painter.end();
        // The value returned is the room taken on the left, which equals the width of the first
        // mark.
        EXPECT_EQ(indent, offline.width());
        // The mark is centred in the 40 pixel row and the result cut to whole pixels: a height of
        // 15 would give 22.5 and so 22.
        const int top = int((40 - offline.height()) * 0.5 + 10);
        EXPECT_EQ(image.copy(0, top, offline.width(), offline.height()), onBlack(offline));
        const QImage mark = onBlack(*c.mark);
        const int markTop = int((40 - c.mark->height()) * 0.5 + 10);
        // The right mark ends before the space kept for the scroll bar. With a width of 16 and a
        // margin of 10 it would start at 174.
        EXPECT_EQ(image.copy(200 - c.mark->width() - m_view->scrollBarMargin(), markTop, c.mark->width(),
                             c.mark->height()),
                  mark);
    }
    // Without a painter nothing is drawn and no indent is reported, even for a valid row.
    EXPECT_EQ(m_view->paintDecoration(nullptr, QStyleOptionViewItem(), m_view->model()->index(bobRow, 0)), 0);
}

} // namespace
