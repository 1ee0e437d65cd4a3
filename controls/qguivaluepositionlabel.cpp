/*
 * Shows each updated value as time text from the transport, starting from a fixed text that stands
 * until the first update gets through.
 */
#include "controls/qguivaluepositionlabel.h"

#include "audio/zutransport.h"

#include <QLineEdit>

namespace {

const QString kSampleText = QStringLiteral("ABCDEFGHIJKLMN");
const QString kZeroTime = QStringLiteral("00:00:00:00");

} // namespace

QGuiValuePositionLabel::QGuiValuePositionLabel(QWidget* parent, bool sampleFlag, ZuObject* owner)
    : QGuiLabel(parent, true)
    , ZuObject(owner)
{
    setLabelText(sampleFlag ? kSampleText : kZeroTime);
}

bool QGuiValuePositionLabel::isBeingEdited() const
{
    const QLineEdit* edit = lineEdit();
    // The focus may sit in the label or in its line edit, which can be null, so both are asked.
    return hasFocus() || (edit && edit->hasFocus());
}

void QGuiValuePositionLabel::updateControl(double value)
{
    // An update arriving now would overwrite what the user is typing.
    if (isBeingEdited())
        return;
    const ZuTransport* transport = ZuTransport::instance();
    if (!transport)
        return;
    constexpr bool kShortForm = false;
    constexpr bool kCompact = false;
    setLabelText(transport->timeToText(value, m_bpmStyle, kShortForm, kCompact));
}
