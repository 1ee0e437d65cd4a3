#pragma once

#include <QPoint>
#include <QString>

class QGuiControl;
class QGuiValue;
class QMouseEvent;
class QWidget;

// Value conventions shared by the skinned controls.

// A switch value at or above this is on.
constexpr double kSwitchOnThreshold = 0.5;

// A left press with Control held: the gesture that restores a control's
// default. No control resets on double-click.
bool isDefaultClick(const QMouseEvent* event);
// On a default click: sets the control's value to its default and repaints
// the widget, starting no edit gesture; answers whether it did. Controls that
// bracket the reset with an edit gesture start it themselves afterwards.
bool restoreDefaultOnClick(const QMouseEvent* event, QGuiControl* control, QWidget* widget);

// The press of the controls that bracket every left press, a default click
// included, with an edit gesture of their value (the fader meters and the
// colour meter): other buttons are ignored and start nothing; Ctrl+left
// first sets the value to resetValue. Answers whether the gesture started;
// nothing starts without a value.
bool startPressGesture(QMouseEvent* event, QGuiValue* value, double resetValue);
// Their release: the left button's ends the gesture; answers whether it did.
bool endPressGesture(QMouseEvent* event, QGuiValue* value);
// Their moves: only a drag with the left button held sets the value.
bool isLeftDrag(const QMouseEvent* event);
// The event's point in the widget, each coordinate rounded to the nearest
// whole pixel (halves away from zero).
QPoint roundedPosition(const QMouseEvent* event);

// The switch press of the two-state buttons: a press of exactly the left
// button sets the control to 1 when it is below kSwitchOnThreshold, else to
// 0; answers whether it did.
bool toggleOnLeftPress(const QMouseEvent* event, QGuiControl* control);

// The value limited to 0..1; NaN reads as 0, an infinity as the end it points to.
double clampToUnit(double value);
// The squared response curve of faders and movies: the display position
// 1 - (1 - v)^2 of a value, clamped to 0..1 afterwards; and the value
// 1 - sqrt(1 - p) of a position, clamped to 0..1 first.
double squaredCurve(double value);
double inverseSquaredCurve(double position);

// A fader value v as gain: 20 * log10(2 * v) with two decimals, so 0.5 is
// "0.00", 1 is "6.02" and 0 is minus infinity as Qt prints it.
QString gainText(double value);

// Makes a bound widget follow its value: the value's valueChangedEnabled
// drives the widget's setEnabled(bool) and, with followLocked, its
// lockedStateChanged drives the widget's slot setLocked(bool). Connects once
// however often it is called; takes no current state. Null does nothing.
void followValueState(QGuiValue* value, QWidget* widget, bool followLocked);
// Undoes followValueState (a value the widget no longer shows).
void unfollowValueState(QGuiValue* value, QWidget* widget);
// Binds the control to the value (null unbinds) and makes the widget follow
// it as followValueState does, dropping the previous value's connections.
// The caller takes the value's current enabled and locked state when its
// rule says so.
void bindFollowingValue(QGuiControl* control, QWidget* widget, QGuiValue* value, bool followLocked);
