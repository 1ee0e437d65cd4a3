// The friends page's side panel against the local service, logged in as
// alice, fed by a friends list as the friends tab wires them: the shared
// projects of the selected friend, the chat marker, the profile panel's
// texts, and rows that a rebuild frees while the panel holds them.
#include "friendsfixture.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covafriendinfoview.h"
#include "cova/social/covafriendprojectsview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessageview.h"
#include "cova/social/covafriendsview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/izuslideviewbutton.h"
#include "views/zuguiheaderview.h"
#include "views/zuslideviews.h"
#include "views/zutablemodel.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kFirstSong = QLatin1String(CloudSession::kProjectName);
const QString kCarol = QLatin1String(FriendsWorld::kCarol);
// The message type of a chat line, the same type that the tab's badges leave out of their count.
constexpr int kChatLine = 1;

// A friends list and the side panel share one page and are joined by itemSelected, so choosing a
// row in the list drives the panel as it does in the tab.
class FriendsViewTest : public FriendsFixture
{
protected:
    void SetUp() override
    {
        FriendsFixture::SetUp();
        // A failed ASSERT in the fixture only ends its own function, so without this return the
        // page would be built on a client that may not exist.
        if (HasFatalFailure())
            return;
        // As the friends tab builds its friends page.
        m_page = std::make_unique<QWidget>();
        // The page is the parent of the list and the panel and deletes both; m_list and m_view are
        // plain pointers that end with it.
        m_list = new CovaFriendsListView(m_page.get(), m_client.get(), m_center.get(),
                                         new ZuGuiHeaderView(Qt::Horizontal, nullptr));
        m_list->resize(725, 540);
        m_view = new CovaFriendsView(m_page.get(), m_client.get(), m_center.get(), 235, 616);
        m_view->move(732, 0);
        QObject::connect(m_list, &CovaFriendsListView::itemSelected, m_view, &CovaFriendsView::itemSelected);
        // The list is filled after the connection is made, so that the panel doesn't miss a row
        // announced while it fills.
        m_list->updateList();
    }

    void TearDown() override
    {
        // The page goes first because its widgets hold plain pointers to the fixture's client and
        // message centre.
        m_page.reset();
        FriendsFixture::TearDown();
    }

    CovaFriendTableItem* row(const QString& name) const { return friendRow(m_list, name); }
    // The name has to be on the list. For an unknown one row() has nothing to offer and indexOf()
    // gives -1, which is no row to choose.
    void select(const QString& name) { selectRow(m_list, m_list->friendItems().indexOf(row(name))); }
    QStringList sharedProjects() const
    {
        QStringList names;
        for (ZuTableItem* item : m_view->projectsView()->model()->columnItems(0))
            names.append(item->text());
        return names;
    }
    void receiveChatLine(qint64 sender)
    {
        // The message lives on the stack for this one call, so the tests look at its effects on
        // marker and rows, never at the message itself.
        ZuNetMessage line(kChatLine, quint64(sender), QStringLiteral("hi"), quint64(userId(kAlice)), 0);
        m_center->messageReceived(&line);
    }
    // The page is never shown, so isVisible() would be false whatever the panel did; isHidden()
    // reports the panel's own decision.
    bool markerShown() const { return !m_view->marker()->isHidden(); }

    std::unique_ptr<QWidget> m_page;
    CovaFriendsListView* m_list = nullptr;
    CovaFriendsView* m_view = nullptr;
};

TEST_F(FriendsViewTest, SharedProjectsFollowTheLiveFriend)
{
    // Each refill of the projects resets the model, so counting the resets tells a real refill
    // from a call that was skipped.
    QSignalSpy refills(m_view->projectsView()->model(), &QAbstractItemModel::modelReset);
    select(kBob);
    EXPECT_EQ(sharedProjects(), QStringList{kFirstSong});
    EXPECT_EQ(m_view->infoView()->nameLabel()->text(), kBob);
    const int afterFirst = refills.count();

    m_view->itemSelected(row(kBob));
    // The same row given again must not fill the projects a second time. The rebuild further down
    // differs: bob comes back as a new row, and the count has to grow.
    EXPECT_EQ(refills.count(), afterFirst) << "the same friend again";

    select(kCarol);
    EXPECT_TRUE(sharedProjects().isEmpty()) << "carol is in none of alice's projects";

    // A rebuild frees bob's row: the list hands the panel his new one.
    select(kBob);
    const QPointer<CovaFriendTableItem> freed = row(kBob);
    const int beforeAgain = refills.count();
    emit m_client->userListChanged();
    EXPECT_TRUE(freed.isNull());
    ASSERT_NE(row(kBob), nullptr);
    EXPECT_EQ(m_view->currentFriend(), row(kBob));
    // The information and projects panels each keep a friend of their own, so each must be moved
    // to the new row; one left behind would hold the freed one.
    EXPECT_EQ(m_view->projectsView()->currentFriend(), row(kBob));
    EXPECT_EQ(m_view->infoView()->currentFriend(), row(kBob));
    EXPECT_GT(refills.count(), beforeAgain);
    EXPECT_EQ(sharedProjects(), QStringList{kFirstSong});
}

