/*
 * Turns label markup into a configured label widget and serves as the shared build path for
 * derived label types. readTemplate collects attributes in m_fields; createWidget reads the item
 * over them, looks up the value and lets the virtual createLabel make the widget. Everything after
 * that call is common to the label types: text, size, colours, image, font and tooltip. A few
 * attributes, such as the offsets and adjustFontSize, are taken from the item's element alone and
 * are not kept in m_fields.
 */
#include "controls/zugpiqguilabel.h"

#include "controls/panelitemattributes.h"
#include "controls/qguilabel.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"

#include <QColor>
#include <QFont>

namespace {

const QString kTextColor = QStringLiteral("textColor");
const QString kShadowColor = QStringLiteral("shadowColor");
const QString kFrame = QStringLiteral("frame");
const QString kAlign = QStringLiteral("align");
const QString kTextEditEnabled = QStringLiteral("textEditEnabled");
const QString kFitText = QStringLiteral("fitText");
const QString kValueChangeOnTextChanged = QStringLiteral("valueChangeOnTextChanged");
const QString kFontSize = QStringLiteral("fontSize");
const QString kPercentDisplay = QStringLiteral("percentDisplay");
const QString kFont = QStringLiteral("font");
const QString kPaintBackground = QStringLiteral("paintBackground");
const QString kStripDeviceName = QStringLiteral("stripDeviceName");
const QString kYOffset = QStringLiteral("yoffset");
const QString kXOffset = QStringLiteral("xoffset");
const QString kAdjustFontSize = QStringLiteral("adjustFontSize");
// QFont's "no size of its own" and "default weight".
constexpr int kDefaultFontValue = -1;

// Alignment words, tested as case-sensitive parts of the text.
Qt::Alignment alignmentOf(const QString& words)
{
    // With none of the words the result is empty. AlignCenter sets both axes, so "center" needs no
    // vertical word, while "left vcentre" gives AlignLeft with AlignVCenter; "vcentre" does not
    // also match "center", because the last letters differ.
    Qt::Alignment alignment;
    if (words.contains(QLatin1String("left")))
        alignment = Qt::AlignLeft;
    if (words.contains(QLatin1String("center")))
        alignment |= Qt::AlignCenter;
    if (words.contains(QLatin1String("right")))
        alignment |= Qt::AlignRight;
    if (words.contains(QLatin1String("vcentre")))
        alignment |= Qt::AlignVCenter;
    return alignment;
}

// "true" sets, "false" clears, any other text leaves the widget's setting.
template <typename Setter>
void applyWord(const QDomElement& element, const QString& attribute, Setter set)
{
    // A missing attribute reads as an empty string and so also leaves the setting alone.
    const QString word = element.attribute(attribute);
    if (word == panelattr::trueWord)
        set(true);
    else if (word == panelattr::falseWord)
        set(false);
}

} // namespace

ZuGpiQGuiLabel::ZuGpiQGuiLabel(ZuObject* owner)
    : ZuGpiQGuiLabel(QStringLiteral("QGuiLabel"), owner)
{
}

ZuGpiQGuiLabel::ZuGpiQGuiLabel(const QString& typeName, ZuObject* owner)
    : ZuGuiPanelItem(typeName)
    , ZuObject(owner)
{
}

bool ZuGpiQGuiLabel::readTemplate(const QDomElement& element)
{
    readInt(element, panelattr::width, m_fields.width);
    readInt(element, panelattr::height, m_fields.height);
    readText(element, kTextColor, m_fields.textColor);
    readText(element, kShadowColor, m_fields.shadowColor);
    readText(element, panelattr::backgroundColor, m_fields.backgroundColor);
    readPositiveFlag(element, kFrame, m_fields.frame);
    readText(element, kAlign, m_fields.align);
    readUnlessFalse(element, kTextEditEnabled, m_fields.textEditEnabled);
    readTrueFlag(element, kFitText, m_fields.fitText);
    readText(element, panelattr::fileName, m_fields.fileName);
    readUnlessFalse(element, kValueChangeOnTextChanged, m_fields.valueChangeOnTextChanged);
    readInt(element, kFontSize, m_fields.fontSize);
    // createWidget does not apply this one; ZuGpiQGuiValueLabel passes it to its label in
    // createLabel.
    readUnlessFalse(element, kPercentDisplay, m_fields.percentDisplay);
    readText(element, kFont, m_fields.font);
    readUnlessFalse(element, kPaintBackground, m_fields.paintBackground);
    readTrueFlag(element, kStripDeviceName, m_fields.stripDeviceName);
    return true;
}

