#pragma once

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

// The switch press of the two-state buttons: a press of exactly the left
// button sets the control to 1 when it is below kSwitchOnThreshold, else to
// 0; answers whether it did.
bool toggleOnLeftPress(const QMouseEvent* event, QGuiControl* control);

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
