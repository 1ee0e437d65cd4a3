// The message dialog: what "Send" hands the client, and when the dialog
// closes.
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/qguionoffbutton.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covamessagedialogview.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Notes what it is handed and answers as the test says; it takes the
// message over as the client does.
class SendingClient : public ZuMediaProjectClient
{
public:
    SendingClient()
        : ZuMediaProjectClient(nullptr, {}, 0, QStringLiteral("cova"))
    {
    }
    // The threads call the overrides: they end before this part goes.
    ~SendingClient() override { stopThreads(); }
    // Copies the fields out first, because the message is deleted before the return and the test
    // can no longer look at it. The result is whatever the test has set in m_succeed.
    bool handleMessage(ZuNetMessage* message, bool act) override
    {
        ++m_calls;
        m_act = act;
        m_type = message->m_type;
        m_sender = message->m_senderId;
        m_receiver = message->m_receiverId;
        m_project = message->m_projectId;
        m_text = message->text();
        m_date = message->m_date;
        delete message;
        return m_succeed;
    }
    int m_calls = 0;
    bool m_act = false;
    int m_type = 0;
    quint64 m_sender = 0;
    quint64 m_receiver = 0;
    quint64 m_project = 0;
    QString m_text;
    qint64 m_date = 0;
    bool m_succeed = true;
};

class MessageDialogViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_page.resize(968, 616);
        // A child widget counts as visible only while its parent is shown, so the isVisible()
        // checks on the dialog need the page on screen.
        m_page.show();
    }
    // The last three arguments are sender 10, receiver 20 and project 30. The dialog becomes a
    // child of the page, so one that a test does not delete goes with the page.
    CovaMessageDialogView* open(int type)
    {
        CovaMessageDialogView* dialog =
            createMessageDialog(&m_page, QStringLiteral("Invite Friend"), &m_client, type, 10, 20, 30);
        dialog->show();
        return dialog;
    }
    void pressSend(CovaMessageDialogView* dialog)
    {
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    }

    // Declared before the page so that it is destroyed after it: dialogs still open hold a pointer
    // to this client.
    SendingClient m_client;
    QWidget m_page;
};

TEST_F(MessageDialogViewTest, WithoutATypeSendStaysOpen)
{
    // Type 0 means that no type was chosen. "Send" then neither calls the client nor emits
    // messageSent, and the dialog stays on screen.
    CovaMessageDialogView* dialog = open(0);
    QSignalSpy sent(dialog, &CovaMessageDialogView::messageSent);
    pressSend(dialog);
    EXPECT_EQ(m_client.m_calls, 0);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MessageDialogViewTest, SendHandsTheNoticeOverAndCloses)
{
    struct Case
    {
        const char* what;
        QString text;
        bool succeed;
    };
    // The markup case expects the tags and the ampersand to arrive unchanged. The last case makes
    // the client return false, yet expects the same as the others: the signal is emitted and the
    // dialog closes.
    const Case cases[] = {
        {"empty text", QString(), true},
        {"a text, kept plain", QStringLiteral("<b>come</b> & play"), true},
        {"the client fails", QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client is shared by the cases, so its counter starts again at zero for the check of
        // exactly one call.
        m_client.m_calls = 0;
        m_client.m_succeed = c.succeed;
        CovaMessageDialogView* dialog = open(13);
        dialog->textField()->setPlainText(c.text);
        QSignalSpy sent(dialog, &CovaMessageDialogView::messageSent);
        // The two clock readings enclose the click. The message's date has to lie between them,
        // which also fixes its unit: a date in seconds would be far below the first reading.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        pressSend(dialog);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        EXPECT_EQ(m_client.m_calls, 1);
        EXPECT_TRUE(m_client.m_act);
        EXPECT_EQ(m_client.m_type, 13);
        EXPECT_EQ(m_client.m_sender, 10u);
        EXPECT_EQ(m_client.m_receiver, 20u);
        EXPECT_EQ(m_client.m_project, 30u);
        EXPECT_EQ(m_client.m_text, c.text);
        EXPECT_GE(m_client.m_date, before);
        EXPECT_LE(m_client.m_date, after);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
        // Closing only hides the dialog: it still exists and is still a child of the page, so the
        // test deletes it before the next case opens another.
        EXPECT_EQ(dialog->parentWidget(), &m_page);
        delete dialog;
    }
}

TEST_F(MessageDialogViewTest, TheTextFieldSitsInTheFrame)
{
    CovaMessageDialogView* dialog = open(9);
    EXPECT_EQ(dialog->textField()->parentWidget(), dialog->innerFrame());
    // The position is relative to the inner frame, the field's parent, and not to the page.
    EXPECT_EQ(dialog->textField()->geometry(), QRect(20, 85, 410, 80));
    EXPECT_EQ(dialog->textField()->placeholderText(), QStringLiteral("Enter your message"));
    // The dialog covers the whole page, not just the area of its frame.
    EXPECT_EQ(dialog->size(), m_page.size());
}

} // namespace
