#include "controls/qimageview.h"

#include <QPainter>

QImageView::QImageView(const QString& imagePath, QWidget* parent)
    : QWidget(parent)
    , m_pixmap(imagePath)
{
    const QSize size = m_pixmap.isNull() ? QSize(0, 0) : m_pixmap.size() / m_pixmap.devicePixelRatio();
    setFixedSize(size);
}

void QImageView::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
