/*
 * Builds the keyword dialog and runs the search from it. Typing reaches usernameTextChanged, which
 * enables the action button by keyword length, and the return key reaches actionTriggered under
 * the same length rule. A search announces itself, asks the client, stores the users found and
 * announces again, so that slots of the second signal can read the results; the notice follows if
 * there are none. Slots may delete the dialog during this, so the order of steps around the
 * signals matters.
 */
#include "cova/social/covafriendsearchview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaguihelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kSearchMargin = 40;
constexpr int kSearchCaptionHeight = 26;
constexpr int kSearchRowHeight = 30;
const QPoint kSearchCaptionAt(22, 60);
const QPoint kSearchEditAt(20, 88);
// The "Nothing found" line: narrower than the box by this, this high above its bottom.
constexpr int kSearchNoticeShortening = 130;
constexpr int kSearchNoticeRise = 48;
constexpr int kSearchNoticeLeft = 22;
const QString kSearchCaptionStyle = QStringLiteral("color:rgb(184, 184, 184);");
const QString kSearchNoticeStyle = QStringLiteral("background-color: transparent; color: rgb(255, 255, 100);");

} // namespace

CovaFriendSearchView::CovaFriendSearchView(QWidget* parent, ZuMediaProjectClient* client)
    : CovaDialogView(parent, client, tr("Find User"), tr("Search"))
{
    m_validator = new ZuNetValidator(this);
    QWidget* frame = innerFrame();
    const int w = frame->width();
    const int h = frame->height();

    QLabel* caption = createLabel(frame, QStringLiteral("Keywords"), normalFont(), w - kSearchMargin,
                                  kSearchCaptionHeight, kSearchCaptionStyle, Qt::AlignLeft | Qt::AlignVCenter);
    caption->setFixedSize(w - kSearchMargin, kSearchRowHeight);
    caption->move(kSearchCaptionAt);

    m_keywordEdit = createLineEdit(frame, mediumFont(), QSize(w - kSearchMargin, kSearchRowHeight),
                                   kMaxKeywordLength, m_validator);
    m_keywordEdit->move(kSearchEditAt);
    m_keywordEdit->setPlaceholderText(tr("Enter username, location, instruments, band, company or skills"));
    m_keywordEdit->setFocus(Qt::OtherFocusReason);
    connect(m_keywordEdit, &QLineEdit::textChanged, this, &CovaFriendSearchView::usernameTextChanged);
    connect(m_keywordEdit, &QLineEdit::returnPressed, this, &CovaFriendSearchView::passwordEditingFinished);

    // The button stays off until the first textChanged brings a long enough keyword.
    actionButton()->setEnabled(false);

    m_nothingFound = new QLabel(tr("Nothing found"), frame);
    m_nothingFound->setTextFormat(Qt::PlainText);
    m_nothingFound->setStyleSheet(kSearchNoticeStyle);
    m_nothingFound->resize(w - kSearchNoticeShortening, kSearchRowHeight);
    // The line is 30 high and starts 48 above the frame's bottom, so 18 pixels stay free below it.
    m_nothingFound->move(kSearchNoticeLeft, h - kSearchNoticeRise);
    m_nothingFound->hide();
}

CovaFriendSearchView::~CovaFriendSearchView() = default;

void CovaFriendSearchView::usernameTextChanged(const QString& text)
{
    // The notice belongs to the previous keyword. isHidden asks about the label's own state, while
    // isVisible would also be false when the dialog is off screen.
    if (!m_nothingFound->isHidden())
        m_nothingFound->hide();
    // Three characters leave the button off, four turn it on.
    actionButton()->setEnabled(text.length() > kMinKeywordLength);
}

void CovaFriendSearchView::passwordEditingFinished()
{
    if (m_keywordEdit && m_keywordEdit->text().length() > kMinKeywordLength)
        actionTriggered();
}

void CovaFriendSearchView::actionTriggered()
{
    ZuMediaProjectClient* owner = client();
    if (!m_keywordEdit || !owner || m_keywordEdit->text().length() <= kMinKeywordLength)
        return;
    // The tab may close this dialog from any of its slots.
    const QPointer<CovaFriendSearchView> self(this);
    // Copied before the signal, whose slots may change the field.
    const QString keyword = m_keywordEdit->text();
    emit searchWillPress();
    if (!self)
        return;
    // Held in a local until self is checked: assigning to m_results directly would write into a
    // deleted dialog.
    const QList<ZuMediaProjectBuddy*> found = owner->searchUsers(keyword);
    if (!self)
        return;
    m_results = found;
    emit searchPressed();
    if (self && m_results.isEmpty())
        m_nothingFound->show();
}

void CovaFriendSearchView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || innerFrame()->geometry().contains(event->pos()))
        return;
    // After this signal just the event is touched, no member, as a slot may have closed the
    // dialog.
    emit searchCancelled();
    event->accept();
}
