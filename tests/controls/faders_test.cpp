// The three faders: curves and handle positions both ways, sizes, scaling,
// the half-transparent handle, meter placement and offsets, and the gain
// tooltips.
#include "controls/controltestkit.h"
#include "controls/qguifader.h"
#include "controls/qguifadermeter.h"
#include "controls/qguimovie.h"
#include "controls/qguivumeter.h"
#include "controls/zufadermeter.h"
#include "framework/qguivalue.h"

#include <QPixmapCache>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::test;

namespace {

// The colours differ clearly from each other, so a single pixel tells whether track, handle or
// meter was painted there.
const QColor kTrack(30, 30, 90);
const QColor kHandle(240, 200, 40);
const QColor kMeter(40, 220, 80);

// A vertical track 20 x 90 and a horizontal one 90 x 20, each with a handle
// 10 long: the handle travels 80 pixels.
class Faders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a missing folder.
        ASSERT_TRUE(m_dir.isValid());
        verticalTrack = writeStrip(m_dir.path(), "vtrack.png", QSize(20, 90), {kTrack});
        verticalHandle = writeStrip(m_dir.path(), "vhandle.png", QSize(20, 10), {kHandle});
        horizontalTrack = writeStrip(m_dir.path(), "htrack.png", QSize(90, 20), {kTrack});
        horizontalHandle = writeStrip(m_dir.path(), "hhandle.png", QSize(10, 20), {kHandle});
        meter = writeStrip(m_dir.path(), "meter.png", QSize(20, 100), {kMeter});
        meterHandle = writeStrip(m_dir.path(), "meterhandle.png", QSize(20, 10), {kHandle});
    }

    // The widget has no parent, so the caller owns the result. The callers declare the value
    // before the widget, which means that the widget is destroyed first. The empty rectangle lets
    // the track image decide the size.
    QGuiFader* fader(bool horizontal, QGuiValue* value)
    {
        auto* widget = new QGuiFader(nullptr, horizontal ? horizontalTrack : verticalTrack,
                                     horizontal ? horizontalHandle : verticalHandle, false, QRect(), QPoint());
        widget->setModel(value);
        return widget;
    }

    // Each test gets a fresh fixture and so its own folder, which is removed with all its images
    // when the fixture goes.
    QTemporaryDir m_dir;
    QString verticalTrack;
    QString verticalHandle;
    QString horizontalTrack;
    QString horizontalHandle;
    QString meter;
    QString meterHandle;
};

} // namespace

TEST_F(Faders, HandlePositionFollowsTheCurve)
{
    // Vertical faders count from the bottom, so value 0 is at y 80 and 1 at y 0; horizontal ones
    // run left to right. With the exponential scale the travel is 1 - (1 - v)^2: 0.75 gives
    // 0.9375, or 75 of 80 pixels, which is x 75 or y 5. Values beyond 0..1 stop at the ends, and
    // not-a-number gives the horizontal start.
    const struct
    {
        bool horizontal;
        bool expScale;
        double value;
        QPoint handle;
    } cases[] = {
        {false, false, 0.0, {0, 80}},   {false, false, 1.0, {0, 0}},  {false, false, 0.5, {0, 40}},
        {false, true, 0.75, {0, 5}},    {false, true, 1.0, {0, 0}},   {true, false, 0.0, {0, 0}},
        {true, false, 1.0, {80, 0}},    {true, true, 0.75, {75, 0}},  {true, true, 0.5, {60, 0}},
        {false, false, 1.7, {0, 0}},    {false, false, -0.2, {0, 80}}, {true, true, std::nan(""), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << " exp " << c.expScale << " value "
                                        << c.value);
        QGuiValue value;
        std::unique_ptr<QGuiFader> widget(fader(c.horizontal, &value));
        widget->setExpScale(c.expScale);
        EXPECT_EQ(widget->isHorizontal(), c.horizontal);
        EXPECT_EQ(widget->size(), c.horizontal ? QSize(90, 20) : QSize(20, 90));
        // The position is asked for directly before the model holds the value; the painted handle
        // below then checks the path through the model.
        EXPECT_EQ(widget->handlePosition(c.value), c.handle);
        value.setValue(c.value);
        const QImage image = grabImage(widget.get());
        // Five pixels in from the handle's corner is inside both the 20 x 10 and the 10 x 20
        // handle.
        EXPECT_EQ(image.pixelColor(c.handle + QPoint(5, 5)), kHandle);
    }
}

