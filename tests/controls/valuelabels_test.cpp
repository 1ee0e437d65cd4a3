// The labels that show a value: numbers and percentages typed in, a text
// provider's texts, the option menu, the transport position while the user
// types, and the background label's click.
#include "controls/controltestkit.h"
#include "controls/qbackgroundlabel.h"
#include "controls/qguivaluelabel.h"
#include "controls/qguivaluepositionlabel.h"
#include "controls/qlabeloptionmenu.h"
#include "framework/ivaluetextprovider.h"
#include "framework/qguivalue.h"
#include "audio/zutransport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::test;

namespace {

// The number comes back multiplied by ten, so 0.5 reads "5 dB". Typed text is returned unchanged
// and the change hook is empty, so nothing in this provider ever writes to the value.
class Volume : public IValueTextProvider
{
public:
    QString valueText(QGuiValue* value) override { return QStringLiteral("%1 dB").arg(value->value() * 10); }
    void valueTextChanged(QGuiValue*, const QString&) override {}
    QString editedText(QGuiValue*, const QString& text) override { return text; }
};

} // namespace

TEST(ValueLabel, ShowsTheValue)
{
    // Percentages are rounded to whole numbers: 0.256 is 25.6 and shows "26%", while the half in
    // 0.005 does not go up and shows "0%". A small negative value loses its sign, so -0.004 must
    // not read "-0%". Plain numbers carry five decimals.
    const struct
    {
        bool percent;
        double value;
        const char* text;
    } cases[] = {
        {true, 0.256, "26%"}, {true, 0.0, "0%"},   {true, 1.0, "100%"},       {true, 0.005, "0%"}, {true, 0.016, "2%"},
        {true, 0.004, "0%"},  {true, -0.004, "0%"}, {false, 0.5, "0.50000"}, {false, -0.25, "-0.25000"},
    };
    // The value is set before the label exists, so the label has to read it when it is
    // constructed, and setPercentDisplay has to bring the text up to date without a further change
    // of the value.
    for (const auto& c : cases) {
        QGuiValue value;
        value.setValue(c.value);
        QGuiValueLabel label(nullptr, &value);
        label.setPercentDisplay(c.percent);
        EXPECT_EQ(label.labelText(), QString(c.text)) << c.value;
    }
    // The other order: the label is there first and has to follow a later change. No display mode
    // is set here, which shows that five decimals are the default.
    QGuiValue value;
    QGuiValueLabel label(nullptr, &value);
    EXPECT_TRUE(label.isTextEditEnabled());
    value.setValue(0.75);
    EXPECT_EQ(label.labelText(), QString("0.75000"));
}

