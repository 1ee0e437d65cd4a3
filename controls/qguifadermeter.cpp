/*
 * Stacks a background, a row of level meters and a fader handle as child widgets that ignore the
 * mouse, so this widget gets the presses and drags. Mouse moves only write the fader value; the
 * handle follows when valueChanged() hears of the change, which also covers changes made
 * elsewhere. Drawing uses the squared curve and dragging its inverse, so the two must stay a pair.
 * With VU meters the tooltip also shows the level in dB.
 */
#include "controls/qguifadermeter.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "controls/fadertrack.h"
#include "controls/qguimovie.h"
#include "controls/qguivumeter.h"
#include "framework/qguivalue.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace {

const QString kVolumeToolTip = QStringLiteral("Volume: %1 dB");
// The handle sits one pixel in from the track's edge.
constexpr int kHandleInset = 1;

// An image label that lets the mouse through to the fader.
QLabel* imageLabel(QWidget* parent, const QPixmap& pixmap)
{
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(pixmap);
    label->resize(logicalSize(pixmap));
    return label;
}

} // namespace

QGuiFaderMeter::QGuiFaderMeter(QWidget* parent, const QString& backgroundFile, const QString& handleFile,
                               const QString& meterFile, int meterFrames, QGuiValue* faderValue,
                               const QList<QGuiValue*>& meterValues, bool horizontal, int spacing, int meterX,
                               int meterY, bool vuMeters)
    : QWidget(parent)
    , m_faderValue(faderValue)
    , m_horizontal(horizontal)
    , m_vuMeters(vuMeters)
{
    QPixmap background;
    loadCachedPixmap(backgroundFile, background);
    m_backgroundLabel = imageLabel(this, background);
    if (!background.isNull())
        setFixedSize(logicalSize(background));
    if (m_faderValue)
        m_faderValue->connectListener(this);

    loadCachedPixmap(handleFile, m_handle);
    m_handleLabel = imageLabel(this, m_handle);

    // At least one frame, since the image size is divided by this number below.
    const int frames = std::max(1, meterFrames);
    QPixmap meterImage;
    loadCachedPixmap(meterFile, meterImage);
    QSize meterSize = logicalSize(meterImage);
    // A movie shows one frame at a time, so the step between meters comes from a single frame: an
    // image 200 wide with 10 frames gives 20.
    if (!vuMeters)
        meterSize = QSize(meterSize.width() / frames, meterSize.height() / frames);
    for (int i = 0; i < meterValues.size(); ++i) {
        QGuiValue* meterValue = meterValues.at(i);
        if (meterValue)
            meterValue->connectListener(this);
        QWidget* meter = nullptr;
        if (vuMeters) {
            auto* vu = new QGuiVuMeter(this, QString(), meterFile);
            vu->setGainCurve(true);
            vu->setModel(meterValue);
            meter = vu;
        } else {
            auto* movie = new QGuiMovie(this, meterFile, frames, horizontal, false);
            movie->setModel(meterValue);
            meter = movie;
        }
        // The meters only show levels: presses over them move the fader.
        meter->setAttribute(Qt::WA_TransparentForMouseEvents);
        meter->lower();
        // Meters are laid out across the fader's direction. Upright, with spacing 4 and meters 20
        // wide, the first sits at x 4 and the second at 28.
        if (horizontal)
            meter->move(meterX, spacing + i * (spacing + meterSize.height()));
        else
            meter->move(spacing + i * (spacing + meterSize.width()), meterY);
        m_meters.append(meter);
    }

    // Each meter was lowered as it was added, so the background has to go down after the loop to
    // end up beneath them all. The handle ends on top.
    m_backgroundLabel->lower();
    m_handleLabel->raise();
    // Places the handle for the current value; this needs the handle label and the final size.
    // Without a fader value the call does nothing.
    valueChanged(m_faderValue);
}

QSize QGuiFaderMeter::handleSize() const
{
    return logicalSize(m_handle);
}

QPoint QGuiFaderMeter::handlePosition() const
{
    return m_handleLabel->pos();
}

void QGuiFaderMeter::updateVolumeToolTip(double value, bool showNow)
{
    const QString text = kVolumeToolTip.arg(gainText(value));
    // The popup appears at the cursor at once, for use during a drag, while the stored text waits
    // for a normal hover.
    if (showNow)
        QToolTip::showText(QCursor::pos(), text, this);
    setToolTip(text);
}

void QGuiFaderMeter::valueChanged(QGuiValue* value)
{
    // The constructor also listens to the meter values, but only the fader's own value may move
    // the handle.
    if (!value || value != m_faderValue)
        return;
    const QPoint inset = m_horizontal ? QPoint(0, kHandleInset) : QPoint(kHandleInset, 0);
    // Value 0.75 puts the handle at 0.9375 of the track, before the inset.
    m_handleLabel->move(handlePlaceOnTrack(size(), handleSize(), squaredCurve(value->value()), m_horizontal) + inset);
    update();
    if (m_vuMeters)
        updateVolumeToolTip(value->value(), false);
}

void QGuiFaderMeter::mousePressEvent(QMouseEvent* event)
{
    const double reset = m_faderValue ? m_faderValue->defaultValue() : 0.0;
    if (!startPressGesture(event, m_faderValue, reset))
        return;
    update();
    if (m_vuMeters)
        updateVolumeToolTip(m_faderValue->value(), true);
}

void QGuiFaderMeter::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_faderValue || m_handle.isNull() || !isLeftDrag(event))
        return;
    double position = 0.0;
    // A track no longer than its handle has no position: the value stays.
    if (!trackPositionAt(event, size(), handleSize(), m_horizontal, &position))
        return;
    const double v = inverseSquaredCurve(position);
    if (m_vuMeters)
        updateVolumeToolTip(v, true);
    // The handle is not moved here: valueChanged() does that once the value has changed.
    m_faderValue->setValue(clampToUnit(v));
}

void QGuiFaderMeter::mouseReleaseEvent(QMouseEvent* event)
{
    if (endPressGesture(event, m_faderValue))
        emit mouseReleased();
}
