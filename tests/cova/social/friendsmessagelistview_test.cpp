// The inbox and outbox lists against the local service, logged in as
// alice with mailboxes the test fills: which messages become rows named
// after whom, log-out and log-in, selection and row drawing.
#include "friendsfixture.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudservice.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
// Message type codes passed as the second argument of add. In these tests types 9 and 13 become
// rows, while type 1 never does.
constexpr int kChatLine = 1;
constexpr int kFriendRequest = 9;
constexpr int kInvitation = 13;
constexpr int kListWidth = 725;
constexpr int kListHeight = 540;
constexpr int kRowHeight = 60;
const QColor kLineColor(55, 55, 55);

class FriendsMessageListViewTest : public FriendsFixture
{
protected:
    // Keeps a borrowed pointer to the client before ownership passes to the caller, so tests can
    // put messages into its mailboxes through m_mail. The pointer is only good while that client
    // lives.
    std::unique_ptr<ZuMediaProjectClient> newClient() override
    {
        auto client = std::make_unique<MailClient>(nullptr, QStringList{m_session->service().serviceAddress()},
                                                   m_session->service().port(), QStringLiteral("cova"));
        m_mail = client.get();
        return client;
    }

    void SetUp() override
    {
        FriendsFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the user ids are looked up.
        if (HasFatalFailure())
            return;
        m_alice = userId(kAlice);
        m_bob = userId(kBob);
    }

    void TearDown() override
    {
        // The lists were built with raw pointers to the fixture's client and centre, so they go
        // first. Left to the member destructors, they would outlive the base TearDown.
        m_inbox.reset();
        m_outbox.reset();
        FriendsFixture::TearDown();
    }

    // Builds the inbox (flag true, with a header view) and the outbox (flag false, no header) and
    // fills both once. Mail added before this call shows up at once; mail added later needs
    // updateList or a signal.
    void makeLists()
    {
        m_inbox = std::make_unique<CovaFriendsMessageListView>(nullptr, m_client.get(), m_center.get(), true,
                                                               new ZuGuiHeaderView(Qt::Horizontal, nullptr));
        m_outbox = std::make_unique<CovaFriendsMessageListView>(nullptr, m_client.get(), m_center.get(), false,
                                                                nullptr);
        for (CovaFriendsMessageListView* list : {m_inbox.get(), m_outbox.get()}) {
            list->resize(kListWidth, kListHeight);
            list->setLineColor(kLineColor);
            list->updateList();
        }
    }

    // "name:id:text" per row.
    static QStringList rows(CovaFriendsMessageListView* list)
    {
        QStringList texts;
        for (ZuTableItem* item : list->model()->columnItems(0)) {
            // An item of another class gives a null cast and an empty text, so a wrong row type
            // shows up as a mismatch instead of a crash.
            auto* row = qobject_cast<CovaFriendTableItem*>(item);
            texts.append(QStringLiteral("%1:%2:%3").arg(item->text()).arg(item->id()).arg(row ? row->messageText()
                                                                                              : QString()));
        }
        return texts;
    }
    // Row 0 drawn into a wide image on black.
    static QImage paintFirstRow(CovaFriendsMessageListView* list)
    {
        // The image is 800 pixels wide and the row only 725, so ink drawn past the row's right
        // edge lands in the image and can be measured.
        QImage image(800, kRowHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, kListWidth, kRowHeight);
        // EXPECT is needed because ASSERT returns without a value and does not compile in a
        // function that returns an image.
        EXPECT_TRUE(list->paintItem(&painter, option, list->model()->index(0, 0)));
        return image;
    }

    MailClient* m_mail = nullptr;
    std::unique_ptr<CovaFriendsMessageListView> m_inbox;
    std::unique_ptr<CovaFriendsMessageListView> m_outbox;
    qint64 m_alice = 0;
    qint64 m_bob = 0;
};

