// The menu, the string list selector and the colour picker: what the user's
// choice gives back, and the boxes the picker shows through the responder.
#include "controls/controltestkit.h"
#include "controls/qguicolorpicker.h"
#include "controls/qstringlistselector.h"
#include "controls/zumenu.h"
#include "framework/izucolorhandler.h"
#include "support/testboxes.h"

#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvanta::test;

TEST(ZuMenu, ExecAnswersTheChosenActionOrNull)
{
    ZuMenu menu(QStringLiteral("Routing"));
    QAction* first = menu.addAction("In 1");
    QAction* second = menu.addAction("In 2");
    const struct
    {
        QAction* at;
        QList<int> keys;
        QAction* expected;
    } cases[] = {
        {first, {Qt::Key_Down, Qt::Key_Return}, first},
        {second, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, second},
        {nullptr, {Qt::Key_Escape}, nullptr},
    };
    for (const auto& c : cases) {
        QTimer::singleShot(0, &menu, [&] {
            for (int key : c.keys)
                QTest::keyClick(&menu, Qt::Key(key));
            // A menu the keys did not close fails the case instead of hanging.
            if (menu.isVisible())
                menu.close();
        });
        EXPECT_EQ(menu.exec(QPoint(100, 100), c.at), c.expected);
    }
}

TEST(QStringListSelector, ReportsTheRowOfTheButtonPressed)
{
    const QStringList three{"Take 1", "Take 2", "Take 3"};
    const struct
    {
        const char* label;
        QStringList strings;
        bool closeOnly;
        int currentRow;
        bool cancel;
        int expected;
    } cases[] = {
        {"current row confirmed", three, false, 2, false, 2},
        {"cancelled", three, false, 2, true, -1},
        {"empty list", {}, false, 0, false, -1},
        {"close only keeps the row", three, true, 1, false, 1},
        {"no current row", three, false, -1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QStringListSelector selector(c.strings, "Undo", c.closeOnly, c.currentRow);
        EXPECT_EQ(selector.parent(), nullptr);
        EXPECT_EQ(selector.getSelection(), -1);
        EXPECT_EQ(selector.firstButton()->text(), c.closeOnly ? "Close" : "Select");
        EXPECT_EQ(selector.cancelButton() == nullptr, c.closeOnly);
        selector.show();
        QPushButton* button = c.cancel ? selector.cancelButton() : selector.firstButton();
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(selector.getSelection(), c.expected);
        EXPECT_FALSE(selector.isVisible());
    }
}

TEST(QStringListSelector, TitleAndResponderAnswer)
{
    QStringListSelector untitled({"a"}, QString(), false, 0);
    EXPECT_EQ(untitled.windowTitle(), "Please select:");

    QStringListSelector selector({"Take 1", "Take 2"}, "Undo", false, 0);
    answerNextListSelection(1);
    EXPECT_EQ(selector.exec(), QDialog::Accepted);
    EXPECT_EQ(selector.getSelection(), 1);
    answerNextListSelection(-1);
    EXPECT_EQ(selector.exec(), QDialog::Rejected);
    EXPECT_EQ(selector.getSelection(), -1);
    const QList<ZuBoxRequest> shown = shownBoxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Undo");
    EXPECT_EQ(shown[0].namedButtons, (QStringList{"Take 1", "Take 2"}));
}

namespace {

class ColourOwner : public IZuColorHandler
{
public:
    QColor current = QColor(143, 161, 179);
    bool editable = true;
    int sets = 0;

    QColor color() const override { return current; }
    void setColor(const QColor& colour) override
    {
        current = colour;
        ++sets;
    }
    bool canEditColor() const override { return editable; }
};

} // namespace

TEST(QGuiColorPicker, OpensTheDialogOnlyWhenAllowed)
{
    ColourOwner owner;
    QGuiColorPicker picker(nullptr, &owner);
    picker.resize(28, 11);

    answerNextColor(QColor(10, 20, 30));
    clickAt(&picker, {3, 3});
    EXPECT_EQ(owner.current, QColor(10, 20, 30));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().at(0).color, QColor(143, 161, 179));
    EXPECT_TRUE(shownBoxes().at(0).title.isEmpty());

    // A cancelled dialog passes nothing on.
    answerNextColor(QColor());
    pressAt(&picker, {3, 3}, Qt::RightButton);
    EXPECT_EQ(owner.current, QColor(10, 20, 30));
    EXPECT_EQ(owner.sets, 1);

    owner.editable = false;
    answerNextBox(QMessageBox::Ok);
    clickAt(&picker, {3, 3});
    const ZuBoxRequest box = shownBoxes().last();
    EXPECT_EQ(box.kind, ZuBoxRequest::MessageBox);
    EXPECT_EQ(box.icon, int(QMessageBox::Information));
    EXPECT_EQ(box.title, "Info");
    EXPECT_EQ(box.text, "You are not allowed to modify this coloring.");
    EXPECT_EQ(box.buttons, int(QMessageBox::Ok));
    EXPECT_EQ(owner.sets, 1);

    EXPECT_EQ(grabImage(&picker).pixelColor(27, 10), QColor(10, 20, 30));

    // Without a handler a click asks nobody.
    QGuiColorPicker empty(nullptr, nullptr);
    clickAt(&empty, {1, 1});
    EXPECT_EQ(shownBoxes().size(), 3);
}
