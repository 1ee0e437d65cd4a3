// The filmstrip tab strips: selection with and without a bound value,
// presses by the equal-width rule, and the button row's on states.
#include "controls/qguionoffbutton.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "views/zuguibuttonmovie.h"
#include "views/zuguimovie.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kTexts{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
const QString kImage = QStringLiteral("tabSwitch.png");
constexpr int kNone = -2; // no indexChanged expected

// A QGuiValue is given back through release(), not delete, so the unique_ptr needs this deleter.
struct ValueDeleter
{
    void operator()(QGuiValue* value) const { value->release(); }
};
using ValuePtr = std::unique_ptr<QGuiValue, ValueDeleter>;

TEST(Filmstrip, SelectingWithoutValue)
{
    struct Case
    {
        const char* what;
        int index;
        int expectedIndex;
        int emitted;
    };
    // The cases run in order on one strip, so each starts from the index the last one left. Four
    // tabs allow 0 to 3: -1 and 4 are refused, keep index 2 and emit nothing.
    const Case cases[] = {
        {"a tab", 2, 2, 2},
        {"the same tab again re-emits", 2, 2, 2},
        {"negative", -1, 2, kNone},
        {"the count", 4, 2, kNone},
        {"the first", 0, 0, 0},
    };
    QWidget parent;
    ZuGuiMovie strip(imagePath(kImage), kTexts, nullptr, &parent);
    strip.resize(400, 20);
    QSignalSpy spy(&strip, &ZuGuiMovie::indexChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Signals of earlier cases must not count towards this one.
        spy.clear();
        strip.setCurrentIndex(c.index);
        EXPECT_EQ(strip.currentIndex(), c.expectedIndex);
        if (c.emitted == kNone) {
            EXPECT_TRUE(spy.isEmpty());
        } else {
            // Asserted, because at(0) below needs an entry.
            ASSERT_EQ(spy.size(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.emitted);
        }
    }
}

// The value holds index / count; it selects by truncation toward zero and
// what it does not take changes nothing.
TEST(Filmstrip, BoundValueAndIndex)
{
    // Declared before the strip, which only gets the raw pointer, so the value is released after
    // the strip is gone.
    ValuePtr value(new QGuiValue);
    QWidget parent;
    ZuGuiMovie strip(imagePath(kImage), kTexts, value.get(), &parent);
    strip.resize(400, 20);
    QSignalSpy spy(&strip, &ZuGuiMovie::indexChanged);

    strip.setCurrentIndex(2);
    // Index 2 of 4 tabs is stored as 2 / 4.
    EXPECT_DOUBLE_EQ(value->value(), 0.5);
    EXPECT_EQ(strip.currentIndex(), 2);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    struct Case
    {
        double value;
        int expectedIndex;
    };
    // Each value times 4, truncated: 0.74 gives 2.96 and so 2, and 0.75 gives 3. 1.0 gives 4, past
    // the last tab, so 3 stays. -0.2 gives -0.8, which truncates to 0, while -0.25 gives exactly
    // -1 and leaves the 2 chosen just before it.
    const Case cases[] = {{0.74, 2}, {0.75, 3}, {1.0, 3}, {1.5, 3}, {-0.2, 0}, {0.5, 2}, {-0.25, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        value->setValue(c.value);
        EXPECT_EQ(strip.currentIndex(), c.expectedIndex);
    }

    // A value already at the pressed tab's number reports no change.
    ValuePtr held(new QGuiValue);
    // Set before the strip exists, so the strip sees no change and starts at index 0. Selecting
    // tab 1 then writes 1 / 4 = 0.25, which the value already holds, and the index stays 0.
    held->setValue(0.25);
    ZuGuiMovie fresh(imagePath(kImage), kTexts, held.get(), &parent);
    fresh.resize(400, 20);
    fresh.setCurrentIndex(1);
    EXPECT_EQ(fresh.currentIndex(), 0);
}

TEST(Filmstrip, PressesByEqualWidths)
{
    struct Case
    {
        const char* what;
        int width;
        int x;
        int expectedIndex;
    };
    // The tab width is the whole quotient of width and count. At 400 it is 100, so x 250 falls in
    // tab 2 and x 399 in tab 3. At 403 it is still 100, and x 402 gives 4, which is no tab. Widths
    // 3 and 0 give a tab width of 0, where no tab can be hit.
    const Case cases[] = {
        {"third tab", 400, 250, 2},
        {"last pixel", 400, 399, 3},
        {"beyond the tabs", 403, 402, 1},
        {"narrower than its tabs", 3, 2, 1},
        {"not sized yet", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget parent;
        ZuGuiMovie strip(imagePath(kImage), kTexts, nullptr, &parent);
        // No case expects a press to choose tab 1, so ending on it means the press was ignored.
        strip.setCurrentIndex(1);
        // The widget is kept at least one pixel wide, while renderStrip gets the case's own width,
        // 0 included.
        strip.resize(qMax(1, c.width), 20);
        strip.renderStrip(c.width, 20);
        QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 5));
        EXPECT_EQ(strip.currentIndex(), c.expectedIndex);
    }
    // Without texts there is nothing to press or render.
    QWidget parent;
    ZuGuiMovie empty(imagePath(kImage), QStringList(), nullptr, &parent);
    empty.resize(100, 20);
    QTest::mousePress(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(50, 5));
    EXPECT_EQ(empty.currentIndex(), 0);
    EXPECT_EQ(empty.stripImage(), nullptr);
}

TEST(Filmstrip, RenderingDrawsTheChosenFrame)
{
    QWidget parent;
    ZuGuiMovie strip(imagePath(kImage), kTexts, nullptr, &parent);
    strip.setColors(Qt::white, Qt::gray, QColor(), QColor(), 0);
    strip.resize(400, 40);
    strip.setCurrentIndex(1);
    const QImage* image = strip.stripImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(400, 40));
    // Corners hold no text: the chosen tab shows the lower frame.
    EXPECT_NE(image->pixel(102, 2), image->pixel(2, 2));
    // At 100 pixels a tab, x 202 lies two pixels into tab 2, which is not chosen and so looks like
    // tab 0 at x 2.
    EXPECT_EQ(image->pixel(202, 2), image->pixel(2, 2));

    // A file that does not load still gives the texts, without background.
    ZuGuiMovie missing(QStringLiteral(":/images/none.png"), kTexts, nullptr, &parent);
    missing.resize(400, 40);
    ASSERT_NE(missing.stripImage(), nullptr);
    // Alpha 0 at a corner shows that nothing was drawn behind the text.
    EXPECT_EQ(qAlpha(missing.stripImage()->pixel(2, 2)), 0);
}

