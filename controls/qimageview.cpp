/*
 * Loads one image on construction, fixes the widget to its size and draws it unscaled; without an
 * image, painting does nothing.
 */
#include "controls/qimageview.h"

#include "controls/controlimages.h"

#include <QPainter>

QImageView::QImageView(const QString& imageFile, QWidget* parent)
    : QWidget(parent)
{
    loadCachedPixmap(imageFile, m_pixmap);
    setFixedSize(m_pixmap.isNull() ? QSize(0, 0) : m_pixmap.size());
}

void QImageView::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
