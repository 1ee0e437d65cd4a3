// "x-slot" drags between drag buttons, run through the drag runner with
// hand-built drag events: when a drag starts, what the source value hears,
// which drops a target takes, and that bad payloads change nothing.
#include "controls/controltestkit.h"
#include "controls/qdragbutton.h"
#include "controls/zudragrunner.h"
#include "framework/qguivalue.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvanta::test;

namespace {

// Both points lie inside the 20 by 10 buttons made in SetUp.
const QPoint kInside(4, 4);
const QPoint kDropPoint(2, 2);

// Delivers a drag event to the widget's own handler, as Qt's drag manager
// does for the widget under the cursor.
bool deliver(QWidget* widget, QEvent* event)
{
    // QWidget declares event() protected while QObject has it public. The cast makes the call
    // legal, and virtual dispatch still reaches the widget's own override.
    return static_cast<QObject*>(widget)->event(event);
}

// What a run of the drag saw.
struct DragRun
{
    int runs = 0;
    bool entered = false;
    bool dropped = false;
    // -1 means the runner never got this far, since 0 is a real frame.
    int sourceFrameDuring = -1;
    bool sourceDraggingDuring = false;
    int targetFrameWhileHovering = -1;
    double sourceValueDuring = 0.0;
};

// Two drag buttons, each on its own value, with a runner in place of Qt's drag loop. The runner
// records into run while the drag is under way, and the tests read it afterwards together with the
// lasting state.
class SlotDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Three frames of 20 by 10. The tests see frame 0 on a button being dragged, 1 at rest and
        // 2 under a hovering drag.
        m_image = writeStrip(m_dir.path(), "drag.png", QSize(20, 10), {Qt::red, Qt::gray, Qt::green});
        source = std::make_unique<QDragButton>(nullptr, m_image, &sourceValue);
        target = std::make_unique<QDragButton>(nullptr, m_image, &targetValue);
        // This document is what the drag carries. Its child element lets the drop test check that
        // nested content arrives too.
        sourceValue.outgoingDocument().setContent(QByteArray("<slot plugin=\"Delay\"><preset/></slot>"));
    }

    // The runner captures this fixture, so it must not stay installed after the test.
    void TearDown() override { ZuDragRunner::setRunner(nullptr); }

    // Runs drags onto the widget (none: the user cancels); with drop false
    // the drag hovers over it and leaves.
    void runDragsOnto(QDragButton* onto, bool drop)
    {
        ZuDragRunner::setRunner([this, onto, drop](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
            ++run.runs;
            // The source is sampled before any event goes out, so these fields show its state at
            // the start of the drag.
            run.sourceFrameDuring = source->frameIndex();
            run.sourceDraggingDuring = source->isDragging();
            run.sourceValueDuring = sourceValue.value();
            if (!onto)
                return Qt::IgnoreAction;
            QDragEnterEvent enter(kDropPoint, supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            deliver(onto, &enter);
            run.entered = enter.isAccepted();
            // Read now because the leave or drop that follows puts the target back to its resting
            // frame.
            run.targetFrameWhileHovering = onto->frameIndex();
            // A refused enter ends the run, so the widget gets neither a leave nor a drop.
            if (!run.entered)
                return Qt::IgnoreAction;
            if (!drop) {
                QDragLeaveEvent leave;
                deliver(onto, &leave);
                return Qt::IgnoreAction;
            }
            QDropEvent dropEvent(kDropPoint, supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            deliver(onto, &dropEvent);
            run.dropped = dropEvent.isAccepted();
            return run.dropped ? dropEvent.dropAction() : Qt::IgnoreAction;
        });
    }

    // Presses the source and drags the cursor out of it.
    void dragOut(QDragButton* button)
    {
        pressAt(button, kInside);
        // Goes to x = 20 + 5 = 25, past the right edge. The drag runs to its end inside this call,
        // so the release below comes after it.
        moveTo(button, QPoint(button->width() + 5, kInside.y()));
        releaseAt(button, QPoint(button->width() + 5, kInside.y()));
    }

    QTemporaryDir m_dir;
    QString m_image;
    QGuiValue sourceValue;
    QGuiValue targetValue;
    // Declared after the values, so the buttons are destroyed first and their value pointers stay
    // valid until then.
    std::unique_ptr<QDragButton> source;
    std::unique_ptr<QDragButton> target;
    DragRun run;
};

} // namespace

