// The level meters: lit rows and columns of the VU meter (plain and on the
// gain curve), its scaling, and the colour meter's blend, bar and drag.
#include "controls/controltestkit.h"
#include "controls/qcolormeter.h"
#include "controls/qguivumeter.h"
#include "framework/qguivalue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::test;

namespace {

// Lit pixels are counted by exact equality with this colour, so it must stay different from
// kUnlit, and a smoothed or blended strip would upset the counts.
const QColor kLit(40, 230, 60);
const QColor kUnlit(50, 40, 40);

// Each test gets a fresh fixture, and with it a new directory whose images go away with m_dir. The
// tall pair is 10 by 40 for vertical meters and the wide pair 40 by 10 for horizontal ones, so a
// quarter of either length is exactly 10 rows or columns.
class Meters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no meter is built on images
        // that have no directory to be in.
        ASSERT_TRUE(m_dir.isValid());
        litTall = writeStrip(m_dir.path(), "littall.png", QSize(10, 40), {kLit});
        unlitTall = writeStrip(m_dir.path(), "unlittall.png", QSize(10, 40), {kUnlit});
        litWide = writeStrip(m_dir.path(), "litwide.png", QSize(40, 10), {kLit});
        unlitWide = writeStrip(m_dir.path(), "unlitwide.png", QSize(40, 10), {kUnlit});
    }

    // How many rows (vertical) or columns (horizontal) are not lit.
    static int unlitCount(const QImage& image, bool horizontal)
    {
        const int length = horizontal ? image.width() : image.height();
        int count = 0;
        for (int i = 0; i < length; ++i) {
            // One pixel in the middle of the 10 pixel thickness stands for its whole row or
            // column. A partly lit edge counts as unlit, since only the exact colour matches.
            if ((horizontal ? image.pixelColor(i, 5) : image.pixelColor(5, i)) != kLit)
                ++count;
        }
        return count;
    }

    QTemporaryDir m_dir;
    QString litTall;
    QString unlitTall;
    QString litWide;
    QString unlitWide;
};

} // namespace

