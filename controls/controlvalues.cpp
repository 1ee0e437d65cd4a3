/*
 * Gives the controls common rules for mouse gestures, value curves and value binding. A press
 * handler calls startPressGesture, its moves are filtered by isLeftDrag, and the release goes to
 * endPressGesture, which closes the edit. Controls that reset without an edit use
 * restoreDefaultOnClick instead. bindFollowingValue swaps a control's value and moves the widget's
 * signal connections along with it.
 */
#include "controls/controlvalues.h"

#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDecibelsPerDecade = 20.0;
// Value 0.5 is unity gain.
constexpr double kUnityScale = 2.0;
constexpr int kGainDecimals = 2;

} // namespace

bool isDefaultClick(const QMouseEvent* event)
{
    // Other modifiers may be held as well; only Control is tested.
    return event && event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier);
}

bool restoreDefaultOnClick(const QMouseEvent* event, QGuiControl* control, QWidget* widget)
{
    if (!control || !isDefaultClick(event))
        return false;
    control->setValue(control->defaultValue());
    if (widget)
        widget->update();
    return true;
}

bool startPressGesture(QMouseEvent* event, QGuiValue* value, double resetValue)
{
    if (!event)
        return false;
    if (event->button() != Qt::LeftButton) {
        // Ignoring the event lets Qt offer it to the parent widget.
        event->ignore();
        return false;
    }
    if (!value)
        return false;
    // The reset is set before startEdit opens the gesture.
    if (isDefaultClick(event))
        value->setValue(resetValue);
    value->startEdit();
    event->accept();
    return true;
}

bool endPressGesture(QMouseEvent* event, QGuiValue* value)
{
    if (!event || event->button() != Qt::LeftButton)
        return false;
    // A left release counts as handled even without a value.
    if (value)
        value->endEdit();
    return true;
}

bool isLeftDrag(const QMouseEvent* event)
{
    // Uses buttons(), the held set, because a move event's button() is always NoButton.
    return event && (event->buttons() & Qt::LeftButton);
}

QPoint roundedPosition(const QMouseEvent* event)
{
    return QPoint(int(std::lround(event->localPos().x())), int(std::lround(event->localPos().y())));
}

bool toggleOnLeftPress(const QMouseEvent* event, QGuiControl* control)
{
    // Compares the whole held set, so a left press while the right button is down doesn't toggle.
    if (!event || !control || event->buttons() != Qt::LeftButton)
        return false;
    control->setValue(control->value() < kSwitchOnThreshold ? 1.0 : 0.0);
    return true;
}

double clampToUnit(double value)
{
    // NaN fails both comparisons in std::clamp and would pass through unchanged.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

double squaredCurve(double value)
{
    // Value 0.5 gives 1 - 0.25 = 0.75, and inverseSquaredCurve turns 0.75 back into 0.5.
    const double rest = 1.0 - value;
    return clampToUnit(1.0 - rest * rest);
}

double inverseSquaredCurve(double position)
{
    // Clamping first keeps the argument of sqrt from going negative.
    return 1.0 - std::sqrt(1.0 - clampToUnit(position));
}

QString gainText(double value)
{
    return QString::number(kDecibelsPerDecade * std::log10(kUnityScale * value), 'f', kGainDecimals);
}

void followValueState(QGuiValue* value, QWidget* widget, bool followLocked)
{
    if (!value || !widget)
        return;
    // The string form finds slots by name at run time, which setLocked needs since QWidget doesn't
    // declare it.
    QObject::connect(value, SIGNAL(valueChangedEnabled(bool)), widget, SLOT(setEnabled(bool)),
                     Qt::UniqueConnection);
    if (followLocked) {
        QObject::connect(value, SIGNAL(lockedStateChanged(bool)), widget, SLOT(setLocked(bool)),
                         Qt::UniqueConnection);
    }
}

void unfollowValueState(QGuiValue* value, QWidget* widget)
{
    if (!value || !widget)
        return;
    QObject::disconnect(value, SIGNAL(valueChangedEnabled(bool)), widget, SLOT(setEnabled(bool)));
    // Not every widget has this slot; the check avoids Qt's warning about a missing one and spares
    // callers from passing followLocked.
    if (widget->metaObject()->indexOfSlot("setLocked(bool)") >= 0)
        QObject::disconnect(value, SIGNAL(lockedStateChanged(bool)), widget, SLOT(setLocked(bool)));
}

void bindFollowingValue(QGuiControl* control, QWidget* widget, QGuiValue* value, bool followLocked)
{
    if (!control)
        return;
    // Read before setModel replaces it, as its connections must still be dropped. Rebinding the
    // same value keeps them, and the unique connections don't double.
    QGuiValue* previous = control->model();
    if (previous != value)
        unfollowValueState(previous, widget);
    control->setModel(value);
    followValueState(value, widget, followLocked);
}
