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
    // The dialogs run their own loops, which may close the picker or take
    // the channel away.
    const QPointer<QGuiColorPicker> self(this);
    if (handler->canEditColor()) {
        const QColor chosen = getColor(handler->color(), nullptr, QString());
        if (self && chosen.isValid() && colorHandler())
            handler->setColor(chosen);
    } else {
        showMessageBox(QMessageBox::Information, nullptr, tr("Info"),
                       tr("You are not allowed to modify this coloring."), QMessageBox::Ok);
    }
    if (self)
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
