// The button family: how presses and releases move the bound value and which
// signals they send, locking and enabling from the value, the three-state
// and flip buttons, the colour button and the sizes the images give.
#include "controls/controltestkit.h"
#include "controls/qflipbutton.h"
#include "controls/qguibutton.h"
#include "controls/qguidisabledoffonbutton.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguicolorbutton.h"
#include "framework/qguivalue.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

const QPoint kInside(3, 3);

class Buttons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        twoFrames = writeStrip(m_dir.path(), "onoff.png", QSize(20, 10), {Qt::darkGray, Qt::yellow});
        sideBySide = writeStrip(m_dir.path(), "side.png", QSize(20, 10), {Qt::darkGray, Qt::yellow}, false);
        threeFrames = writeStrip(m_dir.path(), "three.png", QSize(16, 8), {Qt::red, Qt::green, Qt::blue});
        single = writeStrip(m_dir.path(), "single.png", QSize(12, 9), {Qt::cyan});
    }

    QTemporaryDir m_dir;
    QString twoFrames;
    QString sideBySide;
    QString threeFrames;
    QString single;
};

} // namespace

TEST_F(Buttons, SizesFollowTheImages)
{
    QGuiOnOffButton vertical(nullptr, twoFrames, false, true);
    QGuiOnOffButton horizontal(nullptr, sideBySide, false, false);
    QGuiButton button(nullptr, single, false);
    QGuiDisabledOffOnButton threeState(nullptr, threeFrames);
    QFlipButton flip(nullptr, threeFrames);
    QGuiValue value;
    QGuiOnOffButton text(nullptr, &value, 70, 22, false);
    QGuiOnOffButton missing(nullptr, m_dir.path() + "/none.png", false, true);
    const struct
    {
        QWidget* widget;
        QSize size;
    } cases[] = {
        {&vertical, {20, 10}}, {&horizontal, {20, 10}}, {&button, {12, 9}},
        {&threeState, {16, 8}}, {&flip, {16, 8}},       {&text, {70, 22}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->size(), c.size) << c.widget->metaObject()->className();
    // Without its image a button keeps its size and paints without one.
    missing.resize(8, 8);
    EXPECT_FALSE(grabImage(&missing).isNull());
}

TEST_F(Buttons, ScalingRebuildsFromTheUnscaledImage)
{
    QGuiOnOffButton button(nullptr, twoFrames, false, true);
    QGuiDisabledOffOnButton threeState(nullptr, threeFrames);
    const struct
    {
        double factor;
        QSize twoState;
        QSize three;
    } steps[] = {{2.0, {40, 20}, {32, 16}}, {1.5, {30, 15}, {24, 12}}, {1.0, {20, 10}, {16, 8}}};
    for (const auto& step : steps) {
        button.scaleControl(step.factor, step.factor);
        threeState.scaleControl(step.factor, step.factor);
        EXPECT_EQ(button.size(), step.twoState) << step.factor;
        EXPECT_EQ(threeState.size(), step.three) << step.factor;
    }
    QGuiValue value;
    button.setModel(&value);
    value.setValue(1.0);
    EXPECT_EQ(grabImage(&button).pixelColor(19, 9), QColor(Qt::yellow));
}

TEST_F(Buttons, PushStyleGoesOnAndBackWithEachSignalOnce)
{
    QGuiValue value;
    QGuiOnOffButton button(nullptr, &value, twoFrames, true, true);
    QSignalSpy clicked(&button, &QGuiOnOffButton::buttonClicked);
    QSignalSpy pressed(&button, &QGuiOnOffButton::buttonPressed);
    QSignalSpy released(&button, &QGuiOnOffButton::buttonReleased);

    pressAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
    releaseAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<QGuiOnOffButton*>(), &button);
}

