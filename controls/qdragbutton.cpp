#include "controls/qdragbutton.h"

#include "controls/buttonframes.h"
#include "controls/controlimages.h"
#include "controls/zudragrunner.h"
#include "framework/qguivalue.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kDraggedFrame = 0;
constexpr int kNormalFrame = 1;
constexpr int kDropTargetFrame = 2;

} // namespace

QDragButton::QDragButton(QWidget* parent, const QString& imageFile, QGuiValue* value)
    : QAbstractButton(parent)
    , m_value(value)
{
    loadCachedPixmap(imageFile, m_pixmap);
    fitToThreeFrames(this, m_pixmap);
    setAcceptDrops(true);
}

void QDragButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    const bool outside = pos.x() < 0 || pos.x() > width() || pos.y() < 0 || pos.y() > height();
    if ((event->buttons() & Qt::LeftButton) && outside && !m_dragging && m_value) {
        startDrag();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void QDragButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Only one drag runs at a time, so a drag entering this button while it
    // drags out is its own.
    const bool own = m_dragging || event->source() == this;
    const QMimeData* data = event->mimeData();
    if (own || !data || data->text() != QLatin1String(QGuiValue::kSlotMimeType))
        return;
    event->acceptProposedAction();
    showFrame(kDropTargetFrame);
}

void QDragButton::dragLeaveEvent(QDragLeaveEvent*)
{
    showFrame(kNormalFrame);
}

void QDragButton::dropEvent(QDropEvent* event)
{
    showFrame(kNormalFrame);
    // Data that is no XML, or nests too deep, is refused: the slot keeps
    // its content and the owner hears nothing.
    if (!m_value || !m_value->dropSlotData(event->mimeData()))
        return;
    event->acceptProposedAction();
}

void QDragButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawImageRows(painter, this, m_pixmap, m_frameIndex * height());
}

void QDragButton::startDrag()
{
    m_dragging = true;
    showFrame(kDraggedFrame);
    QMimeData* data = m_value->startSlotDrag();
    data->setText(QLatin1String(QGuiValue::kSlotMimeType));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    ZuDragRunner::exec(drag, Qt::CopyAction);
    drag->deleteLater();
    // The drag took the release: the button is no longer held.
    setDown(false);
    showFrame(kNormalFrame);
    m_dragging = false;
}

void QDragButton::showFrame(int index)
{
    if (m_frameIndex == index)
        return;
    m_frameIndex = index;
    update();
}
