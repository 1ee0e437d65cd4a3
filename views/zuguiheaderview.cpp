/*
 * Paints flat header sections and decides which mouse releases count as clicks. paintEvent hands
 * each section to paintSection, which draws ground, separator and sort button and leaves the text
 * to paintSectionText. mouseReleaseEvent computes the button rectangle a second time for its hit
 * test, so a change to the button's place must be made in both methods. An optional client decides
 * which sections have a button and which state it shows.
 */
#include "views/zuguiheaderview.h"

#include "controls/controlimages.h"
#include "views/izuguiheaderviewclient.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 6;
// The square and strip that keep the inner corners of an outer section square.
constexpr int kSquareCorner = 20;

} // namespace

ZuGuiHeaderView::ZuGuiHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

ZuGuiHeaderView::~ZuGuiHeaderView() = default;

void ZuGuiHeaderView::setFont(const QFont& font)
{
    // This hides QWidget::setFont, which is not virtual: a call through a QWidget pointer does not
    // come here.
    m_font = font;
    m_fontSet = true;
}

void ZuGuiHeaderView::setTextColor(const QColor& color)
{
    m_textColor = color;
    m_textColorSet = true;
}

void ZuGuiHeaderView::setLineColor(const QColor& color)
{
    m_lineColor = color;
}

void ZuGuiHeaderView::setSortButtonsPixmap(const QString& fileName)
{
    QPixmap pixmap;
    loadCachedPixmap(fileName, pixmap);
    m_sortButtons = pixmap;
}

QRect ZuGuiHeaderView::sectionRect(int logicalIndex) const
{
    // The position includes the scroll offset, so the rectangle shares the viewport coordinates of
    // the painter and of mouse events.
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
}

QSize ZuGuiHeaderView::buttonSize() const
{
    const qreal ratio = m_sortButtons.devicePixelRatio();
    // The two frames are stacked, so one is half the image's height: a 32 by 64 pixel image at
    // ratio 2 gives 16 by 16.
    return QSize(int(m_sortButtons.width() / ratio), int(m_sortButtons.height() / ratio * 0.5));
}

void ZuGuiHeaderView::paintEvent(QPaintEvent*)
{
    // In a scroll area the paint event belongs to the viewport, so the painter must open on that
    // and not on the header itself.
    QPainter painter(viewport());
    // Logical order; a hidden section has size 0.
    for (int i = 0; i < count(); ++i)
        paintSection(&painter, sectionRect(i), i);
}

void ZuGuiHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!model()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QColor textColor = m_textColorSet ? m_textColor
                                            : model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole).value<QColor>();
    const QColor background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole).value<QColor>();
    // drawPath also strokes the outline; a pen in the ground's colour keeps it from showing as a
    // border.
    painter->setPen(background);

    const bool first = logicalIndex == 0;
    // A single section counts as first only, so it rounds its top left corner and still gets a
    // separator.
    const bool last = logicalIndex == count() - 1 && logicalIndex > 0;
    if (first || last) {
        // Only the outer top corner stays rounded.
        QPainterPath path;
        // The added squares overlap the rounded rectangle. The default odd-even rule would leave
        // holes there; the winding rule joins the shapes.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(rect, kCornerRadius, kCornerRadius, Qt::AbsoluteSize);
        // Relies on the section starting at y = 0, as sectionRect makes it. A height of 30 puts
        // the square at y = 10, clear of the rounded corner that ends at 6.
        const int bottom = rect.height() - kSquareCorner;
        if (first) {
            path.addRect(rect.left() + rect.width() - kSquareCorner, rect.top(), kSquareCorner, rect.height());
            path.addRect(rect.left(), bottom, kSquareCorner, kSquareCorner);
        } else {
            path.addRect(rect.left(), rect.top(), kSquareCorner, rect.height());
            path.addRect(rect.left() + rect.width() - kSquareCorner, bottom, kSquareCorner, kSquareCorner);
        }
        painter->setBrush(QBrush(background));
        // simplified merges the shapes into one outline, so no inner edges are stroked.
        painter->drawPath(path.simplified());
    } else {
        painter->setBrush(QBrush(background));
        painter->fillRect(rect, background);
    }
    if (!last) {
        painter->setPen(m_lineColor);
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.height());
    }

    if (!m_sortButtons.isNull() && (!m_client || m_client->hasSortButton(logicalIndex))) {
        const QSize size = buttonSize();
        const QPoint at(rect.left() + rect.width() - size.width(), rect.height() / 2 - size.height() / 2);
        // Without a client every section shows the header's one sort order. Qt::AscendingOrder is
        // 0, so ascending takes the lower frame.
        const int state = m_client ? m_client->sortState(logicalIndex) : int(sortIndicatorOrder());
        const qreal ratio = m_sortButtons.devicePixelRatio();
        // The source rectangle is in image pixels, hence the ratio: with 16 by 16 frames at ratio
        // 2, the lower frame starts at y = 32.
        const QRectF source(0, (state == 0 ? size.height() : 0) * ratio, size.width() * ratio,
                            size.height() * ratio);
        painter->drawPixmap(QRectF(at, size), m_sortButtons, source);
    }

    painter->setPen(textColor);
    if (m_fontSet)
        painter->setFont(m_font);
    // The text comes last, so it lies over the button image where they meet.
    paintSectionText(painter, rect, logicalIndex);
}

void ZuGuiHeaderView::paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!model() || !painter)
        return;
    const QVariant alignmentValue = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    // A model that gives no alignment gets centred text.
    const int alignment = alignmentValue.isValid() ? alignmentValue.toInt() : int(Qt::AlignCenter);
    const QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    painter->drawText(rect, alignment, text);
}

void ZuGuiHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_sortButtons.isNull()) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const QPoint position = event->pos();
    const int logicalIndex = logicalIndexAt(orientation() == Qt::Horizontal ? position.x() : position.y());
    const QRect section = sectionRect(logicalIndex);
    // logicalIndexAt gives -1 where there is no section; such a release ends here.
    if (logicalIndex < 0 || !section.contains(position))
        return;
    const QSize size = buttonSize();
    // QRect::right() is left + width - 1, so the + 1 matches the painted place: in a section from
    // 0 to 99, a button 16 wide starts at 84 both here and in paintSection.
    const QRect button(section.right() - size.width() + 1, section.height() / 2 - size.height() / 2, size.width(),
                       size.height());
    if (button.contains(position))
        QHeaderView::mouseReleaseEvent(event);
}