TEST_F(Meters, VuMeterLightsItsShareOfTheLength)
{
    // The lit part is rounded down to whole pixels and the unlit count is the rest. On the gain
    // curve the share is 1 - (1 - gain / 2)^2: gain 1 gives 1 - 0.5^2 = 0.75, so 30 of 40 are lit
    // and 10 are not. A plain value is the share itself, so 0.25 lights 10 and leaves 30.
    const struct
    {
        const char* label;
        bool horizontal;
        bool gainCurve;
        double value;
        int unlit;
    } cases[] = {
        {"gain 1 lights three quarters", false, true, 1.0, 10},
        {"gain 2 lights all", false, true, 2.0, 0},
        {"gain 3 lights all", false, true, 3.0, 0},
        {"gain 0.5", false, true, 0.5, 23},   // 1 - 0.75^2 = 0.4375 of 40 is 17.5: 17 lit
        {"gain below 0 lights nothing", false, true, -1.0, 40},
        {"plain half", false, false, 0.5, 20},
        {"plain above 1 lights all", false, false, 1.5, 0},
        {"plain negative lights nothing", false, false, -0.5, 40},
        {"plain not a number lights nothing", false, false, std::nan(""), 40},
        {"horizontal quarter", true, false, 0.25, 30},
        {"horizontal full", true, false, 1.0, 0},
        {"horizontal on the gain curve", true, true, 1.0, 10},
        {"horizontal empty", true, false, 0.0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value;
        value.setValue(c.value);
        // The value is declared before the meter, so the meter is destroyed first and never
        // outlives its model. No direction is passed in; it has to follow from the shape of the
        // images.
        QGuiVuMeter meter(nullptr, c.horizontal ? unlitWide : unlitTall, c.horizontal ? litWide : litTall);
        meter.setGainCurve(c.gainCurve);
        meter.setModel(&value);
        EXPECT_EQ(meter.isHorizontal(), c.horizontal);
        EXPECT_EQ(meter.size(), c.horizontal ? QSize(40, 10) : QSize(10, 40));
        const QImage image = grabImage(&meter);
        EXPECT_EQ(unlitCount(image, c.horizontal), c.unlit);
        // What is not lit shows the background.
        if (c.unlit > 0) {
            // Lighting starts at the left or at the bottom, so the right column and the top row
            // are the last to be lit and show the background whenever anything is unlit.
            EXPECT_EQ(c.horizontal ? image.pixelColor(39, 5) : image.pixelColor(5, 0), kUnlit);
        }
    }
}

TEST_F(Meters, VuMeterWithoutForegroundShowsOnlyItsBackground)
{
    for (double level : {0.0, 0.5, 1.0, 2.0}) {
        QGuiValue value;
        value.setValue(level);
        QGuiVuMeter meter(nullptr, unlitTall, QString());
        meter.setModel(&value);
        EXPECT_EQ(meter.size(), QSize(10, 40));
        const QImage image = grabImage(&meter);
        // The bottom row is where lighting would start, so it would give away a level drawn
        // without a foreground; the top row covers the full levels.
        EXPECT_EQ(image.pixelColor(5, 39), kUnlit) << level;
        EXPECT_EQ(image.pixelColor(5, 0), kUnlit) << level;
    }
}

TEST_F(Meters, VuMeterSizeComesFromTheForegroundAndScales)
{
    // This strip differs from the background in width and in height, so the size shows which of
    // the two images it came from.
    const QString shortLit = writeStrip(m_dir.path(), "shortlit.png", QSize(8, 30), {kLit});
    QGuiVuMeter meter(nullptr, unlitTall, shortLit);
    EXPECT_EQ(meter.size(), QSize(8, 30));
    meter.scaleControl(2.0, 2.0);
    EXPECT_EQ(meter.size(), QSize(16, 60));
    // The factors apply to the image's own size and do not add up: after 16 by 60, a factor of 1.0
    // gives 8 by 30 again.
    meter.scaleControl(1.0, 1.0);
    EXPECT_EQ(meter.size(), QSize(8, 30));
    EXPECT_FALSE(meter.isHorizontal());
}

TEST_F(Meters, ColourMeterBlendsAndFills)
{
    const QColor passive(0, 0, 0);
    const QColor active(255, 255, 255);
    const QColor background(20, 40, 200);
    // The bar covers value times the length: 0.5 of 40 reaches column 19, so column 5 is bar and
    // column 30 background. A vertical quarter fills rows 30 to 39, which leaves row 29 as
    // background. The bar's colour is mixed by the same value, 0.25 * 255 = 63.75, seen as 64. A
    // probe of {-1, -1} means there is nothing to check.
    const struct
    {
        const char* label;
        bool horizontal;
        double value;
        QPoint barProbe;
        QColor bar;
        QPoint backgroundProbe;
    } cases[] = {
        {"half blends to grey", true, 0.5, {5, 5}, QColor(128, 128, 128), {30, 5}},
        {"above 1 is the active colour", true, 1.5, {39, 5}, active, {-1, -1}},
        {"vertical quarter fills the lowest quarter", false, 0.25, {5, 39}, QColor(64, 64, 64), {5, 29}},
        {"vertical quarter's top row", false, 0.25, {5, 31}, QColor(64, 64, 64), {5, 0}},
        {"negative shows the background", true, -0.5, {-1, -1}, QColor(), {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value;
        value.setValue(c.value);
        QColorMeter meter(nullptr, passive, active, background, c.horizontal);
        meter.setFixedSize(c.horizontal ? QSize(40, 10) : QSize(10, 40));
        meter.setModel(&value);
        const QImage image = grabImage(&meter);
        if (c.barProbe.x() >= 0) {
            const QColor seen = image.pixelColor(c.barProbe);
            // Half of 255 is 127.5, so the tolerance of 1 lets the blend round either way.
            EXPECT_TRUE(near(seen, c.bar, 1)) << seen.name().toStdString();
        }
        if (c.backgroundProbe.x() >= 0) {
            EXPECT_EQ(image.pixelColor(c.backgroundProbe), background);
        }
        EXPECT_TRUE(meter.blendedColor(c.value).isValid());
    }
    // The blend takes its level as an argument and needs no model. Levels outside 0 to 1 end at
    // the nearer colour, and a level that is not a number counts as 0.
    QColorMeter meter(nullptr, passive, active, background, true);
    EXPECT_EQ(meter.blendedColor(1.5), active);
    EXPECT_EQ(meter.blendedColor(-3.0), passive);
    EXPECT_EQ(meter.blendedColor(std::nan("")), passive);
}

TEST_F(Meters, ColourMeterDragSetsTheLevel)
{
    // Horizontally the level is x / 40, so 10 gives 0.25; vertically it is counted from the
    // bottom, (40 - 30) / 40 = 0.25. Points outside the meter are clamped to 0 or 1.
    const struct
    {
        bool horizontal;
        QPoint at;
        double value;
    } cases[] = {
        {true, {10, 5}, 0.25}, {true, {60, 5}, 1.0}, {true, {-4, 5}, 0.0},
        {false, {5, 30}, 0.25}, {false, {5, -10}, 1.0}, {false, {5, 50}, 0.0},
    };
    for (const auto& c : cases) {
        QGuiValue value;
        // The start level is none of the expected ones, so a drag that did nothing would show.
        value.setValue(0.6);
        QColorMeter meter(nullptr, Qt::black, Qt::white, Qt::blue, c.horizontal);
        meter.setFixedSize(c.horizontal ? QSize(40, 10) : QSize(10, 40));
        meter.setModel(&value);
        pressAt(&meter, c.at);
        EXPECT_EQ(value.value(), 0.6) << "the press itself does not move the level";
        moveTo(&meter, c.at);
        EXPECT_DOUBLE_EQ(value.value(), c.value);
        releaseAt(&meter, c.at);
    }
}
