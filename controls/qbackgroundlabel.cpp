/*
 * Draws a text label over an image, a filled frame or the style's background, and turns presses
 * into a signal and a value. The constructor fixes the font and, when an image loads, takes the
 * widget's size from it. Painting then chooses the background by paintsBackground and by whether
 * that image is null.
 */
#include "controls/qbackgroundlabel.h"

#include "controls/controlimages.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

const QString kBackgroundLabelFamily = QStringLiteral("Verdana");
constexpr int kBackgroundLabelPixelSize = 11;
// Over a background the text sits one pixel higher.
constexpr int kRaisedTextTop = -1;

} // namespace

QBackgroundLabel::QBackgroundLabel(QWidget* parent, const QString& imageFile)
    : QGuiLabel(parent, false)
{
    QFont font(kBackgroundLabelFamily, kDefaultPointSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The pixel size replaces the point size given to the constructor.
    font.setPixelSize(kBackgroundLabelPixelSize);
    setLabelFont(font);
    if (imageFile.isEmpty())
        return;
    // A failed load leaves m_image null, which the next test catches.
    loadCachedPixmap(imageFile, m_image);
    if (m_image.isNull())
        return;
    resize(logicalSize(m_image));
    setImageScale(m_image.devicePixelRatio());
}

void QBackgroundLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so no press travels on to the parent.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (QGuiValue* value = attachedValue())
            value->setValue(1.0);
    }
    // Sent for any button, after a left press has set the value.
    emit labelClicked(this);
    update();
}

void QBackgroundLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isFontSet())
        painter.setFont(labelFont());
    if (paintsBackground()) {
        if (m_image.isNull()) {
            painter.fillRect(rect(), backgroundColor());
            painter.setPen(borderColor());
            // Outlines one pixel inside the edge: at width 100 the lines stand at columns 1 and
            // 98.
            painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3)));
        } else {
            painter.drawPixmap(0, 0, m_image);
        }
        drawLabelText(painter, displayText(painter), kRaisedTextTop, true, true);
        return;
    }
    // The style paints the background, so style sheets apply.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    drawLabelText(painter, displayText(painter), 0, false, true);
}
