/*
 * Runs a chat panel: typed text becomes a message through the subclass, goes to the client, and
 * the bubbles are then matched against what messages() returns. Arrivals come through the centre's
 * listener call, a login change rebuilds the column, and a scroll bar that appears or vanishes
 * rebuilds it at another bubble width. Shown and wanted pointers are compared first, so that an
 * unchanged list keeps its bubbles and a single new line adds just one. The list must be grown
 * before scrolling, since the bar's range follows its height.
 */
#include "cova/social/covamessagesbaseview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/zuguiplaintextedit.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagelistview.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
// A panel 400 high gives the list 340 and puts the editor at 350, which leaves 10 between them.
constexpr int kListSpace = 60;
constexpr int kEditorHeight = 50;
constexpr int kMaxLineLength = 500;
constexpr int kScrollBarSpace = 22;

// Whether the bubbles show exactly these messages, in this order.
bool showsExactly(const QList<const ZuNetMessage*>& shown, const QList<ZuNetMessage*>& wanted)
{
    return shown.size() == wanted.size() && std::equal(shown.cbegin(), shown.cend(), wanted.cbegin());
}

const char kListStyle[] = "background: transparent; color: #FFFFFF; border: 1px solid rgb(40, 40, 40); "
                          "border-radius: 6px;";
const char kEditorStyle[] = "background: transparent; color: #FFFFFF; border-radius: 0px; border: 1px solid rgb(200, "
                            "200, 200); border-top-style: solid; border-right-style: none; border-bottom-style: "
                            "none; border-left-style: none;";
} // namespace

CovaMessagesBaseView::CovaMessagesBaseView(QWidget* parent, ZuMediaProjectClient* client,
                                           CovaMessageCenter* messageCenter, int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
    setFixedSize(width, height);

    m_listView = new CovaMessageListView(this, client, width, height - kListSpace);
    m_listView->setFont(normalFont());
    m_listView->setStyleSheet(QLatin1String(kListStyle));

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setMinimumSize(width, height - kListSpace);
    m_scrollArea->move(0, 0);
    // The scroll area takes ownership of the list and, not being set resizable, leaves its size to
    // fitListHeight and clear.
    m_scrollArea->setWidget(m_listView);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar takes room from the bubbles, so eventFilter watches it come and go.
    m_scrollArea->verticalScrollBar()->installEventFilter(this);
    m_listView->show();

    m_editor = new ZuGuiPlainTextEdit(this);
    m_editor->setFont(normalFont());
    m_editor->setPlaceholderText(tr("Type text here"));
    m_editor->setMaxLength(kMaxLineLength);
    m_editor->setStyleSheet(QLatin1String(kEditorStyle));
    m_editor->resize(width, kEditorHeight);
    m_editor->move(0, height - kEditorHeight);
    connect(m_editor, &ZuGuiPlainTextEdit::returnPressed, this, &CovaMessagesBaseView::editorReturnPressed);

    // Logged out, a rebuild empties the panel; logged in, it shows the new user's lines.
    if (client)
        connect(client, &ZuMediaProjectClient::loginChanged, this, [this] { updateMessages(); });
    // Paired with removeListener in the destructor, so the centre does not call a deleted panel.
    if (messageCenter)
        messageCenter->addListener(this);
}

CovaMessagesBaseView::~CovaMessagesBaseView()
{
    // The centre may have gone first; the QPointer is null then.
    if (m_messageCenter)
        m_messageCenter->removeListener(this);
}

ZuMediaProjectClient* CovaMessagesBaseView::client() const
{
    return m_client;
}

CovaMessageCenter* CovaMessagesBaseView::messageCenter() const
{
    return m_messageCenter;
}

void CovaMessagesBaseView::editorReturnPressed()
{
    if (!m_editor || !m_client)
        return;
    const QString text = m_editor->toPlainText();
    // Only an empty text stops here; one of spaces goes on to createMessage.
    if (text.isEmpty())
        return;
    ZuNetMessage* message = createMessage(text);
    if (!message)
        return;
    // The bubble appears before the client is asked, without a refusal mark while the answer is
    // pending.
    m_listView->addMessage(message, true);
    fitListHeight();
    // The client takes the message over; a refused line stays in the editor
    // for another try, and the bubbles show what the client holds (a line
    // sent again replaces its refused copy).
    const bool sent = m_client->handleMessage(message, true);
    if (sent)
        m_editor->clear();
    showCurrentMessages();
}

void CovaMessagesBaseView::updateMessages()
{
    if (!m_listView || !m_messageCenter || !m_scrollArea)
        return;
    m_listView->clear();
    for (ZuNetMessage* message : messages())
        m_listView->addMessage(message);
    fitListHeight();
    scrollToNewest();
}

void CovaMessagesBaseView::showCurrentMessages()
{
    if (!m_listView || !m_messageCenter)
        return;
    // The same messages keep their bubbles and the panel does not jump to the end; only their
    // marks can differ, for example after a refusal.
    if (showsExactly(m_listView->shownMessages(), messages()))
        m_listView->refreshMarks();
    else
        updateMessages();
}

void CovaMessagesBaseView::scrollToNewest()
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CovaMessagesBaseView::fitListHeight()
{
    const int contentHeight = m_listView->contentHeight();
    // With a list 340 high, content of 500 grows it to 500, while content of 200 leaves it at 340.
    if (contentHeight > m_listView->height())
        m_listView->resize(m_listView->width(), contentHeight);
}

void CovaMessagesBaseView::messageReceived(ZuNetMessage* message)
{
    if (!message || !m_listView || !m_messageCenter || !m_scrollArea || !concerns(message))
        return;
    // With five bubbles shown, six messages wanted and the arrival as the sixth, one bubble is
    // added; an arrival further up or a replaced line fails the comparison and rebuilds.
    const QList<ZuNetMessage*> wanted = messages();
    const QList<const ZuNetMessage*>& shown = m_listView->shownMessages();
    // The common case, a new line at the end: one bubble more.
    if (!wanted.isEmpty() && wanted.last() == message && showsExactly(shown, wanted.mid(0, wanted.size() - 1))) {
        m_listView->addMessage(message);
        fitListHeight();
        scrollToNewest();
        return;
    }
    updateMessages();
}

bool CovaMessagesBaseView::eventFilter(QObject* watched, QEvent* event)
{
    QScrollBar* bar = m_scrollArea ? m_scrollArea->verticalScrollBar() : nullptr;
    // The bar is hidden with the panel too (its page hidden or taken down):
    // that changes nothing of the panel's, and its parents may be going.
    if (bar && watched == bar && (event->type() == QEvent::Show || event->type() == QEvent::Hide) && isVisible()) {
        // A bar 15 wide gives a margin of 37, a hidden one 22. Bubbles get their width when built,
        // hence the rebuild.
        const int margin = bar->isVisible() ? bar->width() + kScrollBarSpace : kScrollBarSpace;
        m_listView->setRightMargin(margin);
        updateMessages();
    }
    return QWidget::eventFilter(watched, event);
}

void CovaMessagesBaseView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintStyledBackground(this);
}
