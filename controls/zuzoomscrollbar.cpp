/*
 * Puts two small push buttons on a scroll bar and passes their clicks on as signals; the zooming
 * is left to whoever connects. Each resize places the buttons again, because the "+" button is
 * measured from the bar's far end.
 */
#include "controls/zuzoomscrollbar.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr int kButtonSize = 17;

QPushButton* zoomButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(kButtonSize, kButtonSize);
    // Holding the button down repeats clicked(), so the zoom goes on.
    button->setAutoRepeat(true);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

ZuZoomScrollBar::ZuZoomScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
    , m_zoomIn(zoomButton(QStringLiteral("+"), this))
    , m_zoomOut(zoomButton(QStringLiteral("-"), this))
{
    connect(m_zoomIn.data(), &QPushButton::clicked, this, &ZuZoomScrollBar::zoomIn);
    connect(m_zoomOut.data(), &QPushButton::clicked, this, &ZuZoomScrollBar::zoomOut);
}

void ZuZoomScrollBar::zoomIn()
{
    emit zoomInPressed();
}

void ZuZoomScrollBar::zoomOut()
{
    emit zoomOutPressed();
}

void ZuZoomScrollBar::resizeEvent(QResizeEvent* event)
{
    QScrollBar::resizeEvent(event);
    const int w = width();
    const int h = height();
    if (orientation() == Qt::Horizontal) {
        // A bar 200 wide gets "+" at x = 200 - 34 = 166 and "-" at x = 17.
        if (m_zoomIn)
            m_zoomIn->move(w - 2 * kButtonSize, 0);
        if (m_zoomOut)
            m_zoomOut->move(kButtonSize, 0);
    } else {
        if (m_zoomIn)
            m_zoomIn->move(0, h - 2 * kButtonSize);
        if (m_zoomOut)
            m_zoomOut->move(0, kButtonSize);
    }
}
