#pragma once

#include "controls/qguilabel.h"
#include "framework/qguicontrol.h"

// An editable label showing a bound number: the value's own display text
// when it has a text provider, else a percentage or the number with five
// decimals. A typed number becomes the value.
class QGuiValueLabel : public QGuiLabel, public QGuiControl
{
    Q_OBJECT

public:
    static constexpr int kDefaultDecimals = 5;

    QGuiValueLabel(QWidget* parent, QGuiValue* value);

    // Shows the value as a whole percentage ("26%") and reads typed
    // percentages; refreshes the text.
    void setPercentDisplay(bool on);
    bool percentDisplay() const { return m_percentDisplay; }
    void setDecimals(int decimals) { m_decimals = decimals; }
    int decimals() const { return m_decimals; }
    // The text for the bound value now.
    QString valueText() const;

    void updateControl(double value) override;

public slots:
    // The user finished typing: a number sets the value; the text then shows the value.
    void textChange();

protected:
    void lineEditCreated(QLineEdit* edit) override;

private:
    void refreshText();

    int m_decimals = kDefaultDecimals;
    bool m_percentDisplay = false;
};
