// The friends list against the local service, logged in as alice: which
// users each mode lists with which codes, hidden states and exclusions,
// selection, unread chat marks, and how rows are drawn.
#include "friendsfixture.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kCarol = QLatin1String(FriendsWorld::kCarol);
const QString kDave = QLatin1String(FriendsWorld::kDave);
const QString kErin = QLatin1String(FriendsWorld::kErin);
// Message types as the list tells them apart: the first marks the sender's row, the second leaves
// all rows unmarked.
constexpr int kChatLine = 1;
constexpr int kProjectChatLine = 2;
constexpr int kListWidth = 725;
constexpr int kListHeight = 540;
constexpr int kRowHeight = 60;
// Unlike both the black background and the dot colours, so a pixel of this colour can be taken for
// the row line.
const QColor kLineColor(55, 55, 55);

// The list is built over the fixture's client and message centre, so tests drive it from either
// side: through the client's searches, logout and signals, or through lines handed to the centre.
// Row pointers last until the next rebuild, which is why tests look rows up by name again instead
// of keeping them.
class FriendsListViewTest : public FriendsFixture
{
protected:
    void SetUp() override
    {
        FriendsFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_list = std::make_unique<CovaFriendsListView>(nullptr, m_client.get(), m_center.get(),
                                                       new ZuGuiHeaderView(Qt::Horizontal, nullptr));
        m_list->resize(kListWidth, kListHeight);
        m_list->setLineColor(kLineColor);
    }

    void TearDown() override
    {
        // The list points at both the centre and the client, so it is destroyed before the base
        // teardown frees them.
        m_list.reset();
        FriendsFixture::TearDown();
    }

    // "name:code" per row, in row order.
    QStringList rows() const
    {
        QStringList texts;
        for (CovaFriendTableItem* row : m_list->friendItems())
            texts.append(QStringLiteral("%1:%2").arg(row->text()).arg(row->buddyType()));
        return texts;
    }
    CovaFriendTableItem* row(const QString& name) const { return friendRow(m_list.get(), name); }
    // An unlisted name gives a null row, whose index is -1, and selectRow then fails the test
    // instead of selecting something else.
    void select(const QString& name) { selectRow(m_list.get(), m_list->friendItems().indexOf(row(name))); }
    // The line enters at the message centre, not at the list, so the connection between the two is
    // tested as well. It lives on the stack and is gone on return; the marks therefore have to be
    // set during the call.
    void receive(int type, qint64 sender)
    {
        ZuNetMessage line(type, quint64(sender), QStringLiteral("hi"), quint64(userId(kAlice)), 0);
        m_center->messageReceived(&line);
    }
    qint64 bobId() const { return userId(kBob); }
    // One row drawn by the list into a wide image on black.
    QImage paintRow(const QString& name)
    {
        // The image is larger than the row on purpose. Its 800 columns against the list's 725 show
        // text running past the edge, and the two extra pixel rows catch the line at y 60,
        // directly below a row that covers y 0 to 59.
        QImage image(800, kRowHeight + 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, kListWidth, kRowHeight);
        const int index = m_list->friendItems().indexOf(row(name));
        EXPECT_TRUE(m_list->paintItem(&painter, option, m_list->model()->index(index, 0)));
        return image;
    }

    std::unique_ptr<CovaFriendsListView> m_list;
};

