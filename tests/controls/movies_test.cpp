// Filmstrip movies and tab movies: which frame a value shows, what a click
// sets (position, fixed value, squared curve, default), the edit gesture, a
// frame count below 1, and disabled tabs.
#include "controls/controltestkit.h"
#include "controls/qguimovie.h"
#include "controls/qguitabmovie.h"
#include "framework/qguivalue.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::test;

namespace {

// The colours differ in every frame, so a single pixel tells which frame was drawn.
const QList<QColor> kThree{Qt::red, Qt::green, Qt::blue};

// Frames are 30 by 20 and the strips hold three of them, so a vertical strip is 60 high. The
// captions strip is plain white and serves the tests that look at values or counts; the test that
// looks at caption pixels draws its own overlay.
class Movies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The last argument stacks the frames from top to bottom when true and puts them side by
        // side when false.
        vertical = writeStrip(m_dir.path(), "vertical.png", QSize(30, 20), kThree, true);
        horizontal = writeStrip(m_dir.path(), "horizontal.png", QSize(30, 20), kThree, false);
        captions = writeStrip(m_dir.path(), "captions.png", QSize(30, 20), {Qt::white, Qt::white, Qt::white});
    }

    QTemporaryDir m_dir;
    QString vertical;
    QString horizontal;
    QString captions;
};

} // namespace

TEST_F(Movies, ValueChoosesTheFrame)
{
    // Each of the three frames covers a third of the range, and a value exactly on a border still
    // shows the lower frame: 2/3 shows frame 1 while 0.7 shows frame 2. Values below 0 or above 1
    // stay on the first or last frame.
    const struct
    {
        double value;
        int frame;
    } cases[] = {{0.0, 0}, {1.0 / 3.0, 0}, {2.0 / 3.0, 1}, {0.7, 2}, {1.0, 2}, {-0.5, 0}, {7.0, 2}};
    for (bool horizontalStrip : {false, true}) {
        QGuiValue value;
        QGuiMovie movie(nullptr, horizontalStrip ? horizontal : vertical, 3, horizontalStrip, false);
        movie.setModel(&value);
        EXPECT_EQ(movie.size(), QSize(30, 20));
        for (const auto& c : cases) {
            // The value changes after the model is set, so each step also proves that the movie
            // follows its model.
            value.setValue(c.value);
            SCOPED_TRACE(testing::Message() << "horizontal " << horizontalStrip << " value " << c.value);
            EXPECT_EQ(movie.frameIndex(movie.frameValue()), c.frame);
            EXPECT_EQ(grabImage(&movie).pixelColor(15, 10), kThree.at(c.frame));
        }
    }
}

TEST_F(Movies, UserFlagCurvesTheDisplay)
{
    QGuiValue value;
    value.setUserFlag(true);
    QGuiMovie movie(nullptr, vertical, 3, false, false);
    movie.setModel(&value);
    value.setValue(0.5);
    // With the flag set the shown position is 1 - (1 - value)^2, here 1 - 0.5^2 = 0.75.
    EXPECT_DOUBLE_EQ(movie.frameValue(), 0.75);
}