// The mail is added out of time order, so the expected order comes from the fifth argument: dave
// at 200, bob at 300, then 400 and 500. The chat line at 100 and alice's message to herself at 600
// give no row. Sender 0 and an unknown sender both show the service's name with id 0. The outbox
// row is named after the receiver, carol.
TEST_F(FriendsMessageListViewTest, RowsAreNoticesOldestFirstNamedAfterTheOtherUser)
{
    m_mail->add(true, kFriendRequest, m_bob, m_alice, 300, QStringLiteral("be friends"));
    m_mail->add(true, kChatLine, m_bob, m_alice, 100, QStringLiteral("chat"));
    m_mail->add(true, kInvitation, m_world->dave, m_alice, 200, QStringLiteral("join"));
    m_mail->add(true, kInvitation, 0, m_alice, 400, QStringLiteral("from the service"));
    m_mail->add(true, kInvitation, 987654321, m_alice, 500, QStringLiteral("from nobody known"));
    m_mail->add(true, kInvitation, m_alice, m_alice, 600, QStringLiteral("to myself"));
    m_mail->add(false, kFriendRequest, m_alice, m_world->carol, 700, QStringLiteral("asked"));
    makeLists();

    const QString bob = QStringLiteral("%1").arg(m_bob);
    const QString dave = QStringLiteral("%1").arg(m_world->dave);
    const QString carol = QStringLiteral("%1").arg(m_world->carol);
    EXPECT_EQ(rows(m_inbox.get()), (QStringList{QStringLiteral("dave:") + dave + QStringLiteral(":join"),
                                                QStringLiteral("bob:") + bob + QStringLiteral(":be friends"),
                                                QStringLiteral("Orvanta:0:from the service"),
                                                QStringLiteral("Orvanta:0:from nobody known")}));
    EXPECT_EQ(rows(m_outbox.get()), QStringList{QStringLiteral("carol:") + carol + QStringLiteral(":asked")});

    // The row of a known user carries the codes and the profile.
    auto* daveRow = qobject_cast<CovaFriendTableItem*>(m_inbox->model()->item(0, 0));
    ASSERT_NE(daveRow, nullptr);
    EXPECT_EQ(daveRow->buddyType(), 2);
    EXPECT_EQ(daveRow->location(), QStringLiteral("Lyon"));
    EXPECT_EQ(daveRow->foregroundColor(), QColor(220, 220, 220));
    // Six messages were added to the inbox and four are left: messages() leaves out the chat line
    // and the message to herself, just as the rows do.
    EXPECT_EQ(m_inbox->messages().size(), 4);
}

TEST_F(FriendsMessageListViewTest, LogOutEmptiesAndLogInWaitsForARebuild)
{
    m_mail->add(true, kFriendRequest, m_bob, m_alice, 300, QStringLiteral("be friends"));
    makeLists();
    ASSERT_EQ(rows(m_inbox.get()).size(), 1);
    m_client->logout();
    EXPECT_TRUE(rows(m_inbox.get()).isEmpty());
    // The request is still in the mailbox, since it returns at the end of the test without being
    // added again. An explicit update while logged out must still give no rows.
    m_inbox->updateList();
    EXPECT_TRUE(rows(m_inbox.get()).isEmpty());

    // Logging in refills through the user list's change; the log-in alone does not.
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    // The log-in may already have refilled the list, so it is emptied by hand. Any row seen after
    // loginChanged would then come from that call alone.
    m_inbox->model()->clear();
    m_inbox->loginChanged();
    EXPECT_TRUE(rows(m_inbox.get()).isEmpty());
    emit m_client->projectBuddiesListChanged();
    EXPECT_EQ(rows(m_inbox.get()).size(), 1);
}

TEST_F(FriendsMessageListViewTest, MessagesRebuildTheList)
{
    makeLists();
    ASSERT_TRUE(rows(m_inbox.get()).isEmpty());
    // Adding only stores the message and returns it; the list hears of it when the centre is told
    // on the next line.
    ZuNetMessage* received = m_mail->add(true, kFriendRequest, m_bob, m_alice, 300, QStringLiteral("hi"));
    m_center->messageReceived(received);
    EXPECT_EQ(rows(m_inbox.get()).size(), 1);
    m_mail->add(false, kFriendRequest, m_alice, m_bob, 400, QStringLiteral("hello"));
    // The signal carries no message, so the new outbox row can only come from reading the mailbox
    // again.
    emit m_client->messageSent(nullptr);
    EXPECT_EQ(rows(m_outbox.get()).size(), 1);
}

