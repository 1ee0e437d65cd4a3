/*
 * Keeps a one-pixel line at the transport's play position. A change of the seconds value comes in
 * through valueChanged, and a scale or offset change of the ruler through its signals; both lead
 * to update(), which works out x and then moves, shows or hides the widget.
 */
#include "views/zutimelinecursor.h"

#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "views/heldpixel.h"
#include "views/zutimelineview.h"

#include <QPainter>

namespace {

constexpr int kCursorLineTop = 4;

} // namespace

ZuTimelineCursor::ZuTimelineCursor(ZuTimelineView* ruler, int horizontalOffset, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(QStringLiteral("ZuTimelineCursor"), owner)
    , m_ruler(ruler)
    , m_xOffset(horizontalOffset)
{
    if (ZuTransport* transport = ZuTransport::instance()) {
        if (QGuiValue* seconds = transport->valueById(ZuTransport::SecondsId))
            seconds->connectListener(this);
    }
    if (ruler) {
        connect(ruler, &ZuTimelineView::scaleChanged, this, &ZuTimelineCursor::update);
        connect(ruler, &ZuTimelineView::offsetChanged, this, &ZuTimelineCursor::update);
    }
    setFixedWidth(1);
}

void ZuTimelineCursor::setXOffset(int offset)
{
    m_xOffset = offset;
}

void ZuTimelineCursor::setTop(int top)
{
    m_top = top;
    QWidget::update();
}

void ZuTimelineCursor::update()
{
    ZuTransport* transport = ZuTransport::instance();
    // m_ruler turns null once the ruler is destroyed.
    if (!m_ruler || !transport)
        return;
    QGuiValue* stationary = transport->valueById(ZuTransport::StationaryId);
    // In stationary mode with a scrolled ruler the line stays at the middle, for example at 400 on
    // a ruler 800 wide.
    const double x = stationary && stationary->value() > 0 && m_ruler->offset() > 0
                         ? double(m_ruler->width() / 2)
                         : m_ruler->xAt(transport->displayPosition());
    // The negated test also hides the line when x is NaN.
    if (!(x >= 0 && x <= m_ruler->width())) {
        hide();
        return;
    }
    if (isHidden())
        show();
    const int newX = heldPixel(m_xOffset + x);
    // Positions that fall on the same pixel cause no move.
    if (newX != QWidget::x()) {
        move(newX, m_top);
        QWidget::update();
    }
}

void ZuTimelineCursor::valueChanged(QGuiValue*)
{
    if (QWidget* parent = parentWidget())
        parent->update();
    update();
}

void ZuTimelineCursor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_ruler ? m_ruler->markerColor() : QColor(Qt::yellow));
    painter.drawLine(0, kCursorLineTop, 0, height());
}
