/*
 * Shows the transport's tempo in a label and lets the user overtype it in a line edit lying on the
 * same rectangle. A left click runs startEditing, which swaps the two; Return runs
 * keywordReturnPressed, which parses the entry, sets the tempo and swaps back. The tempo value is
 * looked up from the transport on each use and not kept, so its absence is handled each time.
 */
#include "cova/shell/covatoolbarplayertempoviewhandle.h"

#include "audio/zutransport.h"
#include "controls/zuqlineedit.h"
#include "framework/qguivalue.h"

#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr int kTempoWidth = 80;
constexpr int kTempoHeight = 22;
constexpr int kTempoDigits = 3;
constexpr int kTempoMaxLength = 12;
constexpr double kThousandths = 1000.0;
// A tempo such as 97.3 is 97.29999... as a double: shown as 097.300.
constexpr double kTempoRoundingSlack = 1e-6;
const QString kTempoStyle = QStringLiteral("color: rgb(220, 220, 220); background: transparent;");

QGuiValue* tempoValue()
{
    ZuTransport* transport = ZuTransport::instance();
    return transport ? transport->valueByName(QStringLiteral("Tempo")) : nullptr;
}

bool isDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

CovaToolbarPlayerTempoViewHandle::CovaToolbarPlayerTempoViewHandle(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kTempoWidth, kTempoHeight);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(kTempoStyle);
    m_label->setGeometry(rect());
    m_edit = new ZuQLineEdit(this);
    m_edit->setMaxLength(kTempoMaxLength);
    m_edit->setGeometry(rect());
    m_edit->hide();
    if (QGuiValue* tempo = tempoValue())
        m_label->setText(tempoText(tempo->value()));
    connect(m_edit, &QLineEdit::returnPressed, this, &CovaToolbarPlayerTempoViewHandle::keywordReturnPressed);
}

// Both parts are cut down, not rounded, and padded with zeros: 128.5 gives 128 and 500, shown as
// "128.500", and 90.0625 gives "090.062".
QString CovaToolbarPlayerTempoViewHandle::tempoText(double tempo)
{
    const double whole = std::floor(tempo);
    const double thousandths = std::floor((tempo - whole) * kThousandths + kTempoRoundingSlack);
    return QStringLiteral("%1.%2")
        .arg(qint64(whole), kTempoDigits, 10, QLatin1Char('0'))
        .arg(qint64(thousandths), kTempoDigits, 10, QLatin1Char('0'));
}

// "120.5" splits into "120" and "5"; the second becomes "0.5", giving 120.5. The result is written
// only on success, so a refused text leaves the caller's number as it was.
bool CovaToolbarPlayerTempoViewHandle::parseTempo(const QString& text, double* tempo)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    double whole = 0.0;
    double fraction = 0.0;
    if (!parts.isEmpty()) {
        if (!isDigits(parts.at(0)))
            return false;
        whole = parts.at(0).toDouble();
    }
    if (parts.size() > 1) {
        if (!isDigits(parts.at(1)))
            return false;
        fraction = (QStringLiteral("0.") + parts.at(1)).toDouble();
    }
    *tempo = whole + fraction;
    return true;
}

void CovaToolbarPlayerTempoViewHandle::startEditing()
{
    m_edit->setText(m_label->text());
    m_label->hide();
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
}

void CovaToolbarPlayerTempoViewHandle::keywordReturnPressed()
{
    QGuiValue* tempo = tempoValue();
    double entered = 0.0;
    if (tempo && parseTempo(m_edit->text(), &entered))
        tempo->setValue(entered);
    // Read back from the value, not from the entry: a refused text thus returns to the tempo in
    // force.
    if (tempo)
        m_label->setText(tempoText(tempo->value()));
    m_edit->hide();
    m_label->show();
    update();
}

void CovaToolbarPlayerTempoViewHandle::mousePressEvent(QMouseEvent* event)
{
    // A click while the edit is open must not start again, since that would overwrite the typed
    // text with the label's.
    if (event->button() == Qt::LeftButton && !m_edit->isVisible())
        startEditing();
    QWidget::mousePressEvent(event);
}