TEST_F(Faders, PressSetsTheValueUnderTheHandleMiddle)
{
    // Half the handle, 5 pixels, is taken off the mouse position before the curve is inverted. At
    // y 10 the handle's top is at 5, which is 75 of 80 pixels from the bottom, and 1 - sqrt(1 -
    // 0.9375) = 0.75. In the linear case 45 - 5 = 40 gives 0.5.
    const struct
    {
        bool horizontal;
        bool expScale;
        QPoint at;
        double value;
    } cases[] = {
        {false, true, {10, 10}, 0.75},   // 0.9375 of the travel, from the bottom
        {true, true, {80, 10}, 0.75},
        {false, false, {10, 45}, 0.5},
        {true, false, {45, 10}, 0.5},
        {false, false, {10, -30}, 1.0},  // beyond the ends
        {false, false, {10, 200}, 0.0},
        {true, false, {95, 10}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << " at " << c.at.x() << "," << c.at.y());
        QGuiValue value;
        std::unique_ptr<QGuiFader> widget(fader(c.horizontal, &value));
        widget->setExpScale(c.expScale);
        pressAt(widget.get(), c.at);
        EXPECT_TRUE(widget->isDragging());
        // The press alone sets the value; it is checked before the release and without a move.
        EXPECT_NEAR(value.value(), c.value, 1e-12);
        releaseAt(widget.get(), c.at);
        EXPECT_FALSE(widget->isDragging());
    }
}

TEST_F(Faders, TrackRectangleAndHandleOffset)
{
    QGuiValue value;
    value.setValue(1.0);
    // The rectangle's height of 50 replaces the image's 90, leaving 50 - 10 = 40 pixels of travel.
    // The offset is added at both ends, so the handle runs from y 4 to y 44.
    QGuiFader sized(nullptr, verticalTrack, verticalHandle, false, QRect(0, 0, 20, 50), QPoint(3, 4));
    sized.setModel(&value);
    EXPECT_EQ(sized.size(), QSize(20, 50));
    EXPECT_EQ(sized.handlePosition(1.0), QPoint(3, 4));
    EXPECT_EQ(sized.handlePosition(0.0), QPoint(3, 44));

    // No background and no rectangle: no size to take.
    QGuiFader bare(nullptr, QString(), verticalHandle, false, QRect(), QPoint());
    EXPECT_EQ(bare.size(), QSize(0, 0));
    // No handle: nothing to drag.
    QGuiFader handleless(nullptr, verticalTrack, QString(), false, QRect(), QPoint());
    handleless.setModel(&value);
    // With a handle, a press this low would pull the value close to 0; it has to stay at 1.0.
    pressAt(&handleless, {10, 80});
    releaseAt(&handleless, {10, 80});
    EXPECT_EQ(value.value(), 1.0);
}

TEST_F(Faders, HalfTransparentHandleIsSharedThroughTheCache)
{
    QGuiValue value;
    QGuiFader first(nullptr, verticalTrack, verticalHandle, true, QRect(), QPoint());
    first.setModel(&value);
    QPixmap cached;
    // The cache key is a prefix and the image's path. The path lies in this test's own folder, so
    // an entry from another test cannot satisfy the lookup.
    ASSERT_TRUE(QPixmapCache::find("transparent_" + verticalHandle, &cached));
    EXPECT_EQ(cached.toImage().pixelColor(5, 5).alpha(), 128);
    const QImage image = grabImage(&first);
    // The value was never set, and the probe expects the handle at the bottom, in rows 80 to 89.
    // Handle over track at 128 / 255 gives about (135, 115, 65); the default tolerance of 2
    // absorbs differences in rounding.
    const QColor seen = image.pixelColor(5, 85);
    EXPECT_TRUE(near(seen, blend(kHandle, kTrack, 128 / 255.0))) << seen.name().toStdString();
}