QWidget* ZuGpiQGuiLabel::createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element)
{
    readItemFields(m_fields, element);
    QGuiValue* value = itemValue(handler, element, panelattr::value);
    QGuiLabel* label = createLabel(panel, element, value);

    // Text that createLabel has already set is kept. Otherwise the "text" attribute comes first
    // and the value's text second; with neither, setLabelText is not called.
    if (label->labelText().isEmpty()) {
        QString text = element.attribute(panelattr::text);
        if (text.isEmpty() && value)
            text = value->text();
        if (!text.isEmpty())
            label->setLabelText(text);
    }

    label->move(itemPosition(element));
    // Needed for label types whose createLabel does not pass this flag to the constructor.
    label->setTextEditEnabled(m_fields.textEditEnabled);
    label->setFitText(m_fields.fitText);
    label->setValueChangeOnTextChanged(m_fields.valueChangeOnTextChanged);
    // Has to come before the background colour step, which turns painting on even where
    // paintBackground is false.
    label->setPaintBackground(m_fields.paintBackground);
    label->setFixedSize(m_fields.width, m_fields.height);

    if (!m_fields.textColor.isEmpty())
        label->setTextColor(QColor(m_fields.textColor));
    if (!m_fields.shadowColor.isEmpty())
        label->setShadowColor(QColor(m_fields.shadowColor));
    if (!m_fields.backgroundColor.isEmpty()) {
        label->setBackgroundColor(QColor(m_fields.backgroundColor));
        label->setPaintBackground(true);
    }
    // Framing wins over a background colour: the label cannot show both.
    if (m_fields.frame)
        label->setFramed(true);
    if (!m_fields.align.isEmpty())
        label->setAlignment(alignmentOf(m_fields.align));

    if (!m_fields.fileName.isEmpty()) {
        // With the default height of 20 the image goes in with the yoffset and that height; a
        // height of 0 or less takes the form with the name alone.
        const QString image = resolvedImage(m_fields.fileName);
        if (m_fields.height < 1)
            label->setBackgroundImage(image);
        else
            label->setBackgroundImage(image, intAttribute(element, kYOffset), m_fields.height);
    }
    const int xOffset = intAttribute(element, kXOffset);
    if (xOffset > 0)
        label->setXOffset(xOffset);
    applyWord(element, kAdjustFontSize, [label](bool on) { label->setAdjustFontSize(on); });

    if (!m_fields.font.isEmpty()) {
        // A font name without a size gives -1, so QFont uses its default size. A size without a
        // name, say 11, goes to setLabelPointSize; with neither, the label's font is left alone.
        const int points = m_fields.fontSize < 1 ? kDefaultFontValue : m_fields.fontSize;
        label->setLabelFont(QFont(m_fields.font, points, kDefaultFontValue, false));
    } else if (m_fields.fontSize > 0) {
        label->setLabelPointSize(m_fields.fontSize);
    }
    applyToolTip(label, element);
    if (m_fields.stripDeviceName) {
        label->setStripDeviceName(true);
        label->update();
    }
    label->show();
    return label;
}

ZuGuiPanelItem* ZuGpiQGuiLabel::clone()
{
    // The clone gets neither this object's fields nor its owner.
    return new ZuGpiQGuiLabel;
}

QGuiLabel* ZuGpiQGuiLabel::createLabel(QWidget* panel, const QDomElement&, QGuiValue* value)
{
    // createWidget calls this after reading m_fields, so overrides can rely on the fields too.
    auto* label = new QGuiLabel(panel, m_fields.textEditEnabled);
    if (value)
        label->attachValue(value);
    return label;
}
