/*
 * Builds a QGuiOnOffButton in one of two forms, chosen by the item's size attributes, with the
 * image name and push style coming from the fields of the image button base, and ends both forms
 * with the same caption and finishLockableButton steps.
 */
#include "controls/zugpiqguionoffbutton.h"

#include "controls/qguionoffbutton.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"

namespace {

const QString kUseValueText = QStringLiteral("useValueText");
constexpr bool kVerticalFrames = true;

} // namespace

ZuGpiQGuiOnOffButton::ZuGpiQGuiOnOffButton()
    : ZuGpiImageButton(QStringLiteral("QGuiOnOffButton"))
{
}

QWidget* ZuGpiQGuiOnOffButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                            const QDomElement& element)
{
    const Fields& fields = itemFields(element);
    const QPoint position = itemPosition(element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);

    QGuiOnOffButton* button = nullptr;
    // Only emptiness is tested: width "80" with an empty height makes an image button, while a
    // height of "0" still makes a text button.
    const bool textButton =
        !element.attribute(panelattr::width).isEmpty() && !element.attribute(panelattr::height).isEmpty();
    if (textButton) {
        button = new QGuiOnOffButton(panel, value, intAttribute(element, panelattr::width),
                                     intAttribute(element, panelattr::height), fields.pushStyle);
        button->move(position);
        button->show();
    } else {
        button = new QGuiOnOffButton(panel, resolvedImage(fields.fileName), fields.pushStyle, kVerticalFrames);
        button->move(position);
        button->show();
        // The image form's constructor is given no value, unlike the text form's, so the value is
        // attached afterwards.
        if (value)
            button->attachValue(value);
    }
    // Applies to both forms; without a value there is no name to show.
    if (element.attribute(kUseValueText) == panelattr::trueWord && value)
        button->setText(value->visualName());
    finishLockableButton(button, element);
    return button;
}

ZuGuiPanelItem* ZuGpiQGuiOnOffButton::clone()
{
    return new ZuGpiQGuiOnOffButton;
}