TEST_F(FriendsListViewTest, ModesStatesAndExclusionsChooseTheRows)
{
    // The exclusion list takes addresses of these local records, so they are declared outside the
    // loop that uses them. Both carry bob's id; only the first also carries his name, which
    // separates a match on both from a match on the id alone.
    ZuMediaProjectBuddy bob(kBob, quint64(bobId()), false);
    ZuMediaProjectBuddy otherBob(QStringLiteral("bobby"), quint64(bobId()), false);
    struct Case
    {
        const char* what;
        int mode;
        QList<CovaBuddyType> hidden;
        QList<ZuMediaProjectBuddy*> excluded;
        QStringList rows;
    };
    const auto state = [](int code) { return static_cast<CovaBuddyType>(code); };
    // Codes in the expected rows: 0 no friendship, 1 asked by alice, 2 asking alice, 3 friends.
    const Case cases[] = {
        {"buddies: friends, asked and asking", 1, {}, {}, {"bob:3", "carol:1", "dave:2"}},
        {"the friends page hides both pending states", 1, {state(2), state(1)}, {}, {"bob:3"}},
        {"bob excluded by id and name", 1, {}, {&bob}, {"carol:1", "dave:2"}},
        {"same id, other name: still listed", 1, {}, {&otherBob}, {"bob:3", "carol:1", "dave:2"}},
        {"mode 0 is empty", 0, {}, {}, {}},
        {"an unknown mode is empty", 7, {}, {}, {}},
        {"search results: no friendship", 2, {}, {}, {"erin:0"}},
    };
    // One search before the loop is enough: mode 2 lists what the client found last, and the mode
    // 1 cases show that those results do not leak into the buddy list.
    m_client->searchUsers(kErin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets all three inputs, empty ones included, so nothing set for an earlier
        // case remains in force.
        m_list->setHiddenStates(c.hidden);
        m_list->setExcludedBuddies(c.excluded);
        m_list->setListMode(c.mode);
        EXPECT_EQ(rows(), c.rows);
    }
}

// Found users pass the hidden states as every row does: the friends page
// (both pending states hidden) lists found friends and strangers only.
TEST_F(FriendsListViewTest, SearchResultsPassTheHiddenStates)
{
    const auto state = [](int code) { return static_cast<CovaBuddyType>(code); };
    const QList<CovaBuddyType> friendsPage{state(2), state(1)};
    struct Case
    {
        const char* what;
        QString found;
        QList<CovaBuddyType> hidden;
        QStringList rows;
    };
    // The last case shows that states are hidden one by one: with 2 hidden, carol's code 1 still
    // passes, while the friends page's pair removes her.
    const Case cases[] = {
        {"a friend", kBob, friendsPage, {"bob:3"}},
        {"a user alice asked", kCarol, friendsPage, {}},
        {"a user who asked alice", kDave, friendsPage, {}},
        {"no friendship", kErin, friendsPage, {"erin:0"}},
        {"alice asked, nothing hidden", kCarol, {}, {"carol:1"}},
        {"asked alice, nothing hidden", kDave, {}, {"dave:2"}},
        {"only the asking state hidden", kCarol, {state(2)}, {"carol:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_list->setHiddenStates(c.hidden);
        m_client->searchUsers(c.found);
        // The mode is already 2 from the second round on; the rows must still follow the latest
        // search rather than keep the previous one.
        m_list->setListMode(2);
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(FriendsListViewTest, RowsCarryNameIdOnlineAndProfile)
{
    m_list->updateList();
    CovaFriendTableItem* bob = row(kBob);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->id(), bobId());
    EXPECT_EQ(bob->name(), kBob);
    EXPECT_EQ(bob->onlineType(), 0);
    EXPECT_EQ(bob->foregroundColor(), QColor(240, 240, 240));
    EXPECT_EQ(bob->alignment(), 128);
    EXPECT_EQ(bob->instruments(), QLatin1String(FriendsWorld::kBobInstruments));
    EXPECT_EQ(bob->band(), QLatin1String(FriendsWorld::kBobBand));
    // Bob is the first of the buddy rows, so row 0 must give the same values through the model's
    // roles as his item gives directly. Role 262 yields the instruments; 263 yields no valid
    // value.
    const QModelIndex index = m_list->model()->index(0, 0);
    EXPECT_EQ(CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kBuddyTypeRole)), 3);
    EXPECT_EQ(index.data(262).toString(), QLatin1String(FriendsWorld::kBobInstruments));
    EXPECT_FALSE(index.data(263).isValid());

    // Compact rows read no profile.
    m_list->setCompactRows(true);
    m_list->updateList();
    ASSERT_NE(row(kBob), nullptr);
    EXPECT_TRUE(row(kBob)->instruments().isEmpty());
}

TEST_F(FriendsListViewTest, MetadataInTheBuddyRecordsCostsNoRequest)
{
    // Taken before the first rebuild, so a request from either of the two would show. Asking once
    // per row would add six: three rows, built twice.
    const int before = requests("getmeta");
    m_list->updateList();
    m_list->updateList();
    ASSERT_EQ(rows().size(), 3);
    // Proves that the profile did reach the row; without it, an unchanged counter could also mean
    // that no metadata was read at all.
    EXPECT_EQ(row(kDave)->location(), QStringLiteral("Lyon"));
    EXPECT_EQ(requests("getmeta"), before);
}

TEST_F(FriendsListViewTest, SelectingARowAnnouncesItOnce)
{
    m_list->updateList();
    QSignalSpy selected(m_list.get(), &CovaFriendsListView::itemSelected);
    select(kCarol);
    ASSERT_EQ(selected.count(), 1);
    // takeFirst also empties the spy, so the counts below start from zero again.
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>(), row(kCarol));
    // The row is current already, so selecting it again changes nothing and must stay silent.
    // Reading selectedItem must be silent too.
    select(kCarol);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(m_list->selectedItem(), row(kCarol));
    EXPECT_EQ(selected.count(), 0);

    // Shown again, the list announces its selection.
    m_list->showEvent(nullptr);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>(), row(kCarol));
}