TEST_F(FriendsViewTest, ServiceRowsAskForNoMembers)
{
    // A fresh client knows no members yet.
    std::unique_ptr<ZuMediaProjectClient> client = m_session->makeClient();
    ASSERT_TRUE(logIn(client.get(), kAlice));
    CovaFriendProjectsView projects(nullptr, client.get(), 225, 448);
    ZuTableModel model(nullptr, nullptr, 1);
    // This row never gets a user id, which is what sets it apart from bob's row below. There is
    // nobody to look up, so no request may go out.
    auto* service = new CovaFriendTableItem(&model, client.get());
    service->setText(QStringLiteral("Orvanta"));
    model.addItem(service, 0);
    const int before = requests("projectmembers");
    projects.setFriend(service);
    EXPECT_EQ(requests("projectmembers"), before);
    EXPECT_EQ(projects.model()->rowCount(), 0);

    auto* bob = new CovaFriendTableItem(&model, client.get());
    bob->setId(userId(kBob));
    model.addItem(bob, 0);
    projects.setFriend(bob);
    // bob has an id, so the members are now asked for. The check is for more requests, not an
    // exact number, because it depends on how many projects alice has.
    EXPECT_GT(requests("projectmembers"), before);
    EXPECT_EQ(projects.model()->rowCount(), 1);
    projects.setFriend(nullptr);
    EXPECT_EQ(projects.model()->rowCount(), 0);
}

TEST_F(FriendsViewTest, TheMarkerFollowsChatLinesWhileMessagesIsClosed)
{
    ASSERT_NE(m_view->marker(), nullptr);
    ASSERT_NE(m_view->messagesButton(), nullptr);
    select(kBob);
    EXPECT_FALSE(markerShown());

    // Any sender's line shows it while the chat is closed.
    receiveChatLine(m_world->dave);
    EXPECT_TRUE(markerShown());
    EXPECT_TRUE(row(QLatin1String(FriendsWorld::kDave))->newMessage());
    // The mark is set by hand, so that opening the chat has something to clear on the current
    // friend's row while dave's mark serves as the contrast.
    row(kBob)->setNewMessage(true);

    m_view->slideViews()->showView(m_view->chatView());
    EXPECT_FALSE(m_view->messagesButton()->isOff());
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(row(kBob)->newMessage()) << "the current friend's mark is cleared";
    EXPECT_TRUE(row(QLatin1String(FriendsWorld::kDave))->newMessage()) << "other marks stay";

    receiveChatLine(m_world->dave);
    // The line comes from dave and not from bob, whose chat is open: an open chat view keeps the
    // marker away whoever writes.
    EXPECT_FALSE(markerShown()) << "the chat is open";

    m_view->slideViews()->showView(m_view->infoView());
    receiveChatLine(userId(kBob));
    // Leaving the chat brings the marker back into use, this time for a line from the current
    // friend.
    EXPECT_TRUE(markerShown());
}

TEST_F(FriendsViewTest, FreedRowsAreNeverTouched)
{
    // Select, rebuild, open the chat, select another: the panel holds no freed row.
    select(kBob);
    // Each step after a rebuild makes the panel use its current friend again: opening the chat
    // clears that friend's mark, and choosing carol replaces him. A kept pointer to the old row
    // would be read here.
    emit m_client->userListChanged();
    m_view->slideViews()->showView(m_view->chatView());
    select(kCarol);
    EXPECT_EQ(m_view->currentFriend(), row(kCarol));
    emit m_client->userListChanged();
    m_view->slideButtonChanged(true);
    receiveChatLine(m_world->carol);
    EXPECT_EQ(m_view->currentFriend(), row(kCarol));
}

