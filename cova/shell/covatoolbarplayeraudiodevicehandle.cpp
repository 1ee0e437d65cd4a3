/*
 * Mirrors the text of one value in a label of fixed size. The constructor copies the current text,
 * and from then on the value's text signal drives textChanged. Without a value the label stays
 * empty.
 */
#include "cova/shell/covatoolbarplayeraudiodevicehandle.h"

#include "framework/qguivalue.h"

#include <QLabel>

namespace {

constexpr int kDeviceWidth = 160;
constexpr int kDeviceHeight = 22;
const QString kDeviceStyle = QStringLiteral("color: rgb(220, 220, 220); background: transparent;");

} // namespace

CovaToolbarPlayerAudioDeviceHandle::CovaToolbarPlayerAudioDeviceHandle(QWidget* parent, QGuiValue* value)
    : QWidget(parent)
    , m_value(value)
{
    setFixedSize(kDeviceWidth, kDeviceHeight);
    m_label = new QLabel(this);
    // Device names come from drivers: plain text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setStyleSheet(kDeviceStyle);
    m_label->setGeometry(rect());
    if (m_value) {
        m_label->setText(m_value->text());
        connect(m_value, &QGuiValue::textChangedSignal, this, &CovaToolbarPlayerAudioDeviceHandle::textChanged);
    }
}

void CovaToolbarPlayerAudioDeviceHandle::textChanged(QGuiValue* value)
{
    // Null is ruled out before the comparison, because a QPointer whose value was destroyed equals
    // null.
    if (m_label && value && value == m_value)
        m_label->setText(value->text());
}
