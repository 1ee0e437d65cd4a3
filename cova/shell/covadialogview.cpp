/*
 * Draws a framed box with a title and one action button on an overlay above the parent. The
 * constructor places the title and button against the box's fixed size, so the box can later be
 * moved as a whole without touching them. A release of the button runs through a slot into the
 * pure virtual hook, while a left press that reaches the overlay hides it.
 */
#include "cova/shell/covadialogview.h"

#include "controls/qguionoffbutton.h"
#include "cova/shell/covaguihelpers.h"
#include "framework/imagepath.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kDialogFrameStyle = QStringLiteral(
    "QWidget#FriendsInnerFrame { background-color: rgb(48, 55, 62); border: 1px solid rgb(107, 114, 122); "
    "border-radius: 6px; }");
const QString kDialogTitleStyle = QStringLiteral(
    "color:rgb(240, 240, 240); background-color: transparent; border: 1px solid rgb(107, 114, 122); "
    "border-radius: 0px; border-top-style: none; border-right-style: none; border-bottom-style: solid; "
    "border-left-style: none;");
constexpr int kDialogTitleInset = 4;
constexpr int kDialogTitleTop = 3;
constexpr int kDialogTitleHeight = 30;
// The action button's distance from the box's right and lower edge.
constexpr int kDialogButtonMargin = 20;

} // namespace

CovaDialogView::CovaDialogView(QWidget* parent, ZuMediaProjectClient* client, const QString& title,
                               const QString& actionText)
    : QWidget(parent)
    , m_client(client)
{
    m_innerFrame = new QWidget(this);
    m_innerFrame->setObjectName(QStringLiteral("FriendsInnerFrame"));
    m_innerFrame->setStyleSheet(kDialogFrameStyle);
    m_innerFrame->setFixedSize(kFrameWidth, kFrameHeight);

    // In the 450 wide box the title gets 450 - 2 * 4 = 442 pixels, so the line under it stops 4
    // short of each edge.
    m_title = createLabel(m_innerFrame, title, normalFont(), m_innerFrame->width() - 2 * kDialogTitleInset,
                          kDialogTitleHeight, kDialogTitleStyle, Qt::AlignCenter);
    m_title->move(kDialogTitleInset, kDialogTitleTop);

    m_actionButton = new QGuiOnOffButton(m_innerFrame, imagePath(QStringLiteral("onoffbutton.png")), true, true);
    m_actionButton->setTextFont(boldFont());
    m_actionButton->setText(actionText);
    // The button's size is read once here; a later change of size would not keep the margin.
    m_actionButton->move(m_innerFrame->width() - m_actionButton->width() - kDialogButtonMargin,
                         m_innerFrame->height() - m_actionButton->height() - kDialogButtonMargin);
    connect(m_actionButton, &QGuiOnOffButton::buttonReleased, this, &CovaDialogView::actionButtonReleased);
}

void CovaDialogView::centerAt(const QPoint& point)
{
    // For the point (400, 300) the box's corner goes to (400 - 224, 300 - 124) = (176, 176), in
    // the overlay's coordinates.
    m_innerFrame->move(point.x() - (m_innerFrame->width() - 1) / 2, point.y() - (m_innerFrame->height() - 1) / 2);
}

void CovaDialogView::actionButtonReleased()
{
    actionTriggered();
}

void CovaDialogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Hidden and not deleted, so the same dialog can be shown again.
    hide();
    event->accept();
}

void CovaDialogView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}
