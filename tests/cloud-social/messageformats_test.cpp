// The message store's formats without a network: the "message" elements of
// a poll reply and the inbox and outbox cache documents.
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"

#include <QDomDocument>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The reply elements below name no receiver, so readReply is given one; 42 occurs in none of them,
// so finding it in a message shows that it came from the argument.
constexpr quint64 kReceiver = 42;

// The caller supplies the document so that the parsed tree outlives this call. A parse error marks
// the test as failed but does not stop it.
QDomElement elementOf(QDomDocument& document, const QString& text)
{
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement();
}

// Takes over the raw pointers that the readers hand out, so the messages are deleted even when a
// failed ASSERT leaves the test early. The same list must not be deleted elsewhere.
std::vector<std::unique_ptr<ZuNetMessage>> owned(const QList<ZuNetMessage*>& messages)
{
    std::vector<std::unique_ptr<ZuNetMessage>> list;
    for (ZuNetMessage* message : messages)
        list.emplace_back(message);
    return list;
}

} // namespace

TEST(MessageReply, KeepsTypesOneToSeventeenWithASender)
{
    // The rows sit on both sides of each limit: types 1 and 17 stay, 0 and 18 go. A type or sender
    // that is missing or not a number drops the message, while type 6, a status type, is still
    // returned.
    const struct
    {
        const char* element;
        bool kept;
    } cases[] = {
        {"<message><type>1</type><from>7</from></message>", true},
        {"<message><type>17</type><from>7</from></message>", true},
        {"<message><type>0</type><from>7</from></message>", false},
        {"<message><type>18</type><from>7</from></message>", false},
        {"<message><type>x</type><from>7</from></message>", false},
        {"<message><type></type><from>7</from></message>", false},
        {"<message><type>3</type></message>", false},
        {"<message><type>3</type><from>seven</from></message>", false},
        {"<message><type>6</type><from>7</from></message>", true},
    };
    for (const auto& c : cases) {
        QDomDocument document;
        const QDomElement success
            = elementOf(document, QStringLiteral("<success>%1</success>").arg(QLatin1String(c.element)));
        const auto messages = owned(ZuNetMessages::readReply(success, kReceiver));
        EXPECT_EQ(messages.size(), c.kept ? 1u : 0u) << c.element;
    }
}

// The first message lies inside another element and the second directly under the root; both must
// be found, in document order.
TEST(MessageReply, ReadsEveryFieldAtAnyDepthInOrder)
{
    QDomDocument document;
    const QDomElement success = elementOf(document, QStringLiteral(
        "<success><a><message><id>5</id><type>1</type><from>7</from><projectid>3</projectid><replyid>4</replyid>"
        "<text>hi &amp; bye</text><date>1700000000123</date></message></a>"
        "<message><type>6</type><from>8</from><date>soon</date><id>z</id></message></success>"));
    const auto messages = owned(ZuNetMessages::readReply(success, kReceiver));
    ASSERT_EQ(messages.size(), 2u);
    const ZuNetMessage& first = *messages[0];
    EXPECT_EQ(first.m_id, 5u);
    EXPECT_EQ(first.m_type, 1);
    EXPECT_EQ(first.m_senderId, 7u);
    EXPECT_EQ(first.m_receiverId, kReceiver);
    EXPECT_EQ(first.m_projectId, 3u);
    EXPECT_EQ(first.m_replyId, 4u);
    EXPECT_EQ(first.text(), QStringLiteral("hi & bye"));
    EXPECT_EQ(first.m_date, 1700000000123);
    EXPECT_FALSE(first.isStatus());
    // The second message has "soon" as its date and "z" as its id. Unreadable values there become
    // 0 and the message stays, unlike a bad type or sender, which drops it.
    EXPECT_TRUE(messages[1]->isStatus());
    EXPECT_EQ(messages[1]->m_date, 0);
    EXPECT_EQ(messages[1]->m_id, 0u);
    // A null element, as from a reply without content, gives an empty list.
    EXPECT_TRUE(ZuNetMessages::readReply(QDomElement(), kReceiver).isEmpty());
}

