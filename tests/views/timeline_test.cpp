// The time ruler: zoom steps, tick intervals and following as figures;
// values held to their bounds; clicks, marker and range drags on a real
// transport; the play cursor.
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "views/zutimelinecursor.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// At the starting zoom of 12 pixels per second this width shows 50 seconds, the figure behind many
// of the expected values below.
constexpr int kWidth = 600;
constexpr int kHeight = 40;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds one left-button event and delivers it synchronously, so its effects can be checked on the
// next line. The widget need not be shown.
void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // Qt's convention: a move is caused by no button although the left one is held, and a release
    // names its button but no longer counts it as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, keys);
    QApplication::sendEvent(widget, &event);
}

class TimelineTest : public ::testing::Test
{
protected:
    // The ruler is not handed the transport, yet it acts on it in the tests below, so the
    // transport is created first.
    void SetUp() override
    {
        m_transport = new ZuTransport;
        m_ruler = std::make_unique<ZuTimelineView>(nullptr, nullptr);
        m_ruler->resize(kWidth, kHeight);
        // Qt holds back the resize event of a widget that is not shown, so it is sent by hand to
        // let the ruler react to its new size.
        QResizeEvent resize(m_ruler->size(), QSize());
        QApplication::sendEvent(m_ruler.get(), &resize);
    }

    void TearDown() override
    {
        // The ruler goes first, while the transport it works with still exists.
        m_ruler.reset();
        m_transport->release();
    }

    QGuiValue* transportValue(int id) { return m_transport->valueById(id); }
    // Quantizing on a grid of the given seconds (4/4 at 120 bpm: 2 s a unit).
    void quantize(double grid)
    {
        // The value counts units of 2 seconds, so a grid of 0.5 s is stored as 0.25.
        transportValue(ZuTransport::QuantizeId)->setValue(grid / 2.0);
        transportValue(ZuTransport::QuantizeEnabledId)->setValue(1.0);
    }

    ZuTransport* m_transport = nullptr;
    std::unique_ptr<ZuTimelineView> m_ruler;
};

} // namespace

