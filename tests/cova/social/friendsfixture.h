#pragma once

#include "support/cloudsession.h"
#include "support/friendsworld.h"

#include "cloud/zumediaprojectclient.h"

#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

class CovaFriendTableItem;
class CovaFriendsListView;
class CovaMessageCenter;
class QImage;
class QTableView;

// The service's client with mailboxes the test fills; the message id is
// the date.
class MailClient : public ZuMediaProjectClient
{
public:
    using ZuMediaProjectClient::ZuMediaProjectClient;
    ~MailClient() override;
    QList<ZuNetMessage*> receivedMessages() override { return m_received; }
    QList<ZuNetMessage*> sentMessages() override { return m_sent; }

    ZuNetMessage* add(bool received, int type, qint64 sender, qint64 receiver, qint64 date, const QString& text);

    QList<ZuNetMessage*> m_received;
    QList<ZuNetMessage*> m_sent;
};

// alice logged in to the local service among her friends (FriendsWorld),
// with a message centre over her client.
class FriendsFixture : public ::testing::Test
{
protected:
    FriendsFixture();
    ~FriendsFixture() override;
    void SetUp() override;
    // Subclasses drop their views first, then call this.
    void TearDown() override;
    // The client to log in; the session's plain one unless replaced.
    virtual std::unique_ptr<ZuMediaProjectClient> newClient();

    qint64 userId(const QString& name) const;
    int requests(const char* tag) const;

    orvanta::test::CloudSession* m_session = nullptr;
    const orvanta::test::FriendsWorld* m_world = nullptr;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    std::unique_ptr<CovaMessageCenter> m_center;
};

// The list's row of that name; null when there is none.
CovaFriendTableItem* friendRow(CovaFriendsListView* list, const QString& name);
// Selects the row as a click does.
void selectRow(QTableView* list, int row);
// The rightmost column of the area holding a pixel unlike black; -1 for none.
int lastInk(const QImage& image, const QRect& area);