TEST_F(Buttons, ToggleRightButtonAndLock)
{
    QGuiValue value;
    QGuiOnOffButton button(nullptr, &value, twoFrames, false, true);
    QSignalSpy clicked(&button, &QGuiOnOffButton::buttonClicked);
    QSignalSpy pressed(&button, &QGuiOnOffButton::buttonPressed);
    QSignalSpy released(&button, &QGuiOnOffButton::buttonReleased);

    clickAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
    clickAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);

    // The right button changes nothing but still reports the click.
    pressAt(&button, kInside, Qt::RightButton);
    releaseAt(&button, kInside, Qt::RightButton);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(pressed.count(), 3);

    // Locked through the value: presses are ignored, releases still report.
    value.setLocked(true);
    EXPECT_TRUE(button.isLocked());
    released.clear();
    clickAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(Buttons, EnabledAndLockedFollowTheValue)
{
    QGuiValue value;
    value.setEnabled(false);
    value.setLocked(true);
    QGuiOnOffButton onOff(nullptr, &value, twoFrames, false, true);
    QGuiButton button(nullptr, single, false);
    button.attachValue(&value);
    ZuGuiColorButton colour(nullptr, &value, false);

    // The state at binding is taken at once (the colour button: enabled only).
    EXPECT_FALSE(onOff.isEnabled());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(colour.isEnabled());
    EXPECT_TRUE(onOff.isLocked());
    EXPECT_TRUE(button.isLocked());

    value.setEnabled(true);
    value.setLocked(false);
    EXPECT_TRUE(onOff.isEnabled());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(colour.isEnabled());
    EXPECT_FALSE(onOff.isLocked());
    EXPECT_FALSE(button.isLocked());

    // A rebound button follows only its new value.
    QGuiValue other;
    onOff.attachValue(&other);
    value.setEnabled(false);
    EXPECT_TRUE(onOff.isEnabled());
    other.setLocked(true);
    EXPECT_TRUE(onOff.isLocked());
}