// Steps are coarse at low zoom and fine above: 0.6 doubles to 1.2 while 1.0 grows by a tenth, and
// 1.5 halves to 0.75 while 2.0 is divided by 1.1. The result is held to 0.05..185: 180 * 1.1 = 198
// ends at 185, and 0.06 / 2 = 0.03 ends at 0.05.
TEST(TimelineFigures, ZoomSteps)
{
    const struct
    {
        double zoom;
        bool in;
        double expected;
    } cases[] = {
        {0.6, true, 1.2},   {1.0, true, 1.1},        {180, true, 185},  {185, true, 185}, {2.0, false, 2.0 / 1.1},
        {1.5, false, 0.75}, {0.06, false, 0.05},     {0.05, false, 0.05}, {12, false, 12 / 1.1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZuTimelineView::zoomStep(c.zoom, c.in), c.expected) << c.zoom << (c.in ? " in" : " out");
}

// The chosen interval spans at least 75 pixels, three times the half of 25. At 12 pixels per
// second 5 s would span 60 pixels, which is too narrow, so 10 s with 120 pixels is taken; at 75
// pixels per second 1 s just fits.
TEST(TimelineFigures, ClockIntervals)
{
    const struct
    {
        int half;
        double zoom;
        double interval;
    } cases[] = {
        {25, 12, 10}, {25, 1, 120}, {25, 75, 1}, {25, 50, 2}, {25, 30, 5}, {25, 6, 20}, {25, 3, 30}, {25, 2, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuTimelineView::clockTickInterval(c.half, c.zoom), c.interval) << c.half << " at " << c.zoom;
}

// The n in the case notes fits a width of 60 pixels, three times the half of 20. At zoom 1 that is
// 60 * 2 = 120 quarter notes; a group of four 4/4 bars has 16, and seven whole groups fit, giving
// 112. At zoom 40 it is 60 * 0.05 = 3, less than a bar, so the denominator decides.
TEST(TimelineFigures, BarsQuarterNotesPerTick)
{
    const struct
    {
        int half;
        double zoom;
        double denominator;
        int quarterNotes;
    } cases[] = {
        {20, 12, 4, 8},      // two bars: 4 s at 120 bpm
        {20, 1, 4, 112},     // 120 quarter notes in groups of four bars
        {20, 185, 4, 1},     // n 1: the half denominator halved below 2
        {20, 40, 8, 2},      // n 3 is no bar: half of 8 is 4, halved to 2
        {20, 60, 4, 2},      // n 2
    };
    for (const auto& c : cases) {
        // Seconds per pixel times the 2 quarter notes per second of 120 bpm; zoom 12 gives about
        // 0.167.
        const double quarterNotesPerPixel = (1.0 / c.zoom) * 2.0;
        EXPECT_EQ(ZuTimelineView::barsTickQuarterNotes(c.half, quarterNotesPerPixel, 4, c.denominator), c.quarterNotes)
            << c.zoom;
    }
    // A bar of no quarter notes and wild figures end in range.
    EXPECT_GE(ZuTimelineView::barsTickQuarterNotes(20, 0.1, 0, 4), 1);
    // NaN and huge figures have no int equivalent, so they must be caught before the conversion to
    // the result. Just the lower bound of one quarter note is checked.
    EXPECT_GE(ZuTimelineView::barsTickQuarterNotes(20, kNaN, kNaN, kNaN), 1);
    EXPECT_GE(ZuTimelineView::barsTickQuarterNotes(20, 1e300, 4, 4), 1);
}

TEST(TimelineFigures, FollowOffsets)
{
    // Half the view is 30 s and the 8-pixel margin is 0.8 s. Stationary: 100 - 30 = 70. Paging
    // forward: 60 - 0.8 = 59.2. Paging back puts the position at pixel 592, so the offset is 70 -
    // 59.2 = 10.8.
    const double spp = 0.1; // 10 pixels per second, 600 pixels: 60 s visible
    const struct
    {
        const char* what;
        double position;
        double offset;
        // 0 means no limit: the "stays" case keeps offset 12 with a maximum of 0. Stationary mode
        // ignores the limit altogether, the other cases are cut to it.
        double maximum;
        bool stationary;
        bool autoScroll;
        bool running;
        double expected;
    } cases[] = {
        {"stationary: position at the centre", 100, 0, 0, true, false, false, 70},
        {"stationary: never below 0", 10, 5, 0, true, false, false, 0},
        {"stationary: no upper bound", 100, 0, 20, true, false, false, 70},
        {"auto scroll: pages to 8 px from the left", 60, 0, 0, false, true, true, 59.2},
        {"auto scroll: back to 8 px from the right", 70, 80, 0, false, true, true, 70 - 59.2},
        {"auto scroll: in view stays", 30, 0, 0, false, true, true, 0},
        {"auto scroll: p <= 0 ends at 0", 0, 30, 0, false, true, true, 0},
        {"auto scroll: maximum offset", 100, 0, 50, false, true, true, 50},
        {"auto scroll: stopped stays", 100, 0, 0, false, true, false, 0},
        {"nothing on: stays", 100, 12, 0, false, false, true, 12},
        {"nothing on: maximum applies", 100, 80, 50, false, false, false, 50},
    };
    for (const auto& c : cases) {
        ZuTimelineView::Follow f;
        f.position = c.position;
        f.offset = c.offset;
        f.width = kWidth;
        f.secondsPerPixel = spp;
        f.maximumOffset = c.maximum;
        f.stationary = c.stationary;
        f.autoScroll = c.autoScroll;
        f.running = c.running;
        // The tolerance is needed because 0.1 has no exact binary form.
        EXPECT_NEAR(ZuTimelineView::followOffset(f), std::max(c.expected, 0.0), 1e-9) << c.what;
    }
}

TEST_F(TimelineTest, ValuesStartAndScale)
{
    EXPECT_EQ(m_ruler->xZoomValue()->name(), "xZoom");
    EXPECT_EQ(m_ruler->xZoomValue()->value(), 12.0);
    EXPECT_EQ(m_ruler->yZoomValue()->value(), 19.0);
    EXPECT_EQ(m_ruler->zoomInValue()->id(), 11501);
    EXPECT_EQ(m_ruler->zoomOutValue()->id(), 11500);
    EXPECT_EQ(m_ruler->offsetValue()->id(), 11502);
    EXPECT_EQ(m_ruler->displayModeValue()->value(), 1.0);
    EXPECT_EQ(m_ruler->pixelsPerSecond(), 12.0);
    m_ruler->offsetValue()->setValue(10.0);
    // One second past the offset of 10 lies 12 pixels from the left edge.
    EXPECT_DOUBLE_EQ(m_ruler->xAt(11.0), 12.0);
    // The 50 visible seconds start at the offset, so the end is at 60.
    EXPECT_DOUBLE_EQ(m_ruler->visibleEndTime(), kWidth / 12.0 + 10.0);
    // Two bars at 120 bpm are 4 s whatever the label font makes of n.
    EXPECT_GT(m_ruler->tickInterval(), 0.0);
}

TEST_F(TimelineTest, ZoomTriggersStepAndReset)
{
    int scaleChanges = 0;
    QObject::connect(m_ruler.get(), &ZuTimelineView::scaleChanged, [&] { ++scaleChanges; });
    m_ruler->xZoomValue()->setValue(180.0);
    // The zoom values act as triggers: setting 1 makes one step and the value drops back to 0,
    // ready for the next.
    m_ruler->zoomInValue()->setValue(1.0);
    EXPECT_EQ(m_ruler->xZoomValue()->value(), 185.0);
    EXPECT_EQ(m_ruler->zoomInValue()->value(), 0.0);
    EXPECT_EQ(m_ruler->pixelsPerSecond(), 185.0);
    m_ruler->xZoomValue()->setValue(0.06);
    m_ruler->zoomOutValue()->setValue(1.0);
    EXPECT_DOUBLE_EQ(m_ruler->xZoomValue()->value(), 0.05);
    // Only that the signal came is checked, not how often.
    EXPECT_GT(scaleChanges, 0);
}

TEST_F(TimelineTest, WildValuesEndInRange)
{
    const struct
    {
        // A pointer to the getter lets one table drive three different values of the same ruler.
        QGuiValue* (ZuTimelineView::*value)() const;
        double set;
        double expected;
    } cases[] = {
        {&ZuTimelineView::xZoomValue, 0.0, 0.05},
        {&ZuTimelineView::xZoomValue, -1.0, 0.05},
        {&ZuTimelineView::xZoomValue, kNaN, 12.0},
        {&ZuTimelineView::xZoomValue, 1e9, 185.0},
        {&ZuTimelineView::xZoomValue, std::numeric_limits<double>::infinity(), 12.0},
        {&ZuTimelineView::yZoomValue, 1e12, 500.0},
        {&ZuTimelineView::yZoomValue, 3.0, 19.0},
        {&ZuTimelineView::yZoomValue, kNaN, 19.0},
        {&ZuTimelineView::offsetValue, -5.0, 0.0},
        {&ZuTimelineView::offsetValue, kNaN, 0.0},
        {&ZuTimelineView::offsetValue, 1e300, 1e300},
    };
    for (const auto& c : cases) {
        QGuiValue* value = (m_ruler.get()->*c.value)();
        // -1 is not among the expected values, so it also reveals a listener that was never
        // called.
        double seen = -1;
        // Listeners after the ruler see the held value.
        QObject listener;
        // Qt calls slots in the order they were connected, so this one runs after the ruler's own.
        // The local listener ends the connection with each pass, before the captured variable is
        // gone.
        QObject::connect(value, &QGuiValue::valueChangedSignal, &listener,
                         [&seen](QGuiValue* v) { seen = v->value(); });
        // The cases share one ruler and run in order. NaN follows a zoom of 0.05 and still gives
        // 12, so a value that is not finite returns to the start value, not to the last one;
        // infinity likewise gives 12 and not the bound of 185.
        value->setValue(c.set);
        EXPECT_EQ(value->value(), c.expected) << value->name().toStdString() << " " << c.set;
        if (value != m_ruler->offsetValue()) {
            EXPECT_EQ(seen, c.expected) << value->name().toStdString() << " " << c.set;
        }
        // The ruler renders at the held figures, both displays.
        m_ruler->displayModeValue()->setValue(0.0);
        // Going to 0 and back to 1 changes the mode twice, so both displays are used with the held
        // value and the next case starts in mode 1 again.
        m_ruler->displayModeValue()->setValue(1.0);
        EXPECT_TRUE(std::isfinite(m_ruler->pixelsPerSecond()));
        EXPECT_GE(m_ruler->tickInterval(), 0.5 / 1.0);
    }
}

TEST_F(TimelineTest, ClicksLocateAndToggle)
{
    quantize(0.5);
    // Upper half: locate at the quantized time; x 100 at 12 px/s is 8.33 s.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(100, 5));
    // 8.33 s lies nearest to 8.5 on the half-second grid.
    EXPECT_DOUBLE_EQ(m_transport->position(), 8.5);
    EXPECT_FALSE(m_transport->isRunning());
    send(m_ruler.get(), QEvent::MouseButtonRelease, QPoint(100, 5));
    // Shift toggles "Stationary", Ctrl the display mode; neither locates.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(300, 5), Qt::ShiftModifier);
    EXPECT_EQ(transportValue(ZuTransport::StationaryId)->value(), 1.0);
    // With both keys down Shift wins: "Stationary" flips back to 0 and the display mode keeps its
    // 1.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(300, 5), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(transportValue(ZuTransport::StationaryId)->value(), 0.0);
    EXPECT_EQ(m_ruler->displayModeValue()->value(), 1.0);
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(300, 5), Qt::ControlModifier);
    EXPECT_EQ(m_ruler->displayModeValue()->value(), 0.0);
    // Unchanged since the first click, although the later presses at x 300 stand for 25 s.
    EXPECT_DOUBLE_EQ(m_transport->position(), 8.5);
}

TEST_F(TimelineTest, MarkerAndRangeDrags)
{
    quantize(0.5);
    QGuiValue* m1 = transportValue(ZuTransport::Marker1Id);
    QGuiValue* m2 = transportValue(ZuTransport::Marker2Id);
    m1->setValue(8.0);
    m2->setValue(16.0);
    // In the lower half of the ruler, where markers and range can be grabbed.
    const int low = kHeight - 5;
    // Marker 1 at x 96: grabbed within 2 pixels, dragged to a quantized 4.0.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(98, low));
    // x 49 is 4.08 s, which the grid turns into 4.0.
    send(m_ruler.get(), QEvent::MouseMove, QPoint(49, low));
    EXPECT_EQ(m1->value(), 4.0);
    send(m_ruler.get(), QEvent::MouseButtonRelease, QPoint(49, low));
    // After the release a move no longer drags, so marker 1 keeps its value.
    send(m_ruler.get(), QEvent::MouseMove, QPoint(100, low));
    EXPECT_EQ(m1->value(), 4.0);
    // Marker 2 at x 192, dragged to 20.2 -> 20.0.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(190, low));
    send(m_ruler.get(), QEvent::MouseMove, QPoint(242, low));
    EXPECT_EQ(m2->value(), 20.0);
    send(m_ruler.get(), QEvent::MouseButtonRelease, QPoint(242, low));
    // The range 4..20 moves as a whole, by quantized steps, never below 0.
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(120, low)); // 10 s
    send(m_ruler.get(), QEvent::MouseMove, QPoint(150, low));        // 12.5 s
    // The drag went from 10 s to 12.5 s, so both markers move by 2.5: 4 to 6.5 and 20 to 22.5.
    EXPECT_EQ(m1->value(), 6.5);
    EXPECT_EQ(m2->value(), 22.5);
    send(m_ruler.get(), QEvent::MouseMove, QPoint(0, low));
    // Following the pointer to 0 s would take marker 1 below 0, so the range stops there and keeps
    // its length of 16.
    EXPECT_EQ(m1->value(), 0.0);
    EXPECT_EQ(m2->value(), 16.0);
    send(m_ruler.get(), QEvent::MouseButtonRelease, QPoint(0, low));
    EXPECT_EQ(m_transport->position(), 0.0) << "drags do not locate";
    // A range of length 0 cannot be dragged: a press between nothing locates.
    m2->setValue(0.0);
    m1->setValue(10.0);
    m2->setValue(10.0);
    send(m_ruler.get(), QEvent::MouseButtonPress, QPoint(300, low));
    send(m_ruler.get(), QEvent::MouseMove, QPoint(400, low));
    EXPECT_EQ(m1->value(), 10.0);
    EXPECT_EQ(m2->value(), 10.0);
    // The press at x 300 located to 25 s; the move to x 400, about 33.3 s, did not change that.
    EXPECT_EQ(m_transport->position(), 25.0);
}

