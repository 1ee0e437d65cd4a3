/*
 * Builds a ZuGuiColorButton whose size, caption and six gradient colours are read from the item's
 * element, while the push style alone can come from a template. Colours are gathered in an array
 * first and then handed out in pairs.
 */
#include "controls/zugpizuguicolorbutton.h"

#include "controls/panelitemattributes.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuguipanel.h"

#include <QColor>

namespace {

constexpr int kDefaultSide = 100;
// createWidget uses the array's indexes 0 to 5 by hand, so a smaller count would make it read past
// the end.
constexpr int kColourCount = 6;
// Every colour the item leaves out is red.
constexpr int kDefaultRed = 255;
constexpr int kDefaultGreen = 0;
constexpr int kDefaultBlue = 0;

} // namespace

ZuGpiZuGuiColorButton::ZuGpiZuGuiColorButton()
    : ZuGuiPanelItem(QStringLiteral("ZuGuiColorButton"))
{
}

bool ZuGpiZuGuiColorButton::readTemplate(const QDomElement& element)
{
    readTrueFlag(element, panelattr::pushStyle, m_fields.pushStyle);
    return true;
}

QWidget* ZuGpiZuGuiColorButton::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler,
                                             const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    auto* button = new ZuGuiColorButton(panel, value, m_fields.pushStyle);
    button->move(itemPosition(element));
    button->setFixedSize(intAttribute(element, panelattr::width, kDefaultSide),
                         intAttribute(element, panelattr::height, kDefaultSide));
    QColor colours[kColourCount];
    for (int n = 0; n < kColourCount; ++n) {
        const QString number = QString::number(n + 1);
        // The defaults work per channel: an item that gives only g2="128" gets (255, 128, 0) as
        // its second colour, colours[1]. A channel outside 0..255 makes the QColor invalid.
        colours[n] = QColor(intAttribute(element, QStringLiteral("r") + number, kDefaultRed),
                            intAttribute(element, QStringLiteral("g") + number, kDefaultGreen),
                            intAttribute(element, QStringLiteral("b") + number, kDefaultBlue));
    }
    // Off gradient from colours 1 and 2, on from 3 and 4, hover from 5 and 6.
    button->setColors(Qt::black, colours[0], colours[1], colours[2], colours[3], Qt::black);
    button->setAlternateColors(colours[4], colours[5]);
    const QString text = element.attribute(panelattr::text);
    // An empty or missing text leaves the button's caption as constructed.
    if (!text.isEmpty())
        button->setText(text);
    button->show();
    return button;
}

ZuGuiPanelItem* ZuGpiZuGuiColorButton::clone()
{
    return new ZuGpiZuGuiColorButton;
}