// Notices from ids the service knows no user of: each id is asked for once
// in the session, however many rows and rebuilds name it.
TEST_F(FriendsMessageListViewTest, UnknownSendersAreAskedForOncePerSession)
{
    // The sender is 987000 + i % 4, so notice 5 comes from 987001 and each of the four ids sends
    // 25 notices.
    constexpr int kSenders = 4;
    constexpr int kNotices = 100;
    for (int i = 0; i < kNotices; ++i)
        m_mail->add(true, kInvitation, 987000 + i % kSenders, m_alice, 1000 + i, QStringLiteral("notice"));
    // The request count is cumulative, so the test compares against its value just before the
    // lists are built.
    const int before = requests("userbyid");
    makeLists();
    ASSERT_EQ(m_inbox->model()->rowCount(), kNotices);
    m_inbox->updateList();
    ZuNetMessage* another = m_mail->add(true, kInvitation, 987000, m_alice, 5000, QStringLiteral("one more"));
    m_center->messageReceived(another);
    EXPECT_EQ(m_inbox->model()->rowCount(), kNotices + 1);
    // The added notice has time 5000 and sorts last, so the first row is still the one from time
    // 1000.
    EXPECT_EQ(rows(m_inbox.get()).first(), QStringLiteral("Orvanta:0:notice"));
    // The builds show 100, 100 and 101 inbox rows, yet only four lookups may be made. Unsuccessful
    // lookups must therefore be remembered across rebuilds.
    EXPECT_EQ(requests("userbyid") - before, kSenders);
}

TEST_F(FriendsMessageListViewTest, ChatLinesLeaveTheListAsItIs)
{
    m_mail->add(true, kFriendRequest, m_bob, m_alice, 300, QStringLiteral("be friends"));
    makeLists();
    // The spy starts after makeLists so that the first fill is not counted. It watches this one
    // model object, so a rebuild has to reset the same model and not install a new one.
    QSignalSpy resets(m_inbox->model(), &QAbstractItemModel::modelReset);
    ZuNetMessage* line = m_mail->add(true, kChatLine, m_bob, m_alice, 400, QStringLiteral("hi"));
    m_center->messageReceived(line);
    EXPECT_EQ(resets.count(), 0);
    ZuNetMessage* notice = m_mail->add(true, kInvitation, m_bob, m_alice, 500, QStringLiteral("join"));
    m_center->messageReceived(notice);
    // The notice gives exactly one reset, which also proves that the spy would have seen one for
    // the chat line.
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(FriendsMessageListViewTest, SelectionAndNavigation)
{
    makeLists();
    // With an empty mailbox there is no first row and no selection to step from, so both calls
    // return null.
    EXPECT_EQ(m_inbox->firstItem(), nullptr);
    EXPECT_EQ(m_inbox->nextItem(), nullptr);
    m_mail->add(true, kFriendRequest, m_bob, m_alice, 100, QStringLiteral("first"));
    m_mail->add(true, kInvitation, m_world->dave, m_alice, 200, QStringLiteral("second"));
    m_inbox->updateList();

    QSignalSpy selected(m_inbox.get(), &CovaFriendsMessageListView::itemSelected);
    selectRow(m_inbox.get(), 0);
    ASSERT_EQ(selected.count(), 1);
    // takeFirst empties the spy, so each later count covers only the step just before it.
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>(), m_inbox->firstItem());
    EXPECT_EQ(m_inbox->nextItem()->messageText(), QStringLiteral("second"));

    // selectItem needs both id and name to match, and it announces only a change of row. Row 0 is
    // already selected, so this call stays silent.
    m_inbox->selectItem(m_bob, kBob);
    EXPECT_EQ(selected.count(), 0) << "the selected row again";
    m_inbox->selectItem(m_bob, QStringLiteral("bobby"));
    EXPECT_EQ(selected.count(), 0) << "the id alone does not match";
    m_inbox->selectItem(m_world->dave, QLatin1String(FriendsWorld::kDave));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).value<CovaFriendTableItem*>()->messageText(), QStringLiteral("second"));
    EXPECT_EQ(m_inbox->nextItem(), nullptr) << "after the last row";

    // Shown again, the list announces its selection.
    m_inbox->show();
    // Showing may announce more than once, so the test asks for at least one signal and reads the
    // last.
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.takeLast().at(0).value<CovaFriendTableItem*>()->messageText(), QStringLiteral("second"));
    m_inbox->hide();
}