TEST_F(TimelineTest, RendersColoursAndCycleRange)
{
    m_ruler->setColors(QColor(1, 2, 3), QColor(4, 5, 6), QColor(200, 210, 220), QColor(100, 110, 120));
    transportValue(ZuTransport::Marker1Id)->setValue(10.0);
    transportValue(ZuTransport::Marker2Id)->setValue(20.0);
    const QImage* image = m_ruler->image();
    ASSERT_EQ(image->size(), QSize(kWidth, kHeight));
    // At 12 pixels per second the range 10..20 s covers x 120 to 240. The samples at x 60 and 300
    // lie outside and show the third colour, the one at x 180 lies inside and shows the fourth.
    EXPECT_EQ(image->pixelColor(60, kHeight - 2), QColor(200, 210, 220));
    EXPECT_EQ(image->pixelColor(180, kHeight - 2), QColor(100, 110, 120));
    EXPECT_EQ(image->pixelColor(300, kHeight - 2), QColor(200, 210, 220));
}

TEST_F(TimelineTest, CursorFollowsThePosition)
{
    QWidget page;
    page.resize(kWidth + 20, 200);
    m_ruler->setParent(&page);
    m_ruler->resize(kWidth, kHeight);
    ZuTimelineCursor cursor(m_ruler.get(), 20, &page, nullptr);
    cursor.setTop(3);
    cursor.resize(1, 100);
    m_transport->locate(10.0);
    cursor.update();
    // The page is never shown, so isVisible() would be false in any case; isHidden() reports the
    // cursor's own state.
    EXPECT_FALSE(cursor.isHidden());
    EXPECT_EQ(cursor.pos(), QPoint(20 + 120, 3));
    // Stationary with the offset above 0: the middle of the ruler.
    transportValue(ZuTransport::StationaryId)->setValue(1.0);
    m_transport->locate(100.0);
    m_ruler->followPosition();
    // Half of the 50 visible seconds lies before the position: 100 - 25 = 75.
    EXPECT_DOUBLE_EQ(m_ruler->offset(), 75.0);
    cursor.update();
    EXPECT_EQ(cursor.x(), 20 + kWidth / 2);
    // Stationary at offset 0 moves with the position.
    m_transport->locate(2.0);
    m_ruler->followPosition();
    // 2 - 25 would be negative, so the offset stops at 0 and the cursor leaves the centre for x 2
    // * 12 = 24 on the ruler.
    EXPECT_EQ(m_ruler->offset(), 0.0);
    cursor.update();
    EXPECT_EQ(cursor.x(), 20 + 24);
    // Off the ruler: hidden.
    transportValue(ZuTransport::StationaryId)->setValue(0.0);
    // The offset is still 0, so 100 s would lie at x 1200, well past the ruler's 600 pixels.
    m_transport->locate(100.0);
    cursor.update();
    EXPECT_TRUE(cursor.isHidden());
    // The page deletes its children when it goes out of scope. The ruler also belongs to m_ruler,
    // so it must leave the page first or it would be deleted twice.
    m_ruler->setParent(nullptr);
}