TEST_F(SlotDrag, DragStartsOnlyWhenTheCursorLeavesTheButton)
{
    runDragsOnto(nullptr, false);
    EXPECT_EQ(source->size(), QSize(20, 10));
    const struct
    {
        const char* label;
        QPoint to;
        Qt::MouseButtons held;
        // A running total, since run is not reset between rows: the last row expects 2 because the
        // row before it already started one drag.
        int runs;
    } cases[] = {
        {"inside", {10, 5}, Qt::LeftButton, 0},
        {"on the right edge", {20, 5}, Qt::LeftButton, 0},
        {"on the bottom edge", {10, 10}, Qt::LeftButton, 0},
        {"without a button", {30, 5}, Qt::NoButton, 0},
        {"with the right button", {30, 5}, Qt::RightButton, 0},
        {"right of it", {21, 5}, Qt::LeftButton, 1},
        {"above it", {10, -1}, Qt::LeftButton, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The button is 20 by 10, and x = 20 or y = 10 still counts as inside although the last
        // pixels are 19 and 9. Only 21 or -1 starts a drag.
        moveTo(source.get(), c.to, c.held);
        EXPECT_EQ(run.runs, c.runs);
    }

    // A button without its owner's value starts nothing.
    QDragButton orphan(nullptr, m_image, nullptr);
    moveTo(&orphan, {30, 5});
    // Still the total of 2 from the table, so the move added no run.
    EXPECT_EQ(run.runs, 2);
}

TEST_F(SlotDrag, SourceHearsTheStartEvenWhenCancelled)
{
    runDragsOnto(nullptr, false);
    dragOut(source.get());
    EXPECT_EQ(run.runs, 1);
    // Taken inside the runner: the source value reports the start before the outcome is known, and
    // settles at 1.0 once the drag is over.
    EXPECT_DOUBLE_EQ(run.sourceValueDuring, QGuiValue::kSlotDragStarted);
    EXPECT_EQ(run.sourceFrameDuring, 0);
    EXPECT_TRUE(run.sourceDraggingDuring);
    EXPECT_DOUBLE_EQ(sourceValue.value(), 1.0);
    EXPECT_DOUBLE_EQ(targetValue.value(), 0.0);
    EXPECT_EQ(source->frameIndex(), 1);
    EXPECT_FALSE(source->isDragging());
    EXPECT_FALSE(source->isDown());
}

TEST_F(SlotDrag, TargetTakesTheSlotOnlyOnADrop)
{
    runDragsOnto(target.get(), false);
    dragOut(source.get());
    EXPECT_TRUE(run.entered);
    // The hover shows only in the frame; after the leave, both the frame and the target's value
    // are as before.
    EXPECT_EQ(run.targetFrameWhileHovering, 2);
    EXPECT_EQ(target->frameIndex(), 1);
    EXPECT_DOUBLE_EQ(targetValue.value(), 0.0);

    // Clears what the hovering run recorded, and the next line resets the source value, so the
    // checks below can only be met by the second drag.
    run = DragRun();
    sourceValue.setValue(0.0);
    runDragsOnto(target.get(), true);
    dragOut(source.get());
    EXPECT_TRUE(run.dropped);
    EXPECT_DOUBLE_EQ(targetValue.value(), QGuiValue::kSlotDropped);
    EXPECT_EQ(target->frameIndex(), 1);
    // The slot is read from the target value's own document, which shows that the payload was
    // parsed and stored there.
    const QDomElement slot = targetValue.incomingDocument().documentElement();
    EXPECT_EQ(slot.tagName(), "slot");
    EXPECT_EQ(slot.attribute("plugin"), "Delay");
    EXPECT_FALSE(slot.firstChildElement("preset").isNull());
}

TEST_F(SlotDrag, DropOntoItselfIsRefused)
{
    runDragsOnto(source.get(), true);
    dragOut(source.get());
    EXPECT_FALSE(run.entered);
    // Frame 0 is the source's dragging frame; it does not change to the hover frame 2 over itself.
    EXPECT_EQ(run.targetFrameWhileHovering, 0);
    EXPECT_DOUBLE_EQ(sourceValue.value(), 1.0);
    EXPECT_TRUE(sourceValue.incomingDocument().isNull());
}

TEST_F(SlotDrag, PayloadsOtherThanSlotsAreRefused)
{
    const QByteArray slot = "<slot plugin=\"Reverb\"/>";
    // A marker that has to survive every row, so a payload that clears or replaces the document
    // before being refused is noticed.
    targetValue.incomingDocument().setContent(QByteArray("<slot plugin=\"Kept\"/>"));
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    // Every tag is closed, so this payload is well-formed and can be refused only for its depth of
    // 300.
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    const struct
    {
        const char* label;
        QString text;
        QByteArray data;
        // Entering depends on the text alone. The last three rows carry the right text and are let
        // in, and their data is turned down only at the drop.
        bool entered;
    } cases[] = {
        {"text in another case", "X-Slot", slot, false},
        {"no text", QString(), slot, false},
        {"not xml", "x-slot", "<slot><open></slot>", true},
        {"nested too deep", "x-slot", deep, true},
        {"no slot data", "x-slot", QByteArray(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QMimeData data;
        // Null and empty differ here: a null text or null data leaves that format out of the mime
        // data altogether.
        if (!c.text.isNull())
            data.setText(c.text);
        if (!c.data.isNull())
            data.setData(QGuiValue::kSlotMimeType, c.data);
        QDragEnterEvent enter(kDropPoint, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(target.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.entered);
        // Qt drops only where the drag was let in.
        if (enter.isAccepted()) {
            QDropEvent drop(kDropPoint, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            deliver(target.get(), &drop);
            EXPECT_FALSE(drop.isAccepted());
        }
        EXPECT_DOUBLE_EQ(targetValue.value(), 0.0);
        EXPECT_EQ(targetValue.incomingDocument().documentElement().attribute("plugin"), "Kept");
        // Back at rest in each row, also where the drag was let in and the drop then refused.
        EXPECT_EQ(target->frameIndex(), 1);
    }
}