TEST_F(FriendsMessageListViewTest, AShownScrollBarShortensDateTextAndSeparators)
{
    // Narrow letters: the shortened text ends within a few pixels of its room.
    const QString longText(300, QLatin1Char('i'));
    // Twelve rows of 60 pixels make 720, more than the list's height before or after the resize,
    // so the shown list needs its scroll bar.
    for (int i = 0; i < 12; ++i)
        m_mail->add(true, kFriendRequest, m_bob, m_alice, 100 + i, longText);
    makeLists();
    // Painted before the list is shown, so no bar takes any room yet.
    const QImage without = paintFirstRow(m_inbox.get());
    m_inbox->verticalScrollBar()->setFixedWidth(12);
    m_inbox->resize(kListWidth, kRowHeight * 2);
    m_inbox->show();
    // The bar appears and gets its width through event handling, so the test spins the event loop
    // until the list reports 12 pixels.
    ASSERT_TRUE(spinUntil([this] { return m_inbox->scrollBarWidth() == 12; }));
    const QImage with = paintFirstRow(m_inbox.get());

    const QRect text(250, 32, 550, 20);
    // The limit is 725 - 12 - 1 = 712. Without the bar the text runs past that column; with it the
    // text ends there or earlier. The name further left must not move.
    EXPECT_GT(lastInk(without, text), kListWidth - 12 - 1);
    EXPECT_LE(lastInk(with, text), kListWidth - 12 - 1);
    EXPECT_EQ(lastInk(with, QRect(10, 12, 240, 20)), lastInk(without, QRect(10, 12, 240, 20))) << "the name";

    // The separator at the second row's top stops the bar's width short of the viewport's right end.
    const QImage viewport = m_inbox->viewport()->grab().toImage();
    const int right = viewport.width() - 1;
    // Column right - 14 lies just outside the bar's 12 pixels and carries the line; right - 4 lies
    // inside them and must not.
    EXPECT_EQ(viewport.pixelColor(right - 14, kRowHeight), kLineColor);
    EXPECT_NE(viewport.pixelColor(right - 4, kRowHeight), kLineColor);
    m_inbox->hide();
}

// One pass has a centre but no client, the other a client but no centre. Either gap leaves the
// list without a model, so every call here has to cope with a null model and emit nothing.
TEST_F(FriendsMessageListViewTest, WithoutClientOrCentreTheListIsInert)
{
    for (bool withClient : {false, true}) {
        SCOPED_TRACE(withClient);
        CovaFriendsMessageListView list(nullptr, withClient ? m_client.get() : nullptr,
                                        withClient ? nullptr : m_center.get(), true, nullptr);
        QSignalSpy selected(&list, &CovaFriendsMessageListView::itemSelected);
        list.updateList();
        list.loginChanged();
        list.emitSelectedItem();
        list.selectItem(m_bob, kBob);
        EXPECT_EQ(list.model(), nullptr);
        EXPECT_EQ(list.firstItem(), nullptr);
        EXPECT_EQ(list.nextItem(), nullptr);
        EXPECT_EQ(list.selectedItem(), nullptr);
        EXPECT_EQ(selected.count(), 0);
    }
}

} // namespace