TEST_F(Buttons, DisabledOpacityRange)
{
    QGuiOnOffButton onOff(nullptr, twoFrames, false, true);
    QGuiButton button(nullptr, single, false);
    const struct
    {
        float given;
        float onOff;
        float button;
    } cases[] = {{1.5f, 0.5f, 1.5f}, {0.0f, 0.0f, 0.0f}, {-0.1f, 0.0f, -0.1f}, {1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        onOff.setDisabledOpacity(c.given);
        button.setDisabledOpacity(c.given);
        EXPECT_FLOAT_EQ(onOff.disabledOpacity(), c.onOff) << c.given;
        EXPECT_FLOAT_EQ(button.disabledOpacity(), c.button) << c.given;
    }
}

TEST_F(Buttons, OnStateSetFromOutsideOverridesTheValue)
{
    QGuiValue value;
    QGuiOnOffButton button(nullptr, &value, twoFrames, false, true);
    value.setValue(1.0);
    EXPECT_TRUE(button.isDrawnOn());
    button.setOnState(false);
    EXPECT_FALSE(button.isDrawnOn());
    value.setValue(0.0);
    value.setValue(1.0);
    EXPECT_FALSE(button.isDrawnOn());
}

TEST_F(Buttons, TextButtonShowsTheVisualName)
{
    QGuiValue value;
    value.setVisualName("Invite");
    QGuiOnOffButton button(nullptr, &value, 80, 20, false);
    EXPECT_EQ(button.text(), "Invite");
    value.setVisualName("Accept");
    EXPECT_EQ(button.text(), "Accept");
}

TEST_F(Buttons, ImagePushButton)
{
    QGuiValue value;
    QGuiButton button(nullptr, single, true);
    button.attachValue(&value);
    QSignalSpy pressed(&button, &QGuiButton::buttonPressed);
    QSignalSpy released(&button, &QGuiButton::buttonReleased);
    pressAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
    releaseAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(released.count(), 1);

    // Hover only while enabled; leaving clears it.
    sendEnter(&button);
    EXPECT_TRUE(button.isHovered());
    sendLeave(&button);
    EXPECT_FALSE(button.isHovered());
    button.setEnabled(false);
    sendEnter(&button);
    EXPECT_FALSE(button.isHovered());
}

TEST_F(Buttons, DisabledOffOnCyclesOneAndTwo)
{
    QGuiValue value;
    QGuiDisabledOffOnButton button(nullptr, threeFrames);
    button.setModel(&value);
    const struct
    {
        double start;
        double afterFirst;
        double afterSecond;
    } cases[] = {{1.0, 2.0, 1.0}, {2.0, 1.0, 2.0}, {0.0, 0.0, 0.0}};
    for (const auto& c : cases) {
        value.setValue(c.start);
        clickAt(&button, kInside);
        EXPECT_DOUBLE_EQ(value.value(), c.afterFirst) << c.start;
        clickAt(&button, kInside);
        EXPECT_DOUBLE_EQ(value.value(), c.afterSecond) << c.start;
    }
    // Only the left button switches.
    value.setValue(1.0);
    pressAt(&button, kInside, Qt::RightButton);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
}

TEST_F(Buttons, FlipOnlyWhenReleasedInside)
{
    const QPoint outside(40, 3);
    const struct
    {
        const char* label;
        double start;
        bool dragOut;
        double expected;
    } cases[] = {
        {"released inside", 1.0, false, 2.0},
        {"dragged out and released outside", 1.0, true, 1.0},
        {"inactive", 0.0, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value;
        value.setValue(c.start);
        QFlipButton button(nullptr, threeFrames);
        button.setModel(&value);
        pressAt(&button, kInside);
        EXPECT_EQ(button.hasPressedLook(), c.start > 0.0);
        if (c.dragOut) {
            moveTo(&button, outside);
            releaseAt(&button, outside);
        } else {
            releaseAt(&button, kInside);
        }
        EXPECT_DOUBLE_EQ(value.value(), c.expected);
        EXPECT_FALSE(button.hasPressedLook());
    }

    // Back inside before the release flips after all.
    QGuiValue value;
    value.setValue(1.0);
    QFlipButton button(nullptr, threeFrames);
    button.setModel(&value);
    pressAt(&button, kInside);
    moveTo(&button, outside);
    moveTo(&button, kInside);
    releaseAt(&button, kInside);
    EXPECT_DOUBLE_EQ(value.value(), 2.0);
}

TEST_F(Buttons, ColourButtonSwitches)
{
    const struct
    {
        double start;
        bool pushStyle;
        double afterPress;
        double afterRelease;
    } cases[] = {{1.0, false, 0.0, 0.0}, {0.0, false, 1.0, 1.0}, {0.0, true, 1.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " push " << c.pushStyle);
        QGuiValue value;
        value.setValue(c.start);
        ZuGuiColorButton button(nullptr, &value, c.pushStyle);
        button.resize(40, 20);
        QSignalSpy state(&button, &ZuGuiColorButton::buttonStateChanged);
        QSignalSpy pressed(&button, &ZuGuiColorButton::buttonPressed);
        QSignalSpy released(&button, &ZuGuiColorButton::buttonReleased);
        pressAt(&button, kInside);
        EXPECT_DOUBLE_EQ(value.value(), c.afterPress);
        ASSERT_EQ(state.count(), 1);
        EXPECT_DOUBLE_EQ(state.at(0).at(0).toDouble(), c.afterPress);
        releaseAt(&button, kInside);
        EXPECT_DOUBLE_EQ(value.value(), c.afterRelease);
        EXPECT_EQ(pressed.count(), 1);
        EXPECT_EQ(released.count(), 1);
    }

    // A right press changes nothing; the window losing focus ends the hover.
    QGuiValue value;
    ZuGuiColorButton button(nullptr, &value, false);
    QSignalSpy state(&button, &ZuGuiColorButton::buttonStateChanged);
    pressAt(&button, kInside, Qt::RightButton);
    EXPECT_EQ(state.count(), 0);
    sendEnter(&button);
    EXPECT_TRUE(button.isHovered());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&button, &deactivate);
    EXPECT_FALSE(button.isHovered());
}
