/*
 * Shows the logged-in user's account data as a framed column of captions and values. The
 * constructor builds the rows with empty values, and each time the page is shown refresh() fills
 * them from the client's user and quota records. Quota numbers pass through small helpers that
 * turn values the service left out into empty text.
 */
#include "cova/shell/covaprofileuserstatsview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "framework/zuutilities.h"

#include <QDateTime>
#include <QLabel>
#include <limits>

namespace {

const QString kStatsFrameStyle = QStringLiteral(
    "QWidget#ProfileInnerFrame { background-color: rgb(48, 55, 62); border: 1px solid rgb(107, 114, 122); "
    "border-radius: 2px; }");
constexpr int kStatsCaptionTop = 10;
constexpr int kStatsCaptionHeight = 26;
constexpr int kStatsFrameTop = 34;
// The frame leaves this much of the page's height below it.
constexpr int kStatsFrameSpare = 280;
constexpr int kStatsLabelWidth = 160;
constexpr int kStatsLabelHeight = 30;

// Values the service left out read as the largest number; they are not shown.
bool isQuotaValueGiven(quint64 value)
{
    // The largest unsigned 64-bit number lies above the signed maximum and so counts as missing,
    // while 0 is a real value and is shown. The limit also keeps the later cast to qint64 from
    // turning negative.
    return value <= quint64(std::numeric_limits<qint64>::max());
}

// Both numbers must be given; if either is missing the whole text is empty.
QString quotaRemainingText(quint64 remaining, quint64 total)
{
    if (!isQuotaValueGiven(remaining) || !isQuotaValueGiven(total))
        return QString();
    return QStringLiteral("%1 of %2").arg(byteSizeText(remaining), byteSizeText(total));
}

} // namespace

const QString CovaProfileUserStatsView::kDateFormat = QStringLiteral("ddd MMMM d yyyy");

CovaProfileUserStatsView::CovaProfileUserStatsView(QWidget* parent, ZuMediaProjectClient* client, int width,
                                                   int height)
    : QWidget(parent)
    , m_captionStyle(QStringLiteral("color:rgb(184, 184, 184);"))
    , m_client(client)
{
    setFixedSize(width, height);
    createLabel(this, tr("Account Information"), normalFont(), width, kStatsCaptionHeight, m_captionStyle,
                Qt::AlignRight | Qt::AlignVCenter)
        ->move(0, kStatsCaptionTop);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("ProfileInnerFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(kStatsFrameStyle);
    // The height must exceed the spare part: a page 600 high gets a frame of 320, and the last
    // row, from 210 to 240, fits inside.
    frame->setGeometry(0, kStatsFrameTop, width, height - kStatsFrameSpare);

    // Captions end and values begin at this line. For a width of 401 it is 200, so captions start
    // at 40 and values at 200.
    const int middle = (width - 1) / 2;
    // Positions are relative to the frame, and the frame owns both labels. Only the value label is
    // returned, as the caption does not change.
    const auto addRow = [&](const QString& caption, int y) {
        createLabel(frame, caption, normalFont(), kStatsLabelWidth, kStatsLabelHeight, m_captionStyle,
                    Qt::AlignLeft | Qt::AlignVCenter)
            ->move(middle - kStatsLabelWidth, y);
        QLabel* value = createLabel(frame, QString(), normalFont(), kStatsLabelWidth, kStatsLabelHeight,
                                    m_captionStyle, Qt::AlignLeft | Qt::AlignVCenter);
        value->move(middle, y);
        return value;
    };
    m_userName = addRow(tr("Logged in as:"), 10);
    m_memberSince = addRow(tr("Member since:"), 50);
    m_accountType = addRow(tr("Account Type:"), 90);
    m_expiration = addRow(tr("Expiration Date:"), 130);
    m_download = addRow(tr("Download:"), 170);
    m_webspace = addRow(tr("Webspace:"), 210);

    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaProfileUserStatsView::loginChanged);
        connect(m_client, &ZuMediaProjectClient::localProjectsChanged, this,
                &CovaProfileUserStatsView::localProjectsChanged);
    }
}

void CovaProfileUserStatsView::loginChanged()
{
}

void CovaProfileUserStatsView::localProjectsChanged()
{
}

void CovaProfileUserStatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

// Can stop early: without a client or user record no label changes, and without a quota record
// only the name is updated. The other labels then keep their previous text.
void CovaProfileUserStatsView::refresh()
{
    if (!m_client)
        return;
    const quint64 id = m_client->userId();
    ZuMediaProjectBuddy* user = m_client->buddyById(id);
    if (!user)
        return;
    m_userName->setText(user->name());
    ZuMediaProjectBuddy* withQuota = m_client->quota(id);
    if (!withQuota)
        return;
    const ZuMediaProjectBuddy::Quota& quota = withQuota->m_quota;
    m_download->setText(quotaRemainingText(quota.remainDownstream, quota.downstream));
    m_webspace->setText(quotaRemainingText(quota.remainStorage, quota.storage));
    m_memberSince->setText(QDateTime::fromSecsSinceEpoch(withQuota->m_date).toString(kDateFormat));
    // The service gives the time left, not a date, so the date is counted from now: 86400 seconds
    // gives tomorrow's.
    m_expiration->setText(isQuotaValueGiven(quota.remainSeconds)
                              ? QDateTime::currentDateTime().addSecs(qint64(quota.remainSeconds)).toString(kDateFormat)
                              : QString());
    m_accountType->setText(quota.secondsGiven ? tr("Premium") : tr("Free"));
}

// Qt does not draw a style sheet background for a QWidget subclass by itself, so it is painted
// here; the plain inner frame uses WA_StyledBackground instead.
void CovaProfileUserStatsView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}
