// Knobs: value texts (plain and pan), the frame a value shows, size, the
// disabled look, white made transparent, the wheel after an outside
// change, the default click and following the value's state.
#include "controls/controltestkit.h"
#include "controls/qguiknob.h"
#include "controls/zuguipanknob.h"
#include "framework/qguivalue.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::test;

namespace {

// One more than 100, so that a value v falls on frame 100 * v: 0.5 on frame 50 and 1.0 on frame
// 100.
constexpr int kFrames = 101;
constexpr int kFrameSide = 20;

// Gives each frame its own colour, so one pixel identifies the frame. Red ends at 200 and green at
// 55, and the remainder keeps blue below 256. Frame 50, for example, is (100, 155, 58).
QColor frameColour(int frame)
{
    return QColor(2 * frame, 255 - 2 * frame, (37 * frame) % 256);
}

class Knobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QList<QColor> colours;
        for (int i = 0; i < kFrames; ++i)
            colours << frameColour(i);
        strip = writeStrip(m_dir.path(), "knob.png", QSize(kFrameSide, kFrameSide), colours);
    }

    QTemporaryDir m_dir;
    QString strip;
};

} // namespace

TEST(KnobTexts, PlainAndPanNotation)
{
    QGuiValue value;
    // No image is needed, because the texts do not depend on a picture.
    QGuiKnob knob(nullptr, &value, QString(), 1, true);
    ZuGuiPanKnob pan(nullptr, &value, QString(), 1, false);
    // The number shown is the distance from the centre times the range: 0.25 is 0.25 away, and
    // 0.25 * 200 gives L50.
    pan.setPanRange(200);
    // The pan texts round downwards on the signed offset. At 0.499 the offset is -0.2, which
    // becomes L1; at 0.501 it is +0.2, which becomes R0; at 0.1234 it is -75.32, which becomes
    // L76. The exact centre and both ends show only their letter.
    const struct
    {
        double value;
        const char* plain;
        const char* pan;
    } cases[] = {
        {0.0, "0.00", "L"},   {0.25, "0.25", "L50"}, {0.5, "0.50", "C"},    {0.75, "0.75", "R50"},
        {1.0, "1.00", "R"},   {0.499, "0.50", "L1"}, {0.501, "0.50", "R0"}, {0.1234, "0.12", "L76"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(knob.valueText(c.value), QString(c.plain)) << c.value;
        EXPECT_EQ(pan.valueText(c.value), QString(c.pan)) << c.value;
    }
    knob.setValueLabel("Gain");
    EXPECT_EQ(knob.valueText(0.5), QString("Gain: 0.50"));
    pan.setValueLabel("Pan");
    EXPECT_EQ(pan.valueText(0.25), QString("Pan: L50"));
    EXPECT_EQ(pan.valueText(0.5), QString("Pan: C"));
    // The default range is 40.
    ZuGuiPanKnob narrow(nullptr, nullptr, QString(), 1, false);
    // 0.25 * 40 = 10.
    EXPECT_EQ(narrow.valueText(0.25), QString("L10"));
    // Only some text is required for NaN; what it says is left open.
    EXPECT_FALSE(narrow.valueText(std::nan("")).isEmpty());
}

TEST_F(Knobs, ValueChoosesTheFrame)
{
    // Fractions are cut off, not rounded: 0.999 gives 99.9 and shows frame 99. Values outside 0 to
    // 1 end at the nearest frame, and NaN falls back to the first.
    const struct
    {
        double value;
        int frame;
    } cases[] = {{0.5, 50}, {1.0, 100}, {1.7, 100}, {-0.2, 0}, {0.0, 0}, {0.999, 99}, {std::nan(""), 0}};
    QGuiValue value;
    QGuiKnob knob(nullptr, &value, strip, kFrames, true);
    EXPECT_EQ(knob.size(), QSize(kFrameSide, kFrameSide));
    for (const auto& c : cases) {
        value.setValue(c.value);
        EXPECT_EQ(knob.frameIndex(), c.frame) << c.value;
        // Checks the drawn frame as well as the reported index, at the middle of a 20 by 20 frame.
        EXPECT_EQ(grabImage(&knob).pixelColor(10, 10), frameColour(c.frame)) << c.value;
    }
}

TEST_F(Knobs, FrameCountBelowOneIsOne)
{
    for (int frames : {0, -4}) {
        QGuiValue value;
        value.setValue(1.0);
        QGuiKnob knob(nullptr, &value, strip, frames, true);
        EXPECT_EQ(knob.numMaps(), 1);
        // As a single frame the knob takes in the whole strip, 101 frames of 20 pixels, so it is
        // 2020 pixels high.
        EXPECT_EQ(knob.size(), QSize(kFrameSide, kFrameSide * kFrames));
        // Even the full value has only frame 0 to show.
        EXPECT_EQ(knob.frameIndex(), 0);
    }
}

TEST_F(Knobs, DisabledKnobDrawsAtHalfOpacity)
{
    QGuiValue value;
    value.setValue(0.5);
    QGuiKnob knob(nullptr, &value, strip, kFrames, true);
    knob.setEnabled(false);
    const QColor seen = grabImage(&knob).pixelColor(10, 10);
    // The expected colour is the frame mixed half and half with what lies behind the knob. The
    // tolerance of 2 allows for rounding in the blending.
    EXPECT_TRUE(near(seen, blend(frameColour(50), behind(&knob), 0.5), 2)) << seen.name().toStdString();
}

TEST_F(Knobs, WhiteWithoutAlphaIsTransparent)
{
    // A red square from 5 to 14 on white: pixel (1, 1) lies in the white border and (10, 10) in
    // the square.
    const QString image = writeOnWhite(m_dir.path(), "whitebacked.png", QSize(kFrameSide, kFrameSide), QRect(5, 5, 10, 10), Qt::red);
    QGuiKnob transparent(nullptr, nullptr, image, 1, false);
    QImage seen = grabImage(&transparent);
    EXPECT_EQ(seen.pixelColor(1, 1), behind(&transparent));
    EXPECT_EQ(seen.pixelColor(10, 10), QColor(Qt::red));

    // With the last argument true the image is drawn as it is, white included.
    QGuiKnob kept(nullptr, nullptr, image, 1, true);
    seen = grabImage(&kept);
    EXPECT_EQ(seen.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(seen.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(Knobs, WheelGoesOnFromTheShownValue)
{
    QGuiValue value;
    QGuiKnob knob(nullptr, &value, strip, kFrames, true);
    EXPECT_EQ(knob.minimum(), 0);
    EXPECT_EQ(knob.maximum(), QGuiKnob::kDialMaximum);
    EXPECT_EQ(knob.pageStep(), QGuiKnob::kDialPageStep);
    EXPECT_FALSE(knob.wrapping());
    // Connected after the knob is bound, so only the change below can be counted.
    QSignalSpy dialMoves(&knob, &QDial::valueChanged);
    value.setValue(0.3);
    // The dial has 10000 steps per unit, so 0.3 is position 3000.
    EXPECT_EQ(knob.QDial::value(), 3000) << "the dial takes the value's position";
    // A signal here could send the dial's whole-numbered position back into the value it has just
    // come from.
    EXPECT_EQ(dialMoves.count(), 0) << "without telling anyone";
    EXPECT_EQ(value.value(), 0.3);

    // An angle of 120 is one notch of an ordinary wheel.
    QWheelEvent up(QPointF(10, 10), QPointF(knob.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&knob, &up);
    const int steps = QApplication::wheelScrollLines();
    // One notch moves the dial by the system's scroll lines, each step being 1/10000. With three
    // lines, 3000 becomes 3003 and the value 0.3003; a dial left at 0 would have jumped to 0.0003.
    EXPECT_NEAR(value.value(), 0.3 + steps * 0.0001, 1e-9);
}

TEST_F(Knobs, DefaultClickAndValueToolTip)
{
    QGuiValue value;
    value.setDefaultValue(0.25);
    value.setValue(0.9);
    ZuGuiPanKnob knob(nullptr, &value, strip, kFrames, false);
    knob.setPanRange(200);
    knob.setValueLabel("Pan");
    knob.setValueToolTipEnabled(true);
    // 0.9 lies 0.4 right of the centre, and 0.4 * 200 = 80.
    EXPECT_EQ(knob.toolTip(), QString("Pan: R80"));
    QSignalSpy pressed(&knob, &QAbstractSlider::sliderPressed);
    pressAt(&knob, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(value.value(), 0.25);
    // The Ctrl+click is handled before the dial sees a press, so no slider gesture is announced.
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(knob.toolTip(), QString("Pan: L50"));
}

TEST_F(Knobs, FollowsLaterEnabledAndLockedChangesOnly)
{
    QGuiValue value;
    value.setValue(0.4);
    value.setEnabled(false);
    value.setLocked(true);
    QGuiKnob knob(nullptr, &value, strip, kFrames, true);
    EXPECT_TRUE(knob.isEnabled()) << "the state at binding is not taken";
    EXPECT_FALSE(knob.isLocked());
    // The value is already disabled, so it is enabled first to make the next call a real change.
    // The lock is toggled below for the same reason.
    value.setEnabled(true);
    value.setEnabled(false);
    EXPECT_FALSE(knob.isEnabled());
    value.setEnabled(true);
    value.setLocked(false);
    value.setLocked(true);
    EXPECT_TRUE(knob.isLocked());

    // A locked knob ignores the mouse.
    QSignalSpy pressed(&knob, &QAbstractSlider::sliderPressed);
    pressAt(&knob, {10, 10});
    moveTo(&knob, {1, 10});
    releaseAt(&knob, {1, 10});
    EXPECT_EQ(pressed.count(), 0);
    // Still the position of 0.4: neither the press nor the drag reached the dial.
    EXPECT_EQ(knob.QDial::value(), 4000);
}

TEST_F(Knobs, RimPointFollowsTheValue)
{
    const QString big = writeStrip(m_dir.path(), "big.png", QSize(40, 40), {Qt::gray});
    QGuiValue value;
    QGuiKnob knob(nullptr, &value, big, 1, true);
    // The points lie 12 pixels from the centre (20, 20) on each axis. 0 is at the lower left and 1
    // at the lower right, with a sweep of 270 degrees over the top, so a third of it is a quarter
    // turn and ends at the upper left.
    const struct
    {
        double value;
        QPoint point;
    } cases[] = {{0.0, {8, 32}}, {1.0, {32, 32}}, {1.0 / 3.0, {8, 8}}};
    for (const auto& c : cases) {
        value.setValue(c.value);
        QPoint point;
        knob.value2point(point);
        EXPECT_EQ(point, c.point) << c.value;
    }
}
