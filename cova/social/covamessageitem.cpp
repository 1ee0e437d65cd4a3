/*
 * Builds one chat bubble from labels stacked in a vertical layout: a coloured header, the wrapped
 * text and, once needed, a mark below them. The constructor leaves the labels empty; the caller
 * fills them, sets the mark and applies the sheet, then calls fitHeight, because each of these can
 * change the height. The width stays fixed throughout, so only the height adapts.
 */
#include "cova/social/covamessageitem.h"

#include "cova/shell/covaguihelpers.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QColor kOwnHeaderTop(13, 219, 216);
const QColor kOwnHeaderBottom(13, 189, 186);
const QColor kOtherHeaderTop(207, 142, 44);
const QColor kOtherHeaderBottom(207, 112, 14);
const QColor kBubbleTextColor(240, 240, 240);
const QColor kUndeliveredColor(255, 110, 100);

// Colours the header's text, not its background, with a vertical gradient. The arguments go only
// into the middle literal: for an own line %1 becomes #0ddbd8 and %2 #0dbdba.
QString headerStyleSheet(bool fromOtherUser)
{
    const QColor& top = fromOtherUser ? kOtherHeaderTop : kOwnHeaderTop;
    const QColor& bottom = fromOtherUser ? kOtherHeaderBottom : kOwnHeaderBottom;
    return QStringLiteral("QLabel {") + QStringLiteral("background: transparent;")
           + QStringLiteral("color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2);")
                 .arg(top.name(), bottom.name())
           + QStringLiteral("border: 0px solid transparent; border-radius: 0px;") + QStringLiteral("}");
}
} // namespace

CovaMessageItem::CovaMessageItem(QWidget* parent, int width, bool fromOtherUser)
    : QWidget(parent)
    , m_fromOtherUser(fromOtherUser)
{
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);

    m_headerLabel = new QLabel(this);
    m_headerLabel->setTextFormat(Qt::PlainText);
    m_headerLabel->setFixedWidth(width);
    m_headerLabel->setFont(captionBoldFont());
    m_headerLabel->setStyleSheet(headerStyleSheet(fromOtherUser));
    layout->addWidget(m_headerLabel);

    m_textLabel = new QLabel(this);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setFont(normalFont());
    // Wrapping makes the label's height depend on its width, which fitHeight relies on.
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("QLabel {background: transparent; color: %1; border: 0px solid "
                                              "transparent; border-radius: 0px;}")
                                   .arg(kBubbleTextColor.name()));
    layout->addWidget(m_textLabel);
}

void CovaMessageItem::setUndelivered(bool undelivered)
{
    // Clearing a mark that was never set creates no label.
    if (!undelivered && !m_undeliveredLabel)
        return;
    if (!m_undeliveredLabel) {
        m_undeliveredLabel = new QLabel(tr("Not delivered"), this);
        m_undeliveredLabel->setTextFormat(Qt::PlainText);
        m_undeliveredLabel->setFont(captionBoldFont());
        m_undeliveredLabel->setStyleSheet(QStringLiteral("QLabel {background: transparent; color: %1; border: 0px "
                                                         "solid transparent; border-radius: 0px;}")
                                              .arg(kUndeliveredColor.name()));
        layout()->addWidget(m_undeliveredLabel);
    }
    // A cleared mark is only hidden and serves again later; the layout gives a hidden label no
    // room.
    m_undeliveredLabel->setVisible(undelivered);
}

bool CovaMessageItem::isUndelivered() const
{
    // Asks for the label's own hidden flag: isVisible would also be false while a parent is
    // hidden.
    return m_undeliveredLabel && !m_undeliveredLabel->isHidden();
}

void CovaMessageItem::fitHeight()
{
    // The layout's own size hint wraps the text at a width of its choice,
    // which may cut the last lines at the bubble's width.
    if (hasHeightForWidth())
        resize(width(), heightForWidth(width()));
}

// The class selector keeps the border and background off the child labels.
QString CovaMessageItem::bubbleStyleSheet()
{
    return QStringLiteral("CovaMessageItem {background: rgb(47, 56, 65); color: #000000; border: 2px solid rgb(47, "
                          "56, 65); border-radius: 4px;}");
}

// A QWidget subclass does not draw its style sheet's background by itself.
void CovaMessageItem::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintStyledBackground(this);
}