TEST(ValueLabel, TypedNumbersSetTheValue)
{
    // In percent mode the sign is optional and the number is divided by 100: "50" gives 0.5.
    // Results beyond the range end at its border, so "150%" gives 1.0 and "-20%" gives 0.0. Text
    // that is no finite number, "nan" and "inf%" included, changes nothing.
    const struct
    {
        bool percent;
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {true, "150%", 1.0, "100%"},   {true, "50", 0.5, "50%"},      {true, "-20%", 0.0, "0%"},
        {true, "abc", 0.4, "40%"},     {true, "nan", 0.4, "40%"},     {true, "inf%", 0.4, "40%"},
        {false, "0.25", 0.25, "0.25000"}, {false, "letters", 0.4, "0.40000"}, {false, "nan", 0.4, "0.40000"},
        {false, "-inf", 0.4, "0.40000"},  {false, "", 0.4, "0.40000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QGuiValue value;
        // 0.4 is the result of no accepted entry in the table, so a refused entry can be told from
        // one that set something.
        value.setValue(0.4);
        QGuiValueLabel label(nullptr, &value);
        label.setPercentDisplay(c.percent);
        typeInto(label, c.typed);
        EXPECT_EQ(value.value(), c.value);
        // For a refused entry this is the check that the typed text does not stay behind: after
        // "abc" the label reads "40%" again.
        EXPECT_EQ(label.labelText(), QString(c.shown)) << "the text shows the value again";
    }
}

TEST(ValueLabel, TextProviderSpeaksForTheValue)
{
    // Declared before the value and the label, so it is destroyed after both; the value is given
    // its address.
    Volume provider;
    QGuiValue value;
    value.setValue(0.5);
    value.setTextProvider(&provider);
    QGuiValueLabel label(nullptr, &value);
    // The provider wins over the percent display: with both set, 0.5 reads "5 dB" and not "50%".
    label.setPercentDisplay(true);
    EXPECT_EQ(label.labelText(), QString("5 dB"));
    // "0.9" would be a valid entry for a label without a provider, so an unchanged 0.5 can't be
    // put down to refused text.
    typeInto(label, "0.9");
    EXPECT_EQ(value.value(), 0.5) << "typed text goes to the provider, not the number";
    value.setValue(0.2);
    EXPECT_EQ(label.labelText(), QString("2 dB"));
}

TEST(OptionMenuLabel, ShowsAndChoosesItems)
{
    QGuiValue value;
    // The items are there before the label is attached, so attachValue itself has to fill the
    // menu; no change of the items follows that could do it.
    value.setMenuItems({"Off", "Pre", "Post"});
    QLabelOptionMenu label(nullptr, QString());
    EXPECT_TRUE(label.paintsBackground());
    EXPECT_EQ(label.labelFont().family(), QString("Sansa Std Normal"));
    EXPECT_EQ(label.labelFont().pointSize(), 8);
    label.attachValue(&value);
    // An assertion that ends the test, because the action at index 0 is used below and must exist.
    ASSERT_EQ(label.menu()->actions().size(), 3);

    // The value is the index of the item, counted from 0: 2.0 picks "Post". It works in both
    // directions, as triggering the first action writes 0.0 back and the text follows.
    value.setValue(2.0);
    EXPECT_EQ(label.labelText(), QString("Post"));
    label.menu()->actions().at(0)->trigger();
    EXPECT_EQ(value.value(), 0.0);
    EXPECT_EQ(label.labelText(), QString("Off"));

    value.setValue(5.0);
    EXPECT_EQ(label.labelText(), QString("Off")) << "no such item: the text stays";
    value.setValue(-1.0);
    EXPECT_EQ(label.labelText(), QString("Off"));
    // NaN needs its own case: each ordered comparison with it is false, so a check for "too small
    // or too large" lets it pass, and converting it to an integer is undefined.
    value.setValue(std::nan(""));
    EXPECT_EQ(label.labelText(), QString("Off"));

    // New items rebuild the menu; an empty list keeps it.
    value.setMenuItems({"A", "B", "C", "D"});
    // Four and not seven: the new items replace the three old ones instead of being added to them.
    EXPECT_EQ(label.menu()->actions().size(), 4);
    value.setMenuItems({});
    EXPECT_EQ(label.menu()->actions().size(), 4);
}

TEST(OptionMenuLabel, LeftPressPopsTheMenuUp)
{
    QGuiValue value;
    value.setMenuItems({"One", "Two"});
    QLabelOptionMenu label(nullptr, QString());
    label.attachValue(&value);
    // The right button goes first, while the menu is still closed; after the left press the menu
    // would be visible in any case.
    pressAt(&label, {3, 3}, Qt::RightButton);
    EXPECT_FALSE(label.menu()->isVisible());
    pressAt(&label, {3, 3});
    // The press has returned although the menu is open, so the menu must not be run in a loop of
    // its own that waits for a choice; the test would hang there.
    EXPECT_TRUE(label.menu()->isVisible());
    // An open popup takes the mouse input of the application, so it is closed before the label
    // goes.
    label.menu()->hide();
}

TEST(PositionLabel, ShowsTheTransportTimeUnlessTheUserTypes)
{
    // With the second argument true the label shows a fixed sample text and needs neither a parent
    // nor a transport.
    QGuiValuePositionLabel sample(nullptr, true, nullptr);
    EXPECT_EQ(sample.labelText(), QString("ABCDEFGHIJKLMN"));

    QWidget window;
    auto* label = new QGuiValuePositionLabel(&window, false, nullptr);
    // A second widget that can take the focus. The label counts as being edited as long as the
    // focus is with it, so the test needs somewhere else to send it.
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->move(0, 30);
    EXPECT_EQ(label->labelText(), QString("00:00:00:00"));

    auto* transport = new ZuTransport;
    QGuiValue* position = transport->valueByName("Position");
    ASSERT_TRUE(position);
    label->setModel(position);
    position->setValue(61.5);
    // Compared twice: with the transport's own conversion, so that both agree, and with the
    // literal text, which pins the format. 61.5 seconds are one minute, one second and 50
    // hundredths.
    EXPECT_EQ(label->labelText(), transport->timeToText(61.5, false, false, false));
    EXPECT_EQ(label->labelText(), QString("00:01:01:50"));
    label->setBpmStyle(true);
    // The position is changed after the switch of style, and the text is checked after that
    // change; the test does not say whether the switch alone renews it.
    position->setValue(2.0);
    EXPECT_EQ(label->labelText(), transport->timeToText(2.0, true, false, false));

    // While the user types, the text stays.
    label->setBpmStyle(false);
    label->setFixedSize(100, 20);
    window.show();
    // Qt gives the keyboard focus to widgets of the active window, so the window is shown and
    // activated before the editing starts.
    QApplication::setActiveWindow(&window);
    label->startEditing();
    ASSERT_TRUE(label->isBeingEdited());
    const QString shown = label->labelText();
    position->setValue(125.25);
    EXPECT_EQ(label->labelText(), shown);
    auto* edit = label->findChild<QLineEdit*>();
    // A text that matches neither the old position nor the new one, so an update that reached the
    // editor would show.
    edit->setText("00:00:09:00");
    position->setValue(126.0);
    EXPECT_EQ(edit->text(), QString("00:00:09:00"));
    EXPECT_EQ(label->labelText(), shown);

    // The edit ends (the focus goes back to the label); once the focus is
    // elsewhere, the label follows again.
    emit edit->editingFinished();
    // The typed text is now the label's text, but the label has the focus and still counts as
    // being edited. Position changes reach it again after the focus has moved on.
    EXPECT_EQ(label->labelText(), QString("00:00:09:00"));
    EXPECT_TRUE(label->isBeingEdited());
    elsewhere->setFocus();
    ASSERT_FALSE(label->isBeingEdited());
    position->setValue(3.0);
    EXPECT_EQ(label->labelText(), QString("00:00:03:00"));
    window.hide();
    transport->release();

    // Without a transport the text stays.
    QGuiValue orphan;
    // This value belongs to no transport, so there is nothing to turn 9.0 into a time, and the
    // text of the last position, 3.0, remains.
    label->setModel(&orphan);
    orphan.setValue(9.0);
    EXPECT_EQ(label->labelText(), QString("00:00:03:00"));
}

TEST(BackgroundLabel, TakesItsImageSizeAndClicksSetOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = writeStrip(dir.path(), "plate.png", QSize(70, 18), {QColor(30, 60, 90)});
    QBackgroundLabel label(nullptr, image);
    EXPECT_EQ(label.size(), QSize(70, 18));
    EXPECT_FALSE(label.isTextEditEnabled());
    EXPECT_EQ(label.labelFont().pixelSize(), 11);
    EXPECT_TRUE(label.isFontSet());

    QGuiValue value;
    label.attachValue(&value);
    // Both buttons emit labelClicked, which makes two signals in all, but the left one alone sets
    // the value to 1.0. The right press comes first, while the value is still 0.0.
    QSignalSpy clicked(&label, &QGuiLabel::labelClicked);
    pressAt(&label, {3, 3}, Qt::RightButton);
    EXPECT_EQ(value.value(), 0.0);
    pressAt(&label, {3, 3});
    EXPECT_EQ(value.value(), 1.0);
    EXPECT_EQ(clicked.count(), 2);
    // Editing is off for this label, so a double click must not create the line edit.
    sendMouse(&label, QEvent::MouseButtonDblClick, {3, 3}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(label.findChild<QLineEdit*>(), nullptr);

    // An image that can't be loaded leaves a null image; the label is constructed all the same.
    QBackgroundLabel missing(nullptr, dir.path() + "/none.png");
    EXPECT_TRUE(missing.image().isNull());
}
