// The value list: rows from the menu items and the current row in step
// with the value's number, both ways.
#include "framework/qguivalue.h"
#include "views/zuguivaluelist.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QStringList kThree{QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")};

struct ValueListCase
{
    const char* name;
    QStringList items;
    double number;
    // Runs after the list is built and may change either side. A null function means the row tests
    // the constructor alone.
    std::function<void(QGuiValue&, ZuGuiValueList&)> step;
    int rows;
    int currentRow;
    // It can differ from the number put in: 2.9 selects row 2, and the row writes back 2.0.
    double valueAfter;
};

TEST(ValueList, KeepsRowAndNumberInStep)
{
    const ValueListCase cases[] = {
        {"no items and 0 select nothing", {}, 0.0, nullptr, 0, -1, 0.0},
        // The chosen row goes back to the value as its index.
        {"2.9 selects row 2", kThree, 2.9, nullptr, 3, 2, 2.0},
        {"a number equal to the row count keeps the current row", kThree, 1.0,
         [](QGuiValue& value, ZuGuiValueList&) { value.setValue(3.0); }, 3, 1, 3.0},
        {"a negative number empties the list", kThree, 1.0,
         [](QGuiValue& value, ZuGuiValueList&) { value.setValue(-1.0); }, 0, -1, -1.0},
        {"fewer new items than the number empty the list", kThree + QStringList{QStringLiteral("d.wav")}, 3.0,
         [](QGuiValue& value, ZuGuiValueList&) { value.setMenuItems(kThree.mid(0, 2)); }, 0, -1, 3.0},
        {"new items keep a number inside them", kThree, 1.0,
         [](QGuiValue& value, ZuGuiValueList&) { value.setMenuItems(kThree.mid(0, 2)); }, 2, 1, 1.0},
        {"choosing a row sets the number", kThree, 0.0,
         [](QGuiValue&, ZuGuiValueList& list) { list.list()->setCurrentRow(2); }, 3, 2, 2.0},
        {"a locked value keeps its number", kThree, 0.0,
         [](QGuiValue& value, ZuGuiValueList& list) {
             // The lock holds the number at 0 while the list still moves to row 1, so here the two
             // are meant to differ.
             value.setLocked(true);
             list.list()->setCurrentRow(1);
         },
         3, 1, 0.0},
    };
    for (const ValueListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiValue value(5);
        // Items come first, then the number, and both before the list exists. Its constructor
        // therefore has to take up the state it finds, with no change signal to go by.
        value.setMenuItems(c.items);
        value.setValue(c.number);
        ZuGuiValueList list(nullptr, &value);
        if (c.step)
            c.step(value, list);
        EXPECT_EQ(list.list()->count(), c.rows);
        EXPECT_EQ(list.list()->currentRow(), c.currentRow);
        EXPECT_DOUBLE_EQ(value.value(), c.valueAfter);
    }
}

TEST(ValueList, OutlivesItsValue)
{
    auto value = std::make_unique<QGuiValue>(5);
    value->setMenuItems(kThree);
    ZuGuiValueList list(nullptr, value.get());
    // Destroyed while the list still refers to it. The list must forget the pointer, since the row
    // chosen below has no value left to write to.
    value.reset();
    EXPECT_EQ(list.value(), nullptr);
    list.list()->setCurrentRow(1);
    EXPECT_EQ(list.list()->currentRow(), 1);
}

TEST(ValueList, TheListFillsTheWidget)
{
    ZuGuiValueList list(nullptr, nullptr);
    list.resize(120, 90);
    // Qt holds back the resize event of a hidden widget until it is shown, so the inner list's
    // geometry is read after this.
    list.show();
    EXPECT_EQ(list.list()->geometry(), QRect(0, 0, 120, 90));
}

} // namespace
