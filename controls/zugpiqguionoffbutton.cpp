#include "controls/zugpiqguionoffbutton.h"

#include "controls/panelitemattributes.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"

namespace {

const QString kUseValueText = QStringLiteral("useValueText");
constexpr bool kVerticalFrames = true;

} // namespace

ZuGpiQGuiOnOffButton::ZuGpiQGuiOnOffButton()
    : ZuGuiPanelItem(QStringLiteral("QGuiOnOffButton"))
{
}

bool ZuGpiQGuiOnOffButton::readTemplate(const QDomElement& element)
{
    readText(element, panelattr::fileName, m_fields.fileName);
    readTrueFlag(element, panelattr::pushStyle, m_fields.pushStyle);
    readTrueFlag(element, panelattr::mouseDisabled, m_fields.mouseDisabled);
    return true;
}

QWidget* ZuGpiQGuiOnOffButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                            const QDomElement& element)
{
    if (isBareType())
        m_fields = Fields();
    readTemplate(element);
    const QPoint position = itemPosition(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);

    QGuiOnOffButton* button = nullptr;
    const bool textButton =
        !element.attribute(panelattr::width).isEmpty() && !element.attribute(panelattr::height).isEmpty();
    if (textButton) {
        button = new QGuiOnOffButton(panel, value, intAttribute(element, panelattr::width),
                                     intAttribute(element, panelattr::height), m_fields.pushStyle);
        button->move(position);
        button->show();
    } else {
        button = new QGuiOnOffButton(panel, resolvedImage(m_fields.fileName), m_fields.pushStyle, kVerticalFrames);
        button->move(position);
        button->show();
        if (value)
            button->attachValue(value);
    }
    if (element.attribute(kUseValueText) == panelattr::trueWord && value)
        button->setText(value->visualName());
    const QString opacity = element.attribute(panelattr::disabledOpacity);
    if (!opacity.isEmpty())
        button->setDisabledOpacity(opacity.toFloat());
    button->setLocked(m_fields.mouseDisabled);
    applyToolTip(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQGuiOnOffButton::clone()
{
    return new ZuGpiQGuiOnOffButton;
}
