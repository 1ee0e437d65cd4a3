// The message page against the local service, logged in as alice: the log
// of received and sent messages as plain text, its modes, and sending a
// line to the buddy chosen in the list.
#include "support/cloudclienttest.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloudfaults.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cova/social/covabuddylistview.h"
#include "cova/social/covamessagetabview.h"
#include "cova/social/covamessageview.h"
#include "views/zuguimovie.h"

#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
// No user of the service has this id.
constexpr qint64 kNobody = 987654321;

// Sets the process's time zone for one test.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        // Null means that TZ was not set at all, which the destructor has to tell apart from an
        // empty value. The text is copied because the setenv() below may invalidate this pointer.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after either branch, or the C library could go on using the zone of the finished
        // test.
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

class MessageViewTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        // Built only after the log-in, so the page starts with a client that already has a user
        // and buddies.
        m_page = std::make_unique<CovaMessageTabView>(nullptr, m_client.get());
        m_view = m_page->messageView();
        ASSERT_NE(m_view, nullptr);
    }

    void TearDown() override
    {
        // The page holds a pointer to the client, so it goes before the base class takes its own
        // parts down.
        m_page.reset();
        // A fault that a test set but did not use up, for instance because it stopped early, must
        // not hit a later test.
        m_session->service().faults().clearAll();
        CloudClientTest::TearDown();
    }

    // A message to alice waiting at the service, fetched by a poll.
    void receive(qint64 sender, const QString& text, qint64 date = 0)
    {
        CloudMessage message;
        message.receiverId = m_session->userId(kAlice);
        message.senderId = sender;
        message.type = 1;
        message.text = text;
        message.date = date;
        ASSERT_GT(m_session->service().store().queueMessage(message), 0);
        static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>()->flushUploads();
        // Hands the client its own poll timer's event, so the test need not wait for the timer to
        // run out.
        QTimerEvent event(m_client->pollTimerId());
        m_client->timerEvent(&event);
        // A poll skips while another request runs; the client's timer polls again.
        ASSERT_TRUE(spinUntil([this, &text] {
            // Recognises the message by its text alone, so each call in a test needs a text not
            // received before; with a repeated one the wait would end at once.
            const QList<ZuNetMessage*> messages = m_client->receivedMessages();
            return std::any_of(messages.begin(), messages.end(),
                               [&text](const ZuNetMessage* m) { return m->text() == text; });
        }));
    }

    void chooseBob()
    {
        ZuMediaProjectBuddy* bob = m_client->buddyByName(kBob);
        ASSERT_NE(bob, nullptr);
        m_view->buddyChanged(bob);
        // Confirms that the view took the buddy over. Without it, a failed choice would look like
        // a line that was not sent.
        ASSERT_EQ(m_view->buddyId(), quint64(m_session->userId(kBob)));
    }

    // Replaces what is in the input and presses the real key, so the line takes the same path as
    // one typed by a user.
    void pressReturn(const QString& text)
    {
        m_view->input()->setText(text);
        QTest::keyClick(m_view->input(), Qt::Key_Return);
    }

    QString log() const { return m_view->log()->toPlainText(); }
    // Counts requests that the service refused as well; the test of the refused line reads
    // successes() instead.
    int sends() { return m_session->requests(QStringLiteral("sendmessage")); }

    std::unique_ptr<CovaMessageTabView> m_page;
    CovaMessageView* m_view = nullptr;
};

TEST_F(MessageViewTest, SetModeSwitchesOnlyOnAChange)
{
    EXPECT_EQ(m_view->mode(), 0);
    struct Case
    {
        int mode;
        bool rewrites;
        int stored;
    };
    // The log holds a marker before each call: a call that does nothing
    // leaves it.
    const Case cases[] = {{0, false, 0}, {2, true, 1}, {1, false, 1}, {0, true, 0}};
    const QString marker = QStringLiteral("marker");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_view->log()->setPlainText(marker);
        m_view->setMode(c.mode);
        EXPECT_EQ(m_view->mode(), c.stored);
        EXPECT_EQ(log() != marker, c.rewrites);
    }
}

