/*
 * Paints either a picture stretched over the widget or a filled box with an optional text. A
 * loaded m_pixmap decides which: paintEvent returns after drawing it, so colours, text and hover
 * state show only without one. The enter and leave handlers just set the hover flag and schedule
 * the repaint that picks the text colour.
 */
#include "controls/qguiimage.h"

#include "controls/controlimages.h"

#include <QMouseEvent>
#include <QPainter>

QGuiImage::QGuiImage(QWidget* parent, const QColor& background, const QString& text, const QColor& textColor,
                     int width, int height)
    : QWidget(parent)
    , m_background(background)
    , m_textColor(textColor)
    , m_text(text)
{
    setFixedSize(width, height);
    // Read after setFixedSize, because the text is laid out in this stored rectangle and not in
    // the live one.
    m_textRect = rect();
}

QGuiImage::QGuiImage(QWidget* parent, const QColor& background, int width, int height)
    : QGuiImage(parent, background, QString(), QColor(), width, height)
{
}

QGuiImage::QGuiImage(QWidget* parent, const QString& imageFile)
    : QWidget(parent)
{
    m_textRect = rect();
    if (loadCachedPixmap(imageFile, m_pixmap)) {
        // An image 200 pixels wide with a ratio of 2 gives a widget 100 wide.
        const qreal ratio = m_pixmap.devicePixelRatio();
        resize(int(m_pixmap.width() / ratio), int(m_pixmap.height() / ratio));
    }
}

void QGuiImage::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    m_hoverColorSet = true;
}

void QGuiImage::setText(const QString& text)
{
    m_text = text;
    update();
}

void QGuiImage::setTextAlignment(Qt::Alignment alignment)
{
    m_textAlignment = alignment;
    update();
}

void QGuiImage::enterEvent(QEvent*)
{
    m_hover = true;
    update();
}

void QGuiImage::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void QGuiImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base handler ignores the event, so other buttons reach the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    emit clicked();
    event->accept();
}

void QGuiImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_pixmap.isNull()) {
        painter.drawPixmap(rect(), m_pixmap);
        return;
    }
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)), m_background);
    if (m_text.isEmpty())
        return;
    painter.setPen(m_hover && m_hoverColorSet ? m_hoverColor : m_textColor);
    painter.drawText(m_textRect, int(m_textAlignment), m_text);
}
