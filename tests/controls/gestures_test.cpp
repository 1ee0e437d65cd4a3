// One table over every fader, the colour meter and the knobs: a press, a
// drag and a release make exactly one edit gesture; Ctrl+click restores
// the default with or without a gesture and a moving drag; the right
// button changes nothing; a track no longer than its handle keeps its
// value.
#include "controls/controltestkit.h"
#include "controls/qcolormeter.h"
#include "controls/qguifader.h"
#include "controls/qguifadermeter.h"
#include "controls/qguiknob.h"
#include "controls/zufadermeter.h"
#include "controls/zuguipanknob.h"
#include "framework/qguivalue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

// Lies away from both kDefault and the 0.5 that one row expects, so a restored default or a drag
// shows up as a change.
constexpr double kStart = 0.8;
constexpr double kDefault = 0.3;

// Counted separately rather than as a balance, so that a second start or a missing end can be told
// apart.
struct Gestures
{
    int starts = 0;
    int ends = 0;
};

// One control with the points to click, in widget coordinates. It holds a factory instead of a
// widget, so each trial gets a fresh control and nothing carries over between tests.
struct Row
{
    const char* name;
    // Returns a parentless widget bound to the given value; the caller takes ownership.
    std::function<QWidget*(QGuiValue*)> make;
    QPoint press;
    QPoint drag;
    // What a Ctrl+click does: the value it sets, whether it starts a
    // gesture, whether a drag after it moves the value.
    double ctrlValue;
    bool ctrlGesture;
    bool ctrlDragMoves;
};

class GestureTable : public ::testing::Test
{
protected:
    // Writes the images first, because the factories below capture their paths. They capture by
    // copy, so they stay valid after these locals are gone.
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no control is built
        // on images that could not be written.
        ASSERT_TRUE(m_dir.isValid());
        // With a 10-pixel handle this 90-pixel track leaves 80 pixels of travel, enough for the
        // drag from y 45 to y 20.
        const QString track = strip("track.png", {20, 90});
        const QString handle = strip("handle.png", {20, 10});
        const QString back = strip("back.png", {40, 90});
        const QString wideHandle = strip("widehandle.png", {30, 10});
        const QString meter = strip("meter.png", {20, 100});
        const QString knob = strip("knob.png", {40, 40});
        // The controls differ on Ctrl+click: the plain fader and the knobs restore the default
        // without a gesture, yet the knobs still follow a drag afterwards. ZuFaderMeter expects
        // 0.5 instead of kDefault; its press at y 50 is the middle of a 100-pixel meter.
        rows = {
            {"QGuiFader", [=](QGuiValue* v) { return fader(track, handle, v); }, {10, 45}, {10, 20}, kDefault,
             false, false},
            {"QGuiFaderMeter", [=](QGuiValue* v) { return faderMeter(back, wideHandle, v); }, {10, 45}, {10, 20},
             kDefault, true, true},
            {"ZuFaderMeter", [=](QGuiValue* v) { return zuFaderMeter(handle, meter, v); }, {10, 50}, {10, 30}, 0.5,
             true, true},
            {"QColorMeter", [](QGuiValue* v) { return colourMeter(v); }, {5, 20}, {5, 10}, kDefault, true, true},
            {"QGuiKnob", [=](QGuiValue* v) { return new QGuiKnob(nullptr, v, knob, 1, true); }, {20, 2}, {2, 20},
             kDefault, false, true},
            {"ZuGuiPanKnob", [=](QGuiValue* v) { return new ZuGuiPanKnob(nullptr, v, knob, 1, true); }, {20, 2},
             {2, 20}, kDefault, false, true},
        };
        // Tracks exactly as long as their handles.
        const QString shortTrack = strip("shorttrack.png", {20, 10});
        const QString shortBack = strip("shortback.png", {30, 10});
        const QString tallHandle = strip("tallhandle.png", {10, 20});
        const QString tallMeter = strip("tallmeter.png", {10, 20});
        // Handle and track heights are equal in each pair (10 and 10, 20 and 20), so no travel is
        // left. The Ctrl columns are placeholders, since the test that walks this list does not
        // read them.
        emptyTracks = {
            {"QGuiFader", [=](QGuiValue* v) { return fader(shortTrack, handle, v); }, {10, 5}, {10, 0}, 0, false,
             false},
            {"QGuiFaderMeter", [=](QGuiValue* v) { return faderMeter(shortBack, wideHandle, v); }, {10, 5}, {10, 0},
             0, false, false},
            {"ZuFaderMeter", [=](QGuiValue* v) { return zuFaderMeter(tallHandle, tallMeter, v); }, {5, 10}, {5, 0},
             0, false, false},
        };
    }

    // One gray frame is enough: these tests look at values and signals, not at pixels.
    QString strip(const char* name, const QSize& size) { return writeStrip(m_dir.path(), name, size, {Qt::gray}); }

    // This control and the colour meter take their value through setModel() after construction;
    // the others take it in the constructor.
    static QWidget* fader(const QString& track, const QString& handle, QGuiValue* value)
    {
        auto* widget = new QGuiFader(nullptr, track, handle, false, QRect(), QPoint());
        widget->setModel(value);
        return widget;
    }
    static QWidget* faderMeter(const QString& back, const QString& handle, QGuiValue* value)
    {
        return new QGuiFaderMeter(nullptr, back, handle, QString(), 1, value, {}, false, 2, 0, 0, true);
    }
    static QWidget* zuFaderMeter(const QString& handle, const QString& meter, QGuiValue* value)
    {
        return new ZuFaderMeter(nullptr, value, nullptr, handle, meter, 0, 0, QRect());
    }
    static QWidget* colourMeter(QGuiValue* value)
    {
        auto* widget = new QColorMeter(nullptr, Qt::black, Qt::white, Qt::blue, false);
        // There is no image to take a size from, so the size is set here. At 40 pixels high, the
        // row's press at y 20 is the middle and its drag to y 10 is a quarter of the height
        // further up.
        widget->setFixedSize(10, 40);
        widget->setModel(value);
        return widget;
    }

    // A widget of the row on a value at kStart whose gestures are counted.
    struct Trial
    {
        // Declared before the widget, and so destroyed after it: the widget must not outlive the
        // value it is bound to.
        QGuiValue value;
        Gestures gestures;
        std::unique_ptr<QWidget> widget;
    };
    static std::unique_ptr<Trial> start(const Row& row)
    {
        // Lives on the heap because the signal handlers and the widget keep addresses inside it,
        // which must not change when the trial is returned.
        auto trial = std::make_unique<Trial>();
        Trial* t = trial.get();
        // Default and start value are set before the counters are connected, so the setup cannot
        // add to the counts.
        t->value.setDefaultValue(kDefault);
        t->value.setValue(kStart);
        // The plain pointer is enough: the sender is a member of the same trial, so the connection
        // ends with the object it points to.
        QObject::connect(&t->value, &QGuiValue::startEditSignal, [t] { ++t->gestures.starts; });
        QObject::connect(&t->value, &QGuiValue::endEditSignal, [t] { ++t->gestures.ends; });
        // Built last, so a gesture started merely by constructing or binding the control would be
        // counted as well.
        t->widget.reset(row.make(&t->value));
        return trial;
    }

    QTemporaryDir m_dir;
    QList<Row> rows;
    QList<Row> emptyTracks;
};

} // namespace