TEST_F(FriendsListViewTest, ARebuildFreesTheRowsAndLogOutEmpties)
{
    m_list->updateList();
    // A QPointer turns null when its object is deleted, which makes the freeing of the row
    // observable.
    QPointer<CovaFriendTableItem> bob = row(kBob);
    ASSERT_FALSE(bob.isNull());
    emit m_client->userListChanged();
    // Checked right after the signal, with no event loop in between: the rebuild and the deletion
    // both happen inside the emit, and a deferred deletion would fail here.
    EXPECT_TRUE(bob.isNull());
    EXPECT_EQ(rows().size(), 3);

    m_client->logout();
    EXPECT_TRUE(rows().isEmpty());
    // A rebuild asked for after logout must not bring the old rows back.
    m_list->updateList();
    EXPECT_TRUE(rows().isEmpty());
}

// After a rebuild the view shows the user chosen before, on the new row,
// and says so; a user no longer listed leaves nothing chosen.
TEST_F(FriendsListViewTest, ARebuildKeepsTheChosenUserChosenOrNone)
{
    m_list->updateList();
    select(kCarol);
    QPointer<CovaFriendTableItem> before = row(kCarol);
    QSignalSpy selected(m_list.get(), &CovaFriendsListView::itemSelected);
    emit m_client->userListChanged();
    EXPECT_TRUE(before.isNull());
    // Exactly one announcement for the whole rebuild: clearing the old rows must not report an
    // empty selection on the way to the new row.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>(), row(kCarol));
    const int carol = m_list->friendItems().indexOf(row(kCarol));
    // The chosen row is kept in two places, the model's own number and the view's selection model,
    // and both have to name carol's new row.
    EXPECT_EQ(m_list->model()->selectedRow(), carol);
    EXPECT_TRUE(m_list->selectionModel()->isSelected(m_list->model()->index(carol, 0)));

    // The client's own record has the id and the name that the row was made from, both of which an
    // exclusion compares.
    ZuMediaProjectBuddy* carolRecord = m_client->buddyById(quint64(m_world->carol));
    ASSERT_NE(carolRecord, nullptr);
    m_list->setExcludedBuddies({carolRecord});
    ASSERT_EQ(selected.count(), 1);
    // Losing the chosen user is announced once, with a null item, so receivers of itemSelected
    // have to expect null.
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>(), nullptr);
    EXPECT_EQ(m_list->model()->selectedRow(), -1);
    EXPECT_FALSE(m_list->selectionModel()->hasSelection());
    EXPECT_EQ(m_list->selectedItem(), nullptr);

    // Nothing chosen: a rebuild says nothing.
    m_list->updateList();
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(FriendsListViewTest, ChatLinesMarkTheSendersOtherRows)
{
    m_list->updateList();
    select(kBob);
    struct Step
    {
        const char* what;
        int type;
        qint64 sender;
        bool bobMarked;
        bool daveMarked;
    };
    // The steps build on each other, with bob selected throughout. Dave's project line comes
    // first, while he is still unmarked; after his chat line in the third step his mark stays,
    // since no step selects him.
    const Step steps[] = {
        {"a project chat line marks nobody", kProjectChatLine, m_world->dave, false, false},
        {"the selected row is not marked", kChatLine, bobId(), false, false},
        {"another row is", kChatLine, m_world->dave, false, true},
        {"a second line changes nothing more", kChatLine, m_world->dave, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        receive(s.type, s.sender);
        EXPECT_EQ(row(kBob)->newMessage(), s.bobMarked);
        EXPECT_EQ(row(kDave)->newMessage(), s.daveMarked);
        EXPECT_FALSE(row(kCarol)->newMessage());
    }
}

TEST_F(FriendsListViewTest, FullRowsDrawDotTextsAndMark)
{
    m_list->updateList();
    // Set on the row directly, so the drawing is tested without a message or a selection playing a
    // part.
    row(kBob)->setNewMessage(true);
    const QImage full = paintRow(kBob);
    EXPECT_EQ(full.pixelColor(15, 20), QColor(64, 64, 64)) << "bob's offline dot";
    // lastInk gives -1 for an empty area, so reaching the area's left edge is enough to prove that
    // something was drawn in it.
    EXPECT_GE(lastInk(full, QRect(28, 12, 230, 20)), 28) << "name";
    EXPECT_GE(lastInk(full, QRect(250, 12, 250, 20)), 250) << "instruments";
    EXPECT_GE(lastInk(full, QRect(500, 12, 250, 20)), 500) << "band";
    // Dividing by the pixel ratio turns the image's size into the units the painter uses; a mark
    // of 40 pixels at ratio 2 takes up 20.
    const QSize image = m_list->newMessageImage().size() / m_list->newMessageImage().devicePixelRatio();
    // An empty size would leave the mark's area below without pixels to examine.
    ASSERT_FALSE(image.isEmpty());
    // The mark leaves half its width free at the right edge: 20 wide, it starts at 725 - 30 = 695
    // and ends ten pixels short of 725. It is centred on y 30, the middle of the row.
    const int markLeft = kListWidth - int(image.width() * 1.5);
    EXPECT_GE(lastInk(full, QRect(markLeft, 30 - image.height() / 2, image.width(), image.height())), markLeft)
        << "unread mark";
    EXPECT_EQ(full.pixelColor(100, kRowHeight), kLineColor) << "row line";

    row(kDave)->setOnlineType(1);
    EXPECT_EQ(paintRow(kDave).pixelColor(15, 20), QColor(0, 166, 255)) << "dave's online dot";

    // No rebuild follows, so the switch must take effect at the next painting. Bob still has his
    // texts and his mark in the item; their absence in the image is due to the compact drawing
    // alone.
    m_list->setCompactRows(true);
    const QImage compact = paintRow(kBob);
    EXPECT_EQ(compact.pixelColor(15, 20), QColor(Qt::black)) << "no dot";
    EXPECT_GE(lastInk(compact, QRect(10, 0, 200, kRowHeight)), 10) << "the name";
    // The height stops one pixel short of the row's end, and the area starts right of the name's.
    EXPECT_EQ(lastInk(compact, QRect(250, 0, kListWidth - 250, kRowHeight - 1)), -1)
        << "no profile texts, no mark";
}

// The service tells a user's presence only where there is a friendship: a
// user found by a search without one shows no dot rather than a grey one.
TEST_F(FriendsListViewTest, SearchResultsShowOnlyThePresenceTheServiceTold)
{
    struct Case
    {
        const char* name;
        QColor dot;
    };
    // Bob is a friend and offline, so his dot is grey; erin's pixel keeps the black of the
    // background, meaning that no dot was drawn.
    const Case cases[] = {
        {CloudSession::kBob, QColor(64, 64, 64)},
        {FriendsWorld::kErin, QColor(Qt::black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_client->searchUsers(QLatin1String(c.name));
        m_list->setListMode(2);
        // Fatal because painting an unlisted name would go on with an invalid index.
        ASSERT_NE(row(QLatin1String(c.name)), nullptr);
        EXPECT_EQ(paintRow(QLatin1String(c.name)).pixelColor(15, 20), c.dot);
    }
}

// The same row is painted before and after the bar appears, and the two images are compared. Three
// rows need 180 pixels: a height of 80 forces the bar, the full 540 removes it.
TEST_F(FriendsListViewTest, AShownScrollBarShortensTheRightColumnAndLines)
{
    m_list->updateList();
    // Narrow letters: the shortened texts end within a few pixels of their room.
    row(kBob)->setBand(QString(300, QLatin1Char('i')));
    row(kBob)->setInstruments(QString(300, QLatin1Char('i')));
    const QImage without = paintRow(kBob);

    // Enough rows, or too little room, show the bar.
    m_list->verticalScrollBar()->setFixedWidth(12);
    m_list->resize(kListWidth, kRowHeight + 20);
    m_list->show();
    // The bar appears through layout events, not during the resize call, so the test waits until
    // the list reports the new width; painting earlier could still use the old one.
    ASSERT_TRUE(spinUntil([this] { return m_list->scrollBarWidth() == 12; }));
    const QImage with = paintRow(kBob);

    // The band's area of 250 pixels from 500 ends at column 749; less the bar's 12 that is 737.
    // Without the bar the text has to pass this column, or the check with the bar would prove
    // nothing.
    const int bandEnd = lastInk(without, QRect(500, 12, 300, 20));
    EXPECT_GT(bandEnd, 737);
    EXPECT_LE(lastInk(with, QRect(500, 12, 300, 20)), 737);
    EXPECT_EQ(lastInk(with, QRect(250, 12, 250, 20)), lastInk(without, QRect(250, 12, 250, 20)))
        << "the middle column keeps its width";
    // Column 719 lies in the last twelve of the row's 725, where the bar goes, so its line pixel
    // disappears. Column 711 is just left of the bar, which starts at 713, and keeps its line.
    EXPECT_EQ(without.pixelColor(kListWidth - 6, kRowHeight), kLineColor);
    EXPECT_EQ(with.pixelColor(kListWidth - 6, kRowHeight), QColor(Qt::black));
    EXPECT_EQ(with.pixelColor(kListWidth - 14, kRowHeight), kLineColor);

    m_list->resize(kListWidth, kListHeight);
    // The reserved width has to return to zero once all rows fit again.
    ASSERT_TRUE(spinUntil([this] { return m_list->scrollBarWidth() == 0; }));
}

TEST_F(FriendsListViewTest, WithoutClientTheListIsInert)
{
    // Centre given, but no client and no header: no model is made, and each call below has to
    // return without using one.
    CovaFriendsListView list(nullptr, nullptr, m_center.get(), nullptr);
    QSignalSpy selected(&list, &CovaFriendsListView::itemSelected);
    list.setListMode(1);
    list.updateList();
    list.loginChanged();
    list.setColumnColor(0, Qt::red);
    list.setColumnTitle(0, QStringLiteral("x"));
    list.showEvent(nullptr);
    EXPECT_EQ(list.model(), nullptr);
    EXPECT_EQ(list.selectedItem(), nullptr);
    EXPECT_TRUE(list.friendItems().isEmpty());
    EXPECT_EQ(selected.count(), 0);
    // Handed to the list directly, a real line and then a null one. There are no rows to check
    // afterwards, so coming through both calls without a crash is the whole test.
    ZuNetMessage line(kChatLine, quint64(bobId()), QStringLiteral("hi"), 0, 0);
    list.messageReceived(&line);
    list.messageReceived(nullptr);
}

} // namespace