TEST(Filmstrip, ButtonRow)
{
    QWidget parent;
    ZuGuiButtonMovie strip(imagePath(QStringLiteral("onoffbuttontab.png")), kTexts, nullptr, &parent);
    const QList<QGuiOnOffButton*> buttons = strip.buttons();
    ASSERT_EQ(buttons.size(), kTexts.size());
    const int width = buttons.first()->width();
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons.at(i)->text(), kTexts.at(i));
        EXPECT_EQ(buttons.at(i)->pos(), QPoint(i * width, 0));
    }
    strip.setButtonSpacing(1);
    // The spacing follows each button, so button 3 moves by three spacings.
    EXPECT_EQ(buttons.at(3)->pos(), QPoint(3 * (width + 1), 0));

    QSignalSpy spy(&strip, &ZuGuiMovie::indexChanged);
    // Reads what the buttons show, which can differ from currentIndex(), as the -1 case below
    // proves.
    auto onStates = [&buttons] {
        QList<bool> states;
        for (QGuiOnOffButton* button : buttons)
            states.append(button->isDrawnOn());
        return states;
    };
    strip.setCurrentIndex(2);
    EXPECT_EQ(onStates(), (QList<bool>{false, false, true, false}));
    // Here -1 turns all buttons off but keeps the index and emits nothing, so the spy still holds
    // only the signal for index 2.
    strip.setCurrentIndex(-1);
    EXPECT_EQ(onStates(), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(strip.currentIndex(), 2);
    EXPECT_EQ(spy.size(), 1);

    parent.show();
    QTest::mouseClick(buttons.at(3), Qt::LeftButton);
    EXPECT_EQ(strip.currentIndex(), 3);
    EXPECT_EQ(onStates(), (QList<bool>{false, false, false, true}));
    // A button of another row is not one of these.
    QGuiOnOffButton stranger(&parent, imagePath(QStringLiteral("onoffbuttontab.png")), false, true);
    strip.buttonClicked(&stranger);
    EXPECT_EQ(strip.currentIndex(), 3);
}

} // namespace