TEST_F(GestureTable, PressDragReleaseIsOneGesture)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto t = start(row);
        pressAt(t->widget.get(), row.press);
        // The gesture has to open at the press itself, before the mouse has moved.
        EXPECT_EQ(t->gestures.starts, 1);
        moveTo(t->widget.get(), row.drag);
        EXPECT_NE(t->value.value(), kStart);
        // NaN compares unequal to everything and would pass the check above, so it is ruled out
        // separately.
        EXPECT_TRUE(std::isfinite(t->value.value()));
        releaseAt(t->widget.get(), row.drag);
        // Checked again because neither the drag nor the release may open a second gesture.
        EXPECT_EQ(t->gestures.starts, 1);
        EXPECT_EQ(t->gestures.ends, 1);
    }
}

TEST_F(GestureTable, CtrlClickRestoresTheDefault)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto t = start(row);
        QWidget* widget = t->widget.get();
        pressAt(widget, row.press, Qt::LeftButton, Qt::ControlModifier);
        // Compared exactly: the default must arrive as it was set, not rounded to a pixel or dial
        // position.
        EXPECT_EQ(t->value.value(), row.ctrlValue);
        EXPECT_EQ(t->gestures.starts, row.ctrlGesture ? 1 : 0);
        // The move and the release are sent with Ctrl still held, as in a real Ctrl+drag, and with
        // the left button reported as down during the move.
        sendMouse(widget, QEvent::MouseMove, row.drag, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(t->value.value() != row.ctrlValue, row.ctrlDragMoves);
        sendMouse(widget, QEvent::MouseButtonRelease, row.drag, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
        // Compared with the starts instead of 1, so rows without a gesture must also report no
        // end.
        EXPECT_EQ(t->gestures.ends, t->gestures.starts);
    }
}

TEST_F(GestureTable, RightButtonChangesNothing)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto t = start(row);
        QWidget* widget = t->widget.get();
        // Both rounds run on the same control, so state left behind by the plain right click would
        // show in the Ctrl round.
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            pressAt(widget, row.press, Qt::RightButton, modifiers);
            sendMouse(widget, QEvent::MouseMove, row.drag, Qt::NoButton, Qt::RightButton, modifiers);
            releaseAt(widget, row.drag, Qt::RightButton);
        }
        EXPECT_EQ(t->value.value(), kStart);
        EXPECT_EQ(t->gestures.starts, 0);
        EXPECT_EQ(t->gestures.ends, 0);
    }
}

TEST_F(GestureTable, TrackNoLongerThanItsHandleKeepsTheValue)
{
    for (const Row& row : emptyTracks) {
        SCOPED_TRACE(row.name);
        const auto t = start(row);
        pressAt(t->widget.get(), row.press);
        moveTo(t->widget.get(), row.drag);
        // Going back to the press point covers both directions of movement.
        moveTo(t->widget.get(), row.press);
        releaseAt(t->widget.get(), row.press);
        // With no travel, turning a position into a value would divide by zero; the exact
        // comparison catches NaN as well as a jump to either end.
        EXPECT_EQ(t->value.value(), kStart);
        // The value stays, but the press and release still count as one complete gesture.
        EXPECT_EQ(t->gestures.starts, 1);
        EXPECT_EQ(t->gestures.ends, 1);
    }
}
