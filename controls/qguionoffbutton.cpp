/*
 * Turns mouse presses into changes of a bound value and draws one of two states from a two-frame
 * image or a filled rectangle. The drawn state is not stored on a press: paintEvent asks isDrawnOn
 * each time, so updateControl only has to schedule a repaint. The image constructors end in
 * fitToImage, which fixes the widget to the size of one frame, and paintEvent relies on that size
 * to locate the frame inside the image.
 */
#include "controls/qguionoffbutton.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kFrames = 2;
const QColor kTextButtonOnText(200, 200, 200);
const QColor kTextButtonOffText(160, 160, 160);
const QColor kTextButtonOnBackground(100, 100, 100);

} // namespace

QGuiOnOffButton::QGuiOnOffButton(QWidget* parent, const QString& imageFile, bool pushStyle,
                                 bool verticalFrames)
    : QAbstractButton(parent)
    , m_onTextColor(Qt::black)
    , m_offTextColor(Qt::black)
    , m_verticalFrames(verticalFrames)
    , m_pushStyle(pushStyle)
{
    // This runs during construction, so the fitToImage reached from here is this class's own; a
    // subclass override takes effect only on later calls such as those from scaleControl.
    loadImage(imageFile);
}

QGuiOnOffButton::QGuiOnOffButton(QWidget* parent, QGuiValue* value, const QString& imageFile,
                                 bool pushStyle, bool verticalFrames)
    : QGuiOnOffButton(parent, imageFile, pushStyle, verticalFrames)
{
    attachValue(value);
}

QGuiOnOffButton::QGuiOnOffButton(QWidget* parent, QGuiValue* value, int width, int height, bool pushStyle)
    : QAbstractButton(parent)
    , m_onTextColor(kTextButtonOnText)
    , m_offTextColor(kTextButtonOffText)
    , m_onBackground(kTextButtonOnBackground)
    , m_offBackground(Qt::black)
    , m_pushStyle(pushStyle)
{
    setFixedSize(width, height);
    attachValue(value);
    if (value) {
        setText(value->visualName());
        connect(value, &QGuiValue::visualNameChangedSignal, this, &QGuiOnOffButton::visualNameChangedSignal);
    }
}

void QGuiOnOffButton::attachValue(QGuiValue* value)
{
    bindFollowingValue(this, this, value, true);
    // Without a value the enabled and locked states stay as they were.
    if (!value)
        return;
    setEnabled(value->isEnabled());
    m_locked = value->isLocked();
}

void QGuiOnOffButton::setOnState(bool on)
{
    // The first call passes even for off, because m_stateSet is still false; from then on
    // isDrawnOn ignores the value, and nothing in this class clears the flag again.
    if (m_stateSet && m_onState == on)
        return;
    m_stateSet = true;
    m_onState = on;
    update();
}

void QGuiOnOffButton::setDisabledOpacity(float opacity)
{
    if (opacity >= 0.0f && opacity <= 1.0f)
        m_disabledOpacity = opacity;
}

void QGuiOnOffButton::setTextFont(const QFont& font)
{
    m_textFont = font;
}

bool QGuiOnOffButton::isDrawnOn() const
{
    return m_stateSet ? m_onState : value() >= kSwitchOnThreshold;
}

void QGuiOnOffButton::updateControl(double)
{
    update();
}

void QGuiOnOffButton::setLocked(bool locked)
{
    m_locked = locked;
}

void QGuiOnOffButton::scaleControl(double widthScaler, double heightScaler)
{
    if (m_unscaledPixmap.isNull())
        return;
    // Starting from the unscaled copy keeps scalers from compounding: two calls with 0.5 ask for
    // half the loaded size, not a quarter.
    m_pixmap = scaledPixmap(m_unscaledPixmap, m_imageFile, widthScaler, heightScaler);
    fitToImage();
}

void QGuiOnOffButton::visualNameChangedSignal(QGuiValue* value)
{
    if (!value)
        return;
    setText(value->visualName());
    update();
}

void QGuiOnOffButton::mousePressEvent(QMouseEvent* event)
{
    if (m_locked)
        return;
    toggleOnLeftPress(event, this);
    emit buttonClicked(this);
    emit buttonPressed();
    event->accept();
}

void QGuiOnOffButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pushStyle && !m_locked)
        setValue(0.0);
    emit buttonReleased();
    update();
    event->accept();
}

void QGuiOnOffButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool on = isDrawnOn();
    if (m_pixmap.isNull()) {
        painter.fillRect(rect(), on ? m_onBackground : m_offBackground);
    } else {
        if (!isEnabled())
            painter.setOpacity(m_disabledOpacity);
        const qreal ratio = m_pixmap.devicePixelRatio();
        // The source is in image pixels, the widget in logical ones. For a 40 x 20 widget and a
        // ratio of 2, the off frame is 80 x 40 at the origin; the on frame starts at y = 40 when
        // stacked, at x = 80 when side by side.
        QRect source(0, 0, int(ratio * width()), int(ratio * height()));
        if (on) {
            if (m_verticalFrames)
                source.moveTop(int(ratio * height()));
            else
                source.moveLeft(int(ratio * width()));
        }
        painter.drawPixmap(rect(), m_pixmap, source);
    }
    // The opacity set above still holds, so the text of a disabled image button fades with its
    // image.
    painter.setPen(on ? m_onTextColor : m_offTextColor);
    if (!text().isEmpty()) {
        painter.setFont(m_textFont);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void QGuiOnOffButton::loadImage(const QString& imageFile)
{
    m_imageFile = imageFile;
    loadCachedPixmap(imageFile, m_unscaledPixmap);
    m_pixmap = m_unscaledPixmap;
    fitToImage();
}

void QGuiOnOffButton::fitToImage()
{
    if (m_pixmap.isNull())
        return;
    // The pixmap reports image pixels, so both sides are divided by the ratio: stacked frames in
    // an 80 x 80 image at ratio 2 give a 40 x 20 button.
    const qreal ratio = m_pixmap.devicePixelRatio();
    if (m_verticalFrames)
        setFixedSize(int(m_pixmap.width() / ratio), int(m_pixmap.height() / double(kFrames) / ratio));
    else
        setFixedSize(int(m_pixmap.width() / double(kFrames) / ratio), int(m_pixmap.height() / ratio));
}