TEST_F(Faders, ScalingBackToOneRestoresTheTrackExactly)
{
    QGuiValue value;
    value.setValue(0.5);
    std::unique_ptr<QGuiFader> widget(fader(false, &value));
    const QImage before = grabImage(widget.get());
    // The factors refer to the original 20 x 90, not to the current size: this gives 40 x 180, and
    // the next call gives 10 x 180 instead of 20 x 360. The handle grows as well, to 20 long,
    // which leaves 160 pixels of travel.
    widget->scaleControl(2.0, 2.0);
    EXPECT_EQ(widget->size(), QSize(40, 180));
    EXPECT_EQ(widget->handlePosition(0.0), QPoint(0, 160));
    widget->scaleControl(0.5, 2.0);
    EXPECT_EQ(widget->size(), QSize(10, 180));
    EXPECT_FALSE(widget->isHorizontal());
    // The orientation follows the scaled shape, so it turns here and has to turn back at the
    // original size.
    widget->scaleControl(2.0, 0.1);
    EXPECT_TRUE(widget->isHorizontal()) << "40 x 9 is wider than high";
    widget->scaleControl(1.0, 1.0);
    EXPECT_EQ(widget->size(), QSize(20, 90));
    EXPECT_EQ(widget->track(), QRect(0, 0, 20, 90));
    EXPECT_FALSE(widget->isHorizontal());
    EXPECT_EQ(grabImage(widget.get()), before);
}

