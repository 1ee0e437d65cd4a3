#include "controls/qguicolorpicker.h"

#include "framework/izucolorhandler.h"
#include "framework/zuutilities.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

QGuiColorPicker::QGuiColorPicker(QWidget* parent, IZuColorHandler* handler)
    : QWidget(parent)
    , m_handler(handler)
    , m_handlerObject(dynamic_cast<QObject*>(handler))
    , m_guarded(m_handlerObject != nullptr)
{
}

IZuColorHandler* QGuiColorPicker::colorHandler() const
{
    // A channel goes with its track (a removed track, an undo); its header
    // may still be painted before it is rebuilt.
    if (m_guarded && !m_handlerObject)
        return nullptr;
    return m_handler;
}

void QGuiColorPicker::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    IZuColorHandler* handler = colorHandler();
    if (!handler)
        return;
    if (handler->canEditColor()) {
        const QColor chosen = getColor(handler->color(), nullptr, QString());
        // The dialog runs a loop of its own, in which the channel may go.
        if (chosen.isValid() && colorHandler())
            handler->setColor(chosen);
    } else {
        showMessageBox(QMessageBox::Information, nullptr, tr("Info"),
                       tr("You are not allowed to modify this coloring."), QMessageBox::Ok);
    }
    update();
}

void QGuiColorPicker::paintEvent(QPaintEvent*)
{
    IZuColorHandler* handler = colorHandler();
    if (!handler)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)), handler->color());
}
