#pragma once

#include <QString>

class QGuiValue;

// Owner of a value's texts: asked for the text a value shows, told when the
// value text changed, and asked to turn a text the user typed into the
// value's text.
class IValueTextProvider
{
public:
    virtual ~IValueTextProvider() = default;

    // The text to show for the value's current number.
    virtual QString valueText(QGuiValue* value) = 0;
    // Told after the value's text changed.
    virtual void valueTextChanged(QGuiValue* value, const QString& text) = 0;
    // The text to show after the user typed one for the value.
    virtual QString editedText(QGuiValue* value, const QString& text) = 0;
};