TEST_F(FriendsViewTest, ProfileTextsArePlainAndFitTheirLabels)
{
    ZuTableModel model(nullptr, nullptr, 1);
    // The row has no client, so the panel can show only the texts set below.
    auto* item = new CovaFriendTableItem(&model, nullptr);
    model.addItem(item, 0);
    item->setText(QStringLiteral("<b>x</b>"));
    // 200 wide letters can't fit the label, so the text has to be cut and end in dots.
    item->setBand(QString(200, QLatin1Char('B')));
    item->setAbout(QStringLiteral("<i>about</i> &amp; more"));
    CovaFriendInfoView* info = m_view->infoView();
    info->setFriend(item, false);

    EXPECT_EQ(info->nameLabel()->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(info->nameLabel()->textFormat(), Qt::PlainText);
    // The markup and "&amp;" come back unchanged. Text read as HTML would lose its tags and show a
    // single ampersand.
    EXPECT_EQ(info->aboutText()->toPlainText(), QStringLiteral("<i>about</i> &amp; more"));
    EXPECT_TRUE(info->bandLabel()->text().contains(QLatin1String("...")));
    // The cut text is measured in the label's own font and must stay narrower than the label.
    EXPECT_LT(QFontMetrics(info->bandLabel()->font()).horizontalAdvance(info->bandLabel()->text()),
              info->bandLabel()->width());
    EXPECT_TRUE(info->locationLabel()->text().isEmpty()) << "no location";

    info->setFriend(nullptr, false);
    EXPECT_TRUE(info->nameLabel()->text().isEmpty());
    EXPECT_TRUE(info->aboutText()->toPlainText().isEmpty());
}

TEST_F(FriendsViewTest, TheLocationNamesCityAndCountry)
{
    struct Case
    {
        const char* city;
        const char* country;
        const char* shown;
    };
    // The comma appears only between two filled parts: "Paris" and "France" give "Paris, France",
    // one alone stands without it, and two empty ones leave the label empty.
    const Case cases[] = {{"Paris", "France", "Paris, France"}, {"Paris", "", "Paris"}, {"", "France", "France"}, {"", "", ""}};
    ZuTableModel model(nullptr, nullptr, 1);
    auto* item = new CovaFriendTableItem(&model, nullptr);
    model.addItem(item, 0);
    for (const Case& c : cases) {
        item->setCity(QLatin1String(c.city));
        // setLocation() takes the country here; the label joins it to the city set above.
        item->setLocation(QLatin1String(c.country));
        m_view->infoView()->setFriend(item, false);
        EXPECT_EQ(m_view->infoView()->locationLabel()->text(), QLatin1String(c.shown));
    }
}

TEST_F(FriendsViewTest, TheInformationPanelReadsTheProfileAgainOnRequest)
{
    ZuTableModel model(nullptr, nullptr, 1);
    auto* item = new CovaFriendTableItem(&model, m_client.get());
    item->setId(m_world->dave);
    item->setText(QLatin1String(FriendsWorld::kDave));
    model.addItem(item, 0);
    // With false the panel shows what the row already holds, and this row has no city yet. The
    // call with true below reads the profile from the service first.
    m_view->infoView()->setFriend(item, false);
    EXPECT_TRUE(m_view->infoView()->locationLabel()->text().isEmpty());
    m_view->infoView()->setFriend(item, true);
    EXPECT_EQ(m_view->infoView()->locationLabel()->text(), QStringLiteral("Lyon"));
    EXPECT_EQ(m_view->infoView()->genresLabel()->text(), QStringLiteral("Rock"));
}

TEST_F(FriendsViewTest, TheMessageViewShowsTheOtherUserOfTheSelectedMessage)
{
    CovaFriendsMessageView view(nullptr, m_client.get(), m_center.get(), 235, 616);
    select(kBob);
    CovaFriendTableItem* bob = row(kBob);
    // This view is not connected to the list, so the selection is passed on by hand.
    view.itemSelected(bob);
    EXPECT_EQ(view.infoView()->nameLabel()->text(), kBob);
    EXPECT_EQ(view.projectsView()->model()->rowCount(), 1);
    EXPECT_EQ(view.chatView()->friendId(), quint64(userId(kBob)));

    // Null empties the profile and the projects; the chat keeps its friend.
    view.itemSelected(nullptr);
    EXPECT_TRUE(view.infoView()->nameLabel()->text().isEmpty());
    EXPECT_EQ(view.projectsView()->model()->rowCount(), 0);
    EXPECT_EQ(view.chatView()->friendId(), quint64(userId(kBob)));
}

TEST_F(FriendsViewTest, PanelsSitInTheirSlideViews)
{
    // Both kinds of side panel go through the same checks. The second one is created with the page
    // as parent, which deletes it.
    for (QWidget* side : std::initializer_list<QWidget*>{
             m_view, new CovaFriendsMessageView(m_page.get(), m_client.get(), m_center.get(), 235, 616)}) {
        auto* slides = side->findChild<ZuSlideViews*>();
        ASSERT_NE(slides, nullptr);
        EXPECT_EQ(slides->size(), QSize(235, 540));
        const QList<QWidget*> panels = {side->findChild<CovaFriendInfoView*>(),
                                        side->findChild<CovaFriendProjectsView*>(),
                                        side->findChild<CovaFriendChatView*>()};
        for (QWidget* panel : panels) {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->parentWidget(), slides);
            EXPECT_EQ(panel->size(), QSize(225, 448));
        }
        EXPECT_FALSE(panels.at(0)->isHidden()) << "the information panel is open";
        EXPECT_TRUE(panels.at(2)->isHidden());
        // Whichever panel is open, every button shows whole inside the border.
        for (QWidget* panel : panels) {
            // Opening a panel can move the buttons, so their places are checked again for each
            // open panel.
            slides->showView(panel);
            // Direct children only, because the panels are children of the slide views too and may
            // contain buttons of their own.
            const QList<QGuiOnOffButton*> buttons = slides->findChildren<QGuiOnOffButton*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_EQ(buttons.size(), 3);
            // QRect::bottom() is the last row inside the rectangle. With a height of 540 the
            // bottom border is row 539, so a button may reach row 538 at most.
            for (QGuiOnOffButton* button : buttons)
                EXPECT_LT(button->geometry().bottom(), slides->height() - 1) << button->text().toStdString();
        }
    }
}

} // namespace