// The mouse direction is independent of the strip's: every case here uses the vertical strip. A
// position is the share of the 30 by 20 frame, so y 15 is (20 - 15) / 20 = 0.25 from the bottom
// and 15 / 20 = 0.75 with the opposite flag, and x 9 is 9 / 30 = 0.3. A fixed value of -1 means
// that none is set.
TEST_F(Movies, ClicksSetTheValue)
{
    const struct
    {
        const char* label;
        bool horizontal;
        bool opposite;
        bool userFlag;
        double fixed;
        QPoint at;
        double expected;
    } cases[] = {
        {"vertical from the bottom", false, false, false, -1.0, {15, 15}, 0.25},
        {"vertical from the top", false, true, false, -1.0, {15, 15}, 0.75},
        {"horizontal", true, false, false, -1.0, {9, 10}, 0.3},
        {"horizontal from the right", true, true, false, -1.0, {9, 10}, 0.7},
        {"fixed value anywhere", false, false, false, 0.25, {2, 18}, 0.25},
        {"fixed value elsewhere", true, false, false, 0.25, {28, 1}, 0.25},
        {"squared curve at half height", false, false, true, -1.0, {15, 10}, 1.0 - std::sqrt(0.5)},
        {"beyond the end is clamped", true, false, false, -1.0, {45, 10}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value;
        value.setUserFlag(c.userFlag);
        QGuiMovie movie(nullptr, vertical, 3, false, c.opposite);
        movie.setMouseHorizontal(c.horizontal);
        movie.setFixedMouseValue(c.fixed);
        movie.setModel(&value);
        QSignalSpy pressed(&movie, &QGuiMovie::buttonPressed);
        clickAt(&movie, c.at);
        EXPECT_NEAR(value.value(), c.expected, 1e-9);
        EXPECT_EQ(pressed.count(), 1);
    }
}

TEST_F(Movies, GesturesAndTheDefaultClick)
{
    QGuiValue value;
    value.setDefaultValue(0.4);
    QGuiMovie movie(nullptr, vertical, 3, false, false);
    movie.setModel(&value);
    int starts = 0;
    int ends = 0;
    QObject::connect(&value, &QGuiValue::startEditSignal, [&] { ++starts; });
    QObject::connect(&value, &QGuiValue::endEditSignal, [&] { ++ends; });

    // Press, drag, release: one gesture; the drag moves the value.
    pressAt(&movie, {15, 15});
    moveTo(&movie, {15, 5});
    // The press sets 5 / 20 = 0.25, and the drag 10 rows up adds 10 / 20 = 0.5.
    EXPECT_DOUBLE_EQ(value.value(), 0.25 + 0.5);
    releaseAt(&movie, {15, 5});
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    // Ctrl+click: the default, without a gesture.
    clickAt(&movie, {15, 2}, Qt::ControlModifier);
    // Without the modifier a click at y 2 would have set 18 / 20 = 0.9, so 0.4 can only be the
    // default.
    EXPECT_DOUBLE_EQ(value.value(), 0.4);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    // Ignored drags and a disabled mouse.
    movie.setDragIgnored(true);
    pressAt(&movie, {15, 10});
    moveTo(&movie, {15, 0});
    releaseAt(&movie, {15, 0});
    // The press still sets its position, 10 / 20 = 0.5; only the move to the top, which would give
    // 1.0, is dropped.
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
    movie.setMouseDisabled(true);
    clickAt(&movie, {15, 0});
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
}

TEST_F(Movies, FrameCountBelowOneIsOne)
{
    for (int count : {0, -3}) {
        QGuiValue value;
        QGuiMovie movie(nullptr, vertical, count, false, false);
        movie.setModel(&value);
        EXPECT_EQ(movie.numMaps(), 1);
        // With one frame the whole strip is the frame, so the height is 60 and not 20.
        EXPECT_EQ(movie.size(), QSize(30, 60));
        value.setValue(1.0);
        EXPECT_EQ(movie.frameIndex(movie.frameValue()), 0);
        EXPECT_FALSE(grabImage(&movie).isNull());
        QGuiTabMovie tabs(nullptr, vertical, captions, count, false, false);
        EXPECT_EQ(tabs.numMaps(), 1);
    }
}

TEST_F(Movies, DisabledTabsRefuseClicks)
{
    QGuiValue value;
    QGuiTabMovie tabs(nullptr, vertical, captions, 3, false, false);
    tabs.setModel(&value);
    // A tab movie starts out with these two settings: clicks go by x, and a drag cannot slide from
    // tab to tab.
    EXPECT_TRUE(tabs.isMouseHorizontal());
    EXPECT_TRUE(tabs.isDragIgnored());
    tabs.disableTab(1);
    tabs.disableTab(1);
    // Disabling the same tab twice lists it once, so the single enableTab below is enough to free
    // it.
    EXPECT_EQ(tabs.disabledTabs(), QList<int>{1});

    // Tabs are 10 pixels wide, so x 15 lies in the disabled tab 1. The clicks run in order on one
    // value: 3 sets 3 / 30 = 0.1, the second click at 15 leaves that 0.1 where an accepted one
    // would give 0.5, and 27 sets 0.9.
    const struct
    {
        int x;
        double expected;
    } cases[] = {{15, 0.5}, {3, 0.1}, {15, 0.1}, {27, 0.9}};
    value.setValue(0.5);
    for (const auto& c : cases) {
        clickAt(&tabs, {c.x, 10});
        EXPECT_DOUBLE_EQ(value.value(), c.expected) << c.x;
    }
    // A held drag over the tabs changes nothing.
    pressAt(&tabs, {27, 10});
    moveTo(&tabs, {3, 10});
    EXPECT_DOUBLE_EQ(value.value(), 0.9);
    releaseAt(&tabs, {3, 10});

    tabs.enableTab(1);
    EXPECT_TRUE(tabs.disabledTabs().isEmpty());
    clickAt(&tabs, {15, 10});
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
}

TEST_F(Movies, DisabledCaptionsAreFaded)
{
    // Captions: the overlay strip is half transparent white only in the
    // caption band (rows 5 to 14) of each frame.
    QImage overlay(30, 60, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the bands are drawn.
    overlay.fill(Qt::transparent);
    for (int frame = 0; frame < 3; ++frame) {
        for (int y = 5; y < 15; ++y) {
            // The band is drawn in all three frames, 20 rows apart, so a caption is there
            // whichever frame is shown.
            for (int x = 0; x < 30; ++x)
                overlay.setPixelColor(x, frame * 20 + y, Qt::white);
        }
    }
    const QString overlayPath = m_dir.path() + "/band.png";
    ASSERT_TRUE(overlay.save(overlayPath));

    QGuiValue value;
    QGuiTabMovie tabs(nullptr, vertical, overlayPath, 3, false, false);
    tabs.setModel(&value);
    tabs.setDisabledOpacity(0.5);
    tabs.disableTab(2);
    value.setValue(0.0);
    const QImage image = grabImage(&tabs);
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));      // enabled tab's caption
    // An opacity of 0.5 leaves half of the red frame showing through the white: green and blue
    // become 255 * 0.5, about 128. The tolerance of 2 covers rounding in the blend.
    EXPECT_TRUE(near(image.pixelColor(25, 10), QColor(255, 128, 128), 2)); // faded over red
    EXPECT_EQ(image.pixelColor(25, 2), QColor(Qt::red));         // outside the caption
}