TEST(MessageCache, WritesTheChildrenInTheirOrderAndReadsThemBack)
{
    // This list owns the messages; the QList beside it only borrows the pointers for cacheText, in
    // the same order.
    std::vector<std::unique_ptr<ZuNetMessage>> list;
    QList<ZuNetMessage*> messages;
    for (int i = 1; i <= 3; ++i) {
        // Values differ between fields so that a mix-up shows: the second message has type 2,
        // sender 12, receiver 20 and id 102. The angle brackets and the ampersand in the text must
        // be escaped to survive the round trip.
        list.emplace_back(std::make_unique<ZuNetMessage>(i, 10 + i, QStringLiteral("text <%1> & more").arg(i), 20, 30 + i));
        list.back()->m_id = 100 + quint64(i);
        list.back()->m_replyId = quint64(i);
        list.back()->m_date = 1700000000000 + i;
        messages.append(list.back().get());
    }
    const QString text = ZuNetMessages::cacheText(messages);
    EXPECT_FALSE(text.startsWith(QLatin1String("<?xml")));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("xml"));
    const QDomNodeList entries = document.documentElement().childNodes();
    ASSERT_EQ(entries.size(), 3);
    QStringList names;
    for (QDomElement child = entries.at(0).firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    // Pins both the names and the order of the children, so a change to either in the writer fails
    // here. The date is stored under "linuxTime".
    EXPECT_EQ(names, (QStringList{"type", "text", "receiverid", "senderid", "id", "replyid", "projectid", "linuxTime"}));

    QList<ZuNetMessage*> read;
    ASSERT_TRUE(ZuNetMessages::readCache(text.toUtf8(), &read));
    const auto back = owned(read);
    ASSERT_EQ(back.size(), 3u);
    // Pairs entries by index, which works only because reading keeps the written order; the size
    // check before it keeps both indexes in range.
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->m_type, list[i]->m_type);
        EXPECT_EQ(back[i]->text(), list[i]->text());
        EXPECT_EQ(back[i]->m_receiverId, list[i]->m_receiverId);
        EXPECT_EQ(back[i]->m_senderId, list[i]->m_senderId);
        EXPECT_EQ(back[i]->m_id, list[i]->m_id);
        EXPECT_EQ(back[i]->m_replyId, list[i]->m_replyId);
        EXPECT_EQ(back[i]->m_projectId, list[i]->m_projectId);
        EXPECT_EQ(back[i]->m_date, list[i]->m_date);
    }
}

TEST(MessageCache, SkipsEntriesWithoutTypeOrReceiverAndFillsEmptyTexts)
{
    const struct
    {
        const char* entry;
        int kept;
        const char* text;
    } cases[] = {
        {"<message><type>1</type><text>a</text><receiverid>2</receiverid></message>", 1, "a"},
        {"<message><type>1</type><text></text><receiverid>2</receiverid></message>", 1, "???"},
        {"<message><type>1</type><receiverid>2</receiverid><senderid>x</senderid></message>", 1, "???"},
        {"<message><type>0</type><text>a</text><receiverid>2</receiverid></message>", 0, ""},
        {"<message><type>99</type><text>a</text><receiverid>2</receiverid></message>", 1, "a"},
        {"<message><type>1</type><text>a</text></message>", 0, ""},
        {"<message><type>1</type><text>a</text><receiverid>-2</receiverid></message>", 0, ""},
        {"<message><type>99999999999</type><text>a</text><receiverid>2</receiverid></message>", 0, ""},
    };
    for (const auto& c : cases) {
        QList<ZuNetMessage*> read;
        // Reading succeeds even when the only entry is skipped; a false result is for input that
        // is not a well-formed document, as checked after the loop.
        ASSERT_TRUE(ZuNetMessages::readCache(QStringLiteral("<xml>%1</xml>").arg(QLatin1String(c.entry)).toUtf8(), &read));
        const auto back = owned(read);
        // Has to be an ASSERT, since back[0] is read next when an entry is expected. Rows that
        // keep nothing have no text to compare.
        ASSERT_EQ(int(back.size()), c.kept) << c.entry;
        if (c.kept) {
            EXPECT_EQ(back[0]->text(), QLatin1String(c.text)) << c.entry;
        }
    }
    QList<ZuNetMessage*> none;
    // Unclosed elements and empty input both fail, and neither may leave messages in the list, as
    // nobody here would delete them.
    EXPECT_FALSE(ZuNetMessages::readCache(QByteArrayLiteral("<xml><message>"), &none));
    EXPECT_FALSE(ZuNetMessages::readCache(QByteArray(), &none));
    EXPECT_TRUE(none.isEmpty());
}
