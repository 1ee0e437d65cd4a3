#include "controls/qguivaluelabel.h"

#include "framework/ivaluetextprovider.h"
#include "framework/qguivalue.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPercent = 100.0;
// Rounds to the nearest whole percent, halves down.
constexpr double kPercentRounding = 0.499999;
const QString kPercentSign = QStringLiteral("%");

} // namespace

QGuiValueLabel::QGuiValueLabel(QWidget* parent, QGuiValue* value)
    : QGuiLabel(parent, true)
{
    if (QLineEdit* edit = lineEdit())
        lineEditCreated(edit);
    setModel(value);
    refreshText();
}

void QGuiValueLabel::lineEditCreated(QLineEdit* edit)
{
    connect(edit, &QLineEdit::editingFinished, this, &QGuiValueLabel::textChange, Qt::UniqueConnection);
}

void QGuiValueLabel::setPercentDisplay(bool on)
{
    m_percentDisplay = on;
    refreshText();
}

QString QGuiValueLabel::valueText() const
{
    QGuiValue* bound = model();
    const double v = QGuiControl::value();
    if (bound && bound->textProvider())
        return bound->textProvider()->valueText(bound);
    if (m_percentDisplay)
        // Adding 0 turns a truncated -0 into 0; any double formats, none overflows.
        return QString::number(std::trunc(v * kPercent + kPercentRounding) + 0.0, 'f', 0) + kPercentSign;
    return QString::number(v, 'f', m_decimals);
}

void QGuiValueLabel::refreshText()
{
    setLabelText(valueText());
}

void QGuiValueLabel::updateControl(double)
{
    refreshText();
    update();
}

void QGuiValueLabel::textChange()
{
    QGuiValue* bound = model();
    // A text provider takes the typed text through the label's own edit handling.
    if (bound && bound->textProvider())
        return;
    if (QLineEdit* edit = lineEdit()) {
        QString text = edit->text();
        if (m_percentDisplay)
            text.remove(kPercentSign);
        bool ok = false;
        double v = text.toDouble(&ok);
        // "nan" and "inf" read as numbers but are none a control can hold.
        if (ok && std::isfinite(v)) {
            if (m_percentDisplay)
                v = std::clamp(v, 0.0, kPercent) / kPercent;
            setValue(v);
        }
    }
    refreshText();
}
