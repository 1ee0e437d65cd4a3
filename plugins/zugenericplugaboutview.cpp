/*
 * Fixes the widget to the size of its image and answers a press with closeRequest only; hiding and
 * deleting are left to the receiver.
 */
#include "plugins/zugenericplugaboutview.h"

#include "controls/qimageview.h"

#include <QMouseEvent>

ZuGenericPlugAboutView::ZuGenericPlugAboutView(const QString& imagePath, QWidget* parent)
    : QWidget(parent)
    , m_imageView(new QImageView(imagePath, this))
{
    m_imageView->move(0, 0);
    setFixedSize(m_imageView->size());
}

void ZuGenericPlugAboutView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit closeRequest();
}
