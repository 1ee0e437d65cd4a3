// The friend row: profile texts from the metadata (given, fetched once, or
// none), the message fields, the unread mark's repaint and the date text.
#include "friendsfixture.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covafriendtableitem.h"
#include "views/zutablemodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace orvanta::test;

namespace {

// The row's profile texts in key order, then the city (the profile page's "city").
QStringList profileTexts(const CovaFriendTableItem& row)
{
    // The position in this list is what the expected lists below rely on: index 0 is the location,
    // index 4 the band and index 7 the city. A getter moved here shifts each of those
    // expectations.
    return {row.location(), row.language(), row.instruments(), row.about(),
            row.band(),     row.skills(),   row.genre(),       row.city()};
}

class FriendTableItemTest : public FriendsFixture
{
protected:
    // The tests compare two readings of this count instead of its absolute value, so requests made
    // before the first reading, during set-up for example, do not matter.
    int metaRequests() const { return requests("getmeta"); }

    ZuTableModel m_model{nullptr, nullptr, 1};
};

TEST_F(FriendTableItemTest, ProfileTextsComeFromTheMetadata)
{
    // Eight empty strings, one for each getter in profileTexts(). The list must be as long as that
    // one, or the comparison fails on the size alone.
    const QStringList kNoTexts = {{}, {}, {}, {}, {}, {}, {}, {}};
    const QString band = QLatin1String(FriendsWorld::kCarolBand);
    const QString onlyBand = storedMeta({{QStringLiteral("band"), band}});
    struct Case
    {
        const char* what;
        bool withClient;
        QString meta;
        QStringList texts;
        // The number of requests the update may add. It is zero in each case, so even empty or
        // unreadable text with a client at hand must not lead to a fetch for carol.
        int requests;
    };
    // Text that cannot be read counts as no text at all: the band inside the broken string must
    // not show up. In the last case the two keys land at opposite ends of the list, "location" at
    // index 0 and "city" at index 7.
    const Case cases[] = {
        {"only a band, no client", false, onlyBand, {{}, {}, {}, {}, band, {}, {}, {}}, 0},
        {"only a band, with client", true, onlyBand, {{}, {}, {}, {}, band, {}, {}, {}}, 0},
        {"empty metadata, no client", false, QString(), kNoTexts, 0},
        {"empty metadata, with client", true, QString(), kNoTexts, 0},
        {"unreadable metadata", true, QStringLiteral("{meta}{band}x"), kNoTexts, 0},
        {"city and country", false,
         storedMeta({{QStringLiteral("city"), QStringLiteral("Paris")}, {QStringLiteral("location"), QStringLiteral("France")}}),
         {QStringLiteral("France"), {}, {}, {}, {}, {}, {}, QStringLiteral("Paris")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = metaRequests();
        // Each case gets a fresh row, so a band left over from an earlier case cannot make a later
        // one pass or fail.
        CovaFriendTableItem row(&m_model, c.withClient ? m_client.get() : nullptr);
        row.setId(m_world->carol);
        row.setMetaText(c.meta);
        row.updateFromMeta();
        EXPECT_EQ(profileTexts(row), c.texts);
        EXPECT_EQ(metaRequests() - before, c.requests);
    }
}

TEST_F(FriendTableItemTest, ARowWithoutMetadataFetchesItOnce)
{
    CovaFriendTableItem row(&m_model, m_client.get());
    // The client knows nothing of erin, who is nobody's friend.
    row.setId(m_world->erin);
    const int before = metaRequests();
    row.updateFromMeta();
    // The texts are read right after this without any waiting, so the fetch has to be complete
    // when updateFromMeta() returns.
    EXPECT_EQ(metaRequests() - before, 1);
    const QStringList erin = {QStringLiteral("Oslo"),          QStringLiteral("Norwegian"), QStringLiteral("Violin"),
                              QStringLiteral("Folk and more"), QStringLiteral("Fjord"),     QStringLiteral("Arranging"),
                              QStringLiteral("Folk"),          QString()};
    EXPECT_EQ(profileTexts(row), erin);
    // The second update finds the texts already fetched. The difference is still taken from the
    // first reading, so it has to stay at 1 and not reach 2.
    row.updateFromMeta();
    EXPECT_EQ(metaRequests() - before, 1);
}

TEST_F(FriendTableItemTest, LoggedOutTheTextsStay)
{
    CovaFriendTableItem row(&m_model, m_client.get());
    row.setId(m_world->dave);
    // Set by hand and not through metadata, so the row has a text to lose but no metadata to
    // rebuild it from.
    row.setBand(QStringLiteral("kept"));
    m_client->logout();
    // Read after the log-out, so a request made by the log-out itself would not be counted against
    // the row.
    const int before = metaRequests();
    row.updateFromMeta();
    EXPECT_EQ(row.band(), QStringLiteral("kept"));
    EXPECT_EQ(metaRequests(), before);
}

TEST_F(FriendTableItemTest, SetMessageCopiesTheFieldsAndIgnoresNull)
{
    CovaFriendTableItem row(&m_model, nullptr);
    // The arguments are type, sender, text, receiver and project. The id and the date are not
    // among them and are set on the object afterwards.
    ZuNetMessage message(13, 7, QStringLiteral("join us"), 8, 99);
    message.m_id = 1234;
    message.m_date = 1700000000123;
    row.setMessage(&message);
    // The null call comes second on purpose: the checks below then show that it leaves the values
    // of the first call in place instead of clearing them.
    row.setMessage(nullptr);
    EXPECT_EQ(row.messageType(), 13);
    EXPECT_EQ(row.messageText(), QStringLiteral("join us"));
    EXPECT_EQ(row.projectId(), 99u);
    EXPECT_EQ(row.messageId(), 1234u);
}

TEST_F(FriendTableItemTest, EachUnreadMarkRepaintsTheModel)
{
    CovaFriendTableItem row(&m_model, nullptr);
    QSignalSpy layouts(&m_model, &QAbstractItemModel::layoutChanged);
    row.setNewMessage(true);
    // Setting the same value again still has to emit layoutChanged, which is why two calls give a
    // count of 2. A shortcut for an unchanged value would break this.
    row.setNewMessage(true);
    EXPECT_TRUE(row.newMessage());
    EXPECT_EQ(layouts.count(), 2);
    row.setNewMessage(false);
    EXPECT_FALSE(row.newMessage());

    // A row of no model repaints nothing and keeps its mark.
    CovaFriendTableItem loose(nullptr, nullptr);
    loose.setNewMessage(true);
    EXPECT_TRUE(loose.newMessage());
}

TEST_F(FriendTableItemTest, TheDateIsMillisecondsInLocalTime)
{
    // Local time is UTC in this process from here on.
    qputenv("TZ", "UTC");
    // Changing the environment alone need not affect later conversions; this makes the C library
    // read TZ again.
    tzset();
    struct Case
    {
        qint64 date;
        const char* text;
    };
    // The second date is 1700000000 seconds and 123 milliseconds, and the milliseconds do not
    // appear in the text. The day of the month is written without padding, so "Jan 1" has a single
    // space.
    const Case cases[] = {
        {0, "Thu Jan 1 00:00:00 1970"},
        // Its lower 32 bits read as seconds would give a date in 2006.
        {1700000000123, "Tue Nov 14 22:13:20 2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        CovaFriendTableItem row(&m_model, nullptr);
        ZuNetMessage message(9, 1, QString(), 2, 0);
        message.m_date = c.date;
        row.setMessage(&message);
        EXPECT_EQ(row.dateText(), QLatin1String(c.text));
    }
}

} // namespace