TEST_F(MessageViewTest, TheTabStripChoosesTheMailbox)
{
    const QString sent = QStringLiteral("to bob from the outbox test");
    chooseBob();
    pressReturn(sent);
    // Sending the line has switched the view to the outbox, so this has to bring it back to mode
    // 0, where a sent line does not appear.
    m_page->tabStrip()->setCurrentIndex(0);
    EXPECT_EQ(m_view->mode(), 0);
    EXPECT_FALSE(log().contains(sent));
    m_page->tabStrip()->setCurrentIndex(1);
    EXPECT_EQ(m_view->mode(), 1);
    EXPECT_TRUE(log().contains(sent));
}

TEST_F(MessageViewTest, AReceivedMessageShowsTheInbox)
{
    m_page->tabStrip()->setCurrentIndex(1);
    ASSERT_EQ(m_view->mode(), 1);
    const QString text = QStringLiteral("bob writes while the outbox shows");
    receive(m_session->userId(kBob), text);
    EXPECT_EQ(m_view->mode(), 0);
    // The view goes to the inbox by itself while the strip keeps its index. The two can therefore
    // disagree, and the strip cannot be used to tell the view's mode.
    EXPECT_EQ(m_page->tabStrip()->currentIndex(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Message from: bob, To: alice, Date: ")));
    EXPECT_TRUE(log().contains(QStringLiteral(", Text: ") + text)) << log().toStdString();
}

TEST_F(MessageViewTest, ReturnSendsOnlyALineToABuddy)
{
    // Nothing to send: the input is cleared and no request goes out.
    struct Case
    {
        const char* what;
        bool buddy;
        QString text;
    };
    // Each case fails just one condition: the first has a buddy but no text, the second a text but
    // no buddy.
    const Case cases[] = {{"empty line", true, QString()}, {"no buddy", false, QStringLiteral("hello")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the buddy of the case before; otherwise bob would still be chosen when the case
        // without a buddy runs.
        m_view->buddyChanged(nullptr);
        if (c.buddy)
            chooseBob();
        const int before = sends();
        pressReturn(c.text);
        EXPECT_EQ(sends(), before);
        EXPECT_TRUE(m_view->input()->text().isEmpty());
    }

    // A line to bob reaches the service and shows in the outbox.
    chooseBob();
    const QString line = QStringLiteral("hello bob");
    pressReturn(line);
    EXPECT_TRUE(m_view->input()->text().isEmpty());
    // A line that was sent switches the view to the outbox, although the strip was not touched.
    EXPECT_EQ(m_view->mode(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Message from: alice, To: bob")));
    EXPECT_TRUE(log().contains(QStringLiteral(", Text: ") + line));
    // Among everything waiting for bob, lines of other tests of the program too.
    bool arrived = false;
    QVector<CloudMessage> waiting;
    // Taking messages removes them from the store, so the loop fetches up to 100 at a time until
    // nothing is left. Stopping after the first batch could miss the line behind older ones.
    do {
        waiting = m_session->service().store().takeMessages(m_session->userId(kBob), 100);
        for (const CloudMessage& m : waiting)
            arrived = arrived || (m.text == line && m.senderId == m_session->userId(kAlice) && m.type == 1);
    } while (!waiting.isEmpty());
    EXPECT_TRUE(arrived);
}

TEST_F(MessageViewTest, ARefusedLineStaysInTheInput)
{
    chooseBob();
    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    // Only the next send is refused, so the second attempt below passes without clearing the
    // fault.
    fault.remaining = 1;
    m_session->service().faults().set(QStringLiteral("sendmessage"), fault);
    const QString line = QStringLiteral("refused line");
    const int before = m_session->successes(QStringLiteral("sendmessage"));
    pressReturn(line);
    EXPECT_EQ(m_session->successes(QStringLiteral("sendmessage")), before);
    // The text is kept so that the user can send it again. This differs from an empty line or a
    // missing buddy, where the input is cleared.
    EXPECT_EQ(m_view->input()->text(), line);
    // Sent again once the service takes it.
    pressReturn(line);
    EXPECT_EQ(m_session->successes(QStringLiteral("sendmessage")), before + 1);
    EXPECT_TRUE(m_view->input()->text().isEmpty());
}

TEST_F(MessageViewTest, TheLogWritesDatesNamesAndTextsAsTheyAre)
{
    // Two hours east of UTC: a date read as seconds would show 02:16:40.
    TimeZone zone("XXX-02");
    // TZ counts hours west of UTC as positive, so -02 lies two hours east. The date 1000 is one
    // second after the epoch, which gives 02:00:01 there.
    receive(m_session->userId(kBob), QStringLiteral("dated"), 1000);
    EXPECT_TRUE(log().contains(QStringLiteral("Date: Thu Jan 1 02:00:01 1970, Text: dated"))) << log().toStdString();

    receive(kNobody, QStringLiteral("from nobody"));
    // A sender whose name is not known leaves an empty place in the line; the message is still
    // written.
    EXPECT_TRUE(log().contains(QStringLiteral("Message from: , To: alice"))) << log().toStdString();

    const QString markup = QStringLiteral("<b>x</b><img src=x>");
    receive(m_session->userId(kBob), markup);
    EXPECT_TRUE(log().contains(QStringLiteral(", Text: ") + markup)) << log().toStdString();
    // Had the text been inserted as HTML, the document would contain a real image tag. Inserted as
    // plain text, its angle brackets are escaped in this output.
    const QString html = m_view->log()->document()->toHtml();
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
    // An image in a text document is a fragment with an image format, so each fragment is looked
    // at as well as the HTML.
    for (QTextBlock block = m_view->log()->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
    }
}

TEST_F(MessageViewTest, LoggedOutTheLogStaysEmptyAndReturnOnlyClears)
{
    // Chosen before the log-out, so that the missing log-in and not a missing buddy is what keeps
    // the line from being sent.
    chooseBob();
    m_client->logout();
    ASSERT_TRUE(spinUntil([this] { return !m_client->isLoggedIn(); }));
    const int before = sends();
    pressReturn(QStringLiteral("after log-out"));
    EXPECT_TRUE(m_view->input()->text().isEmpty());
    EXPECT_EQ(sends(), before);
    // Asks for the log to be written again; without a logged-in user it has to come out empty.
    m_view->outboxChanged();
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(MessageViewTest, ThePageLaysOutItsParts)
{
    // The tool strip is 34 high; the list loses the switch's height and 2.
    EXPECT_EQ(m_page->tabStrip()->geometry(), QRect(0, 38, 200, 20));
    ASSERT_NE(m_page->buddyList(), nullptr);
    // The list starts at 60, which is the strip's top 38 plus its height 20 and a gap of 2. The
    // same 22 is taken off its height.
    EXPECT_EQ(m_page->buddyList()->geometry(), QRect(0, 60, 200, 578 - 22));
    // The view begins 4 to the right of the 200 wide list and ends at 968, as 204 + 764.
    EXPECT_EQ(m_view->geometry(), QRect(204, 81, 764, 518));
    EXPECT_EQ(m_view->log()->geometry(), QRect(0, 0, 764, 478));
    EXPECT_EQ(m_view->input()->geometry(), QRect(0, 478, 764, 40));
    // Qt holds back the resize event of a hidden widget until it is shown, so without this the
    // resize below would not lay the view out again.
    m_page->show();
    m_view->resize(600, 300);
    // The input keeps its height of 40 at the bottom and the log takes the rest: 300 - 40 = 260.
    EXPECT_EQ(m_view->log()->geometry(), QRect(0, 0, 600, 260));
    EXPECT_EQ(m_view->input()->geometry(), QRect(0, 260, 600, 40));
    // The list's choice reaches the view.
    emit m_page->buddyList()->buddySelected(m_client->buddyByName(kBob));
    EXPECT_EQ(m_view->buddyId(), quint64(m_session->userId(kBob)));
}

} // namespace
