/*
 * Builds the surroundings the friends tests run in: a seeded session, a client logged in as alice
 * and a message centre over that client. Setup runs in that order and stops at the first fatal
 * failure, so later members can still be null then; teardown goes backwards. The free helpers find
 * and select rows by way of the list's items and model, and measure what was painted in an image.
 */
#include "friendsfixture.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"

#include <QImage>
#include <QTableView>

using namespace orvanta::test;

MailClient::~MailClient()
{
    // The threads call the overrides: they end before this part goes.
    stopThreads();
    // Both lists own the messages that add() put into them.
    qDeleteAll(m_received);
    qDeleteAll(m_sent);
}

// The mailbox keeps the message and the caller gets a borrowed pointer. Two messages with the same
// date also share their id, so tests that tell messages apart need distinct dates.
ZuNetMessage* MailClient::add(bool received, int type, qint64 sender, qint64 receiver, qint64 date,
                              const QString& text)
{
    auto* message = new ZuNetMessage(type, quint64(sender), text, quint64(receiver), 0);
    message->m_date = date;
    message->m_id = quint64(date);
    (received ? m_received : m_sent).append(message);
    return message;
}

FriendsFixture::FriendsFixture() = default;
FriendsFixture::~FriendsFixture() = default;

void FriendsFixture::SetUp()
{
    // The row pointer travels as a signal argument; registered, it can be stored by a signal spy
    // and read back from a QVariant.
    qRegisterMetaType<CovaFriendTableItem*>();
    m_session = CloudSession::instance();
    ASSERT_NE(m_session, nullptr);
    m_world = seedFriendsWorld(m_session);
    ASSERT_NE(m_world, nullptr);
    m_client = newClient();
    m_center = std::make_unique<CovaMessageCenter>(nullptr, m_client.get());
    ASSERT_TRUE(logIn(m_client.get(), QLatin1String(CloudSession::kAlice)));
}

void FriendsFixture::TearDown()
{
    // The centre was given a plain pointer to the client, so it has to go before the client does.
    m_center.reset();
    m_client.reset();
}

std::unique_ptr<ZuMediaProjectClient> FriendsFixture::newClient()
{
    return m_session->makeClient();
}

qint64 FriendsFixture::userId(const QString& name) const
{
    return m_session->userId(name);
}

int FriendsFixture::requests(const char* tag) const
{
    return m_session->requests(QLatin1String(tag));
}

CovaFriendTableItem* friendRow(CovaFriendsListView* list, const QString& name)
{
    // With equal names the first row wins.
    for (CovaFriendTableItem* item : list->friendItems()) {
        if (item->text() == name)
            return item;
    }
    return nullptr;
}

void selectRow(QTableView* list, int row)
{
    // A name that was not found arrives here as -1. The assertion leaves this helper only; the
    // calling test runs on, marked as failed.
    ASSERT_GE(row, 0);
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

int lastInk(const QImage& image, const QRect& area)
{
    // Scanning from the right lets the first hit be the answer. The area must lie inside the
    // image, because Qt returns an invalid colour for outside pixels and that would count as ink.
    for (int x = area.right(); x >= area.left(); --x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::black))
                return x;
        }
    }
    return -1;
}