TEST_F(Faders, FaderMeterPlacesHandleAndMeters)
{
    // The second meter starts after the first one's width and a gap of 2. A VU meter uses the
    // whole image: 2 + 6 + 2 = 10. A movie is one frame wide, and 6 / 4 is 1 in whole numbers: 2 +
    // 1 + 2 = 5. A frame count of 0 counts as 1, so the full 6 pixels apply again.
    const struct
    {
        const char* label;
        bool horizontal;
        bool vuMeters;
        int frames;
        QSize background;
        QSize meterImage;
        QList<QPoint> meters;
    } cases[] = {
        {"vertical VU", false, true, 4, {40, 90}, {6, 80}, {{2, 5}, {10, 5}}},
        {"vertical movies", false, false, 4, {40, 90}, {6, 80}, {{2, 5}, {5, 5}}},
        {"horizontal VU", true, true, 4, {90, 40}, {80, 6}, {{5, 2}, {5, 10}}},
        {"frame count 0 is 1", false, false, 0, {40, 90}, {6, 80}, {{2, 5}, {10, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString background = writeStrip(m_dir.path(), "fmback.png", c.background, {kTrack});
        const QString handle =
            writeStrip(m_dir.path(), "fmhandle.png", c.horizontal ? QSize(10, 30) : QSize(30, 10), {kHandle});
        const QString meterImage = writeStrip(m_dir.path(), "fmmeter.png", c.meterImage, {kMeter});
        // The cases write different pictures under the same file names, so images cached by the
        // case before have to be dropped.
        QPixmapCache::clear();
        QGuiValue fader;
        fader.setValue(0.5);
        QGuiValue left;
        QGuiValue right;
        QGuiFaderMeter widget(nullptr, background, handle, meterImage, c.frames, &fader, {&left, &right},
                              c.horizontal, 2, 5, 5, c.vuMeters);
        EXPECT_EQ(widget.size(), c.background);
        // Squared curve: 0.5 sits at 0.75 of the 80 pixels of travel, one pixel in.
        EXPECT_EQ(widget.handlePosition(), c.horizontal ? QPoint(60, 1) : QPoint(1, 20));
        fader.setValue(1.0);
        EXPECT_EQ(widget.handlePosition(), c.horizontal ? QPoint(80, 1) : QPoint(1, 0));
        ASSERT_EQ(widget.meters().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QWidget* meter = widget.meters().at(i);
            EXPECT_EQ(meter->pos(), c.meters.at(i)) << i;
            if (c.vuMeters) {
                auto* vu = qobject_cast<QGuiVuMeter*>(meter);
                ASSERT_TRUE(vu);
                EXPECT_TRUE(vu->gainCurve());
            } else {
                auto* movie = qobject_cast<QGuiMovie*>(meter);
                ASSERT_TRUE(movie);
                EXPECT_EQ(movie->numMaps(), std::max(1, c.frames));
            }
        }
        left.setValue(0.25);
        auto* bound = dynamic_cast<QGuiControl*>(widget.meters().at(0));
        ASSERT_TRUE(bound);
        // The meters take their values in list order, so the first one must hold the left value
        // itself and not merely an equal one.
        EXPECT_EQ(bound->model(), &left);
    }
}

TEST_F(Faders, FaderMeterDragFollowsTheSquaredCurveOverItsMeters)
{
    const QString background = writeStrip(m_dir.path(), "dragback.png", QSize(40, 90), {kTrack});
    const QString handle = writeStrip(m_dir.path(), "draghandle.png", QSize(30, 10), {kHandle});
    QGuiValue fader;
    QGuiValue level;
    QGuiFaderMeter widget(nullptr, background, handle, meter, 1, &fader, {&level}, false, 2, 5, 5, true);
    // The press lands on the meter; it still moves the fader.
    QWidget* under = widget.childAt(QPoint(4, 15));
    EXPECT_TRUE(!under || under->testAttribute(Qt::WA_TransparentForMouseEvents));
    pressAt(&widget, {4, 15});
    moveTo(&widget, {4, 15});
    // 0.875 of the travel from the bottom: 1 - sqrt(0.125).
    EXPECT_NEAR(fader.value(), 1.0 - std::sqrt(0.125), 1e-12);
    // The gain is 20 * log10(2v): the value of about 0.646 reads as 2.23 dB.
    EXPECT_EQ(widget.toolTip(), QString("Volume: %1 dB").arg(20 * std::log10(2 * fader.value()), 0, 'f', 2));
    releaseAt(&widget, {4, 15});
    // Dragging across the meter must leave the meter's own value alone.
    EXPECT_EQ(level.value(), 0.0);
}

TEST_F(Faders, ZuFaderMeterCurvesBothWays)
{
    // Log is the cube of the position, so 0.5 gives 0.125, and InverseLog is the cube root. Square
    // is 1 - sqrt(1 - p): 0.5 gives about 0.293 and 0.8 about 0.553. Each pair is checked in both
    // directions.
    const struct
    {
        const char* name;
        int type;
        double position;
        double value;
    } cases[] = {
        {"linear", ZuFaderMeter::Linear, 0.5, 0.5},
        {"log", ZuFaderMeter::Log, 0.5, 0.125},
        {"inverseLog", ZuFaderMeter::InverseLog, 0.5, std::cbrt(0.5)},
        {"suqre", ZuFaderMeter::Square, 0.5, 1.0 - std::sqrt(0.5)},
        {"suqre at 0.8", ZuFaderMeter::Square, 0.8, 1.0 - std::sqrt(0.2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiValue fader;
        ZuFaderMeter widget(nullptr, &fader, nullptr, meterHandle, meter, 0, 0, QRect());
        widget.setScaleType(c.type);
        ASSERT_TRUE(widget.isVertical());
        EXPECT_EQ(widget.size(), QSize(20, 100));
        EXPECT_NEAR(widget.valueFromPosition(c.position), c.value, 1e-12);
        EXPECT_NEAR(widget.positionFromValue(c.value), c.position, 1e-12);

        // The mouse: travel 90 pixels, from y = 95 up.
        const int y = 95 - int(c.position * 90);
        pressAt(&widget, {10, y});
        moveTo(&widget, {10, y});
        releaseAt(&widget, {10, y});
        EXPECT_NEAR(fader.value(), c.value, 1e-12);

        // The display: the handle's top at trunc(95 - 90 p) - 5.
        const int top = int(95 - 90 * widget.positionFromValue(fader.boundedValue())) - 5;
        const QImage image = grabImage(&widget);
        // One row inside the handle's top edge and one row above it pin the edge without probing
        // the edge itself.
        EXPECT_EQ(image.pixelColor(10, top + 1), kHandle);
        EXPECT_NE(image.pixelColor(10, top - 1), kHandle);
        EXPECT_EQ(widget.handleCentre(), QPoint(20, top + 5));
    }
}

TEST_F(Faders, ZuFaderMeterLogHalfwayIsAnEighth)
{
    QGuiValue fader;
    fader.setValue(0.125);
    ZuFaderMeter widget(nullptr, &fader, nullptr, meterHandle, meter, 0, 0, QRect());
    widget.setScaleType(ZuFaderMeter::Log);
    EXPECT_NEAR(widget.positionFromValue(0.125), 0.5, 1e-12);
    // The widget is painted once before the centre is read. The cube root of 0.125 is 0.5, and 95
    // - 45 = 50.
    grabImage(&widget);
    EXPECT_EQ(widget.handleCentre(), QPoint(20, 50));
}

TEST_F(Faders, ZuFaderMeterNegativeOffsetsMoveTheMeter)
{
    const struct
    {
        int xOffset;
        // An offset of -3 moves the meter 3 pixels to the right and leaves columns 0 to 2 free; a
        // positive offset does not shift its start.
        int firstMeterColumn;
    } cases[] = {{-3, 3}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xOffset);
        QGuiValue level;
        // A full level makes row 50 show the meter, so a missing colour can only come from the
        // horizontal offset.
        level.setValue(1.0);
        ZuFaderMeter widget(nullptr, nullptr, &level, QString(), meter, c.xOffset, 0, QRect());
        const QImage image = grabImage(&widget);
        // Comparing two conditions checks both sides at once: columns before the start must not
        // show the meter, and those from it on must.
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixelColor(x, 50) == kMeter, x >= c.firstMeterColumn) << "column " << x;
    }
}

TEST_F(Faders, ZuFaderMeterFillsWithTheMeterLevel)
{
    QGuiValue level;
    level.setValue(0.25);
    ZuFaderMeter widget(nullptr, nullptr, &level, QString(), meter, 0, 0, QRect());
    const QImage image = grabImage(&widget);
    // d = 25: rows trunc(99 - 25) = 74 to 99 show the meter.
    EXPECT_EQ(image.pixelColor(10, 75), kMeter);
    EXPECT_EQ(image.pixelColor(10, 99), kMeter);
    // The probes at 75 and 72 leave out the boundary row 74 itself.
    EXPECT_NE(image.pixelColor(10, 72), kMeter);
    // The same widget is grabbed again, so this also shows that a changed level reaches the next
    // painting.
    level.setValue(0.0);
    EXPECT_NE(grabImage(&widget).pixelColor(10, 97), kMeter);
}

TEST_F(Faders, GainTooltips)
{
    // The gain is relative to 0.5, which reads 0 dB: twice that adds 6.02 and half of it takes
    // 6.02 away.
    const struct
    {
        double value;
        const char* gain;
    } cases[] = {{0.5, "0.00"}, {1.0, "6.02"}, {0.25, "-6.02"}};
    const QString background = writeStrip(m_dir.path(), "tipback.png", QSize(40, 90), {kTrack});
    for (const auto& c : cases) {
        QGuiValue fader;
        fader.setValue(c.value);
        QGuiFaderMeter withMeters(nullptr, background, verticalHandle, meter, 1, &fader, {}, false, 2, 5, 5, true);
        // The tooltip is there right after construction, without any drag, and does not depend on
        // meters: the list is empty.
        EXPECT_EQ(withMeters.toolTip(), QString("Volume: %1 dB").arg(c.gain));
        ZuFaderMeter selfPainted(nullptr, &fader, nullptr, meterHandle, meter, 0, 0, QRect());
        EXPECT_EQ(selfPainted.toolTip(), QString("%1 dB").arg(c.gain));
    }
    // Movie meters set no tooltip of their own.
    QGuiValue fader;
    fader.setValue(0.5);
    QGuiFaderMeter withMovies(nullptr, background, verticalHandle, meter, 1, &fader, {}, false, 2, 5, 5, false);
    EXPECT_TRUE(withMovies.toolTip().isEmpty());
}
