#include "controls/qguicolorpicker.h"

#include "framework/izucolorhandler.h"
#include "framework/zuutilities.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

QGuiColorPicker::QGuiColorPicker(QWidget* parent, IZuColorHandler* handler)
    : QWidget(parent)
    , m_handler(handler)
{
}

void QGuiColorPicker::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_handler)
        return;
    // The dialogs run their own loops, which may close the picker.
    const QPointer<QGuiColorPicker> self(this);
    if (m_handler->canEditColor()) {
        const QColor chosen = getColor(m_handler->color(), nullptr, QString());
        if (self && m_handler && chosen.isValid())
            m_handler->setColor(chosen);
    } else {
        showMessageBox(QMessageBox::Information, nullptr, tr("Info"),
                       tr("You are not allowed to modify this coloring."), QMessageBox::Ok);
    }
    if (self)
        update();
}

void QGuiColorPicker::paintEvent(QPaintEvent*)
{
    if (!m_handler)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)), m_handler->color());
}
