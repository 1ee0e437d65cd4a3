// Two friends tabs against one local service: alice finds carol and
// invites her, carol accepts from her inbox, alice sees the answer and,
// logged in again, the new friend, then ends the friendship. A program of its own: it changes
// friendships that other tests count on.
#include "support/cloudsession.h"
#include "support/testboxes.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendstabview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "views/zutablemodel.h"

#include <QCryptographicHash>
#include <QMessageBox>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kCarol = QStringLiteral("carol");

// One user's logged-in client, message centre and friends tab.
struct Desk
{
    std::unique_ptr<ZuMediaProjectClient> client;
    std::unique_ptr<CovaMessageCenter> center;
    std::unique_ptr<CovaFriendsTabView> tab;

    ~Desk()
    {
        tab.reset();
        center.reset();
        if (client)
            client->logout();
    }
};

CovaFriendTableItem* rowNamed(const QList<CovaFriendTableItem*>& rows, const QString& name)
{
    for (CovaFriendTableItem* row : rows) {
        if (row->text() == name)
            return row;
    }
    return nullptr;
}

void choose(QTableView* list, CovaFriendTableItem* row, const QList<CovaFriendTableItem*>& rows)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(rows.indexOf(row), 0),
                                            QItemSelectionModel::ClearAndSelect);
}

QList<CovaFriendTableItem*> messageRows(CovaFriendsMessageListView* list)
{
    QList<CovaFriendTableItem*> rows;
    for (ZuTableItem* item : list->model()->columnItems(0)) {
        if (auto* row = qobject_cast<CovaFriendTableItem*>(item))
            rows.append(row);
    }
    return rows;
}

class FriendsTabRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<CovaFriendTableItem*>();
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        CloudUser carol;
        carol.name = kCarol;
        carol.email = QStringLiteral("carol@example.org");
        carol.vendor = QStringLiteral("AWS");
        carol.account = QStringLiteral("standard");
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(CloudSession::password(kCarol).toUtf8(), QCryptographicHash::Md5).toHex());
        ASSERT_EQ(m_session->service().store().addUser(carol, digest, &m_carolId), CloudStore::Status::Ok);
    }

    void open(Desk* desk, const QString& name)
    {
        desk->client = m_session->makeClient();
        ASSERT_TRUE(logIn(desk->client.get(), name));
        desk->center = std::make_unique<CovaMessageCenter>(nullptr, desk->client.get());
        desk->tab = std::make_unique<CovaFriendsTabView>(nullptr, desk->client.get(), desk->center.get());
    }

    CloudSession* m_session = nullptr;
    qint64 m_carolId = 0;
};

TEST_F(FriendsTabRoundTripTest, InviteAcceptAndUnfriend)
{
    Desk alice;
    open(&alice, kAlice);
    ASSERT_FALSE(HasFatalFailure());

    // alice finds carol and invites her through the dialog.
    alice.tab->findUserAction();
    ASSERT_NE(alice.tab->searchView(), nullptr);
    alice.tab->searchView()->keywordEdit()->setText(kCarol);
    alice.tab->searchView()->actionTriggered();
    EXPECT_TRUE(alice.tab->searchView()->isHidden());
    CovaFriendsListView* found = alice.tab->friendsList();
    CovaFriendTableItem* carolRow = rowNamed(found->friendItems(), kCarol);
    ASSERT_NE(carolRow, nullptr);
    choose(found, carolRow, found->friendItems());
    ASSERT_TRUE(alice.tab->inviteButton()->isEnabled());
    alice.tab->inviteFriendAction();
    ASSERT_NE(alice.tab->messageDialog(), nullptr);
    alice.tab->messageDialog()->actionTriggered();
    EXPECT_EQ(m_session->successes(QStringLiteral("connectbuddy")), 1);

    // carol finds the request in her inbox and accepts it.
    Desk carol;
    open(&carol, kCarol);
    ASSERT_FALSE(HasFatalFailure());
    pollOnce(carol.client.get());
    EXPECT_EQ(carol.tab->inboxBadge()->text(), QStringLiteral("1"));
    carol.tab->inboxAction();
    carol.tab->inboxList()->updateList();
    const QList<CovaFriendTableItem*> inbox = messageRows(carol.tab->inboxList());
    CovaFriendTableItem* request = rowNamed(inbox, kAlice);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->messageType(), 9);
    choose(carol.tab->inboxList(), request, inbox);
    ASSERT_TRUE(carol.tab->acceptButton()->isEnabled());
    carol.tab->acceptFriendAction();
    ASSERT_NE(carol.tab->messageDialog(), nullptr);
    carol.tab->messageDialog()->actionTriggered();
    EXPECT_EQ(m_session->successes(QStringLiteral("connectbuddy")), 2);

    // alice's inbox counts the answer. The client reads its buddies once
    // per log-in: after the next one her friends include carol.
    pollOnce(alice.client.get());
    EXPECT_EQ(alice.tab->inboxBadge()->text(), QStringLiteral("1"));
    alice.client->logout();
    ASSERT_TRUE(logIn(alice.client.get(), kAlice));
    EXPECT_TRUE(alice.tab->profilesButton()->isDrawnOn());
    EXPECT_EQ(alice.tab->inboxBadge()->text(), QStringLiteral("1"));
    CovaFriendsListView* friends = alice.tab->friendsList();
    CovaFriendTableItem* friendRow = rowNamed(friends->friendItems(), kCarol);
    ASSERT_NE(friendRow, nullptr);
    EXPECT_EQ(friendRow->buddyType(), 3);
    choose(friends, friendRow, friends->friendItems());
    ASSERT_TRUE(alice.tab->unfriendButton()->isEnabled());

    answerNextBox(QMessageBox::Ok);
    alice.tab->unfriendFriendAction();
    ASSERT_FALSE(shownBoxes().isEmpty());
    EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Unfriend"));
    EXPECT_EQ(shownBoxes().last().text, QStringLiteral("Friendship deleted"));
    EXPECT_EQ(rowNamed(friends->friendItems(), kCarol), nullptr);
}

} // namespace
