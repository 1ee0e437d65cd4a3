// Control binding: placeholder, binding, rebinding, release and destruction.
#include "framework/qguibasecontrol.h"
#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget's control part that records what it was asked to show.
class RecordingControl : public QGuiControl
{
public:
    using QGuiControl::QGuiControl;
    // Keeps every update in order instead of the last one only, so a test can also see updates
    // that are repeated or should not have come.
    void updateControl(double value) override { shown << value; }
    QList<double> shown;
};

} // namespace

// Receiver with the slot that connectValueListener connects to.
class ChangeReceiver : public QObject
{
    Q_OBJECT
public:
    int changes = 0;
public slots:
    // A slot needs Q_OBJECT, and as the class is defined in a source file, the moc output has to
    // be included at its end.
    void valueChanged(QGuiValue*) { ++changes; }
};

TEST(QGuiControl, UnboundControlHasPlaceholder)
{
    RecordingControl control;
    QGuiValue* placeholder = control.model();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(control.modelId(), QGuiBaseControl::kPlaceholderValueId);
    EXPECT_EQ(control.modelId(), 123456789);
    EXPECT_EQ(control.value(), 0.0);
    EXPECT_EQ(control.defaultValue(), 0.0); // the placeholder's own default
    // No Qt parent deletes the placeholder, so the control has to do it; the next test checks this
    // on binding.
    EXPECT_EQ(placeholder->parent(), nullptr);

    // The placeholder works like a model: a request comes back as an update.
    control.setValue(0.3);
    EXPECT_EQ(control.value(), 0.3);
    EXPECT_EQ(control.shown, QList<double>{0.3});
}

TEST(QGuiControl, BoundControlFollowsItsValue)
{
    RecordingControl control;
    // A QPointer turns null when its object is deleted, so it can show below that setModel has
    // deleted the placeholder.
    QPointer<QGuiValue> placeholder = control.model();
    QGuiValue value(3);
    // Set before binding, so the 0.25 can reach the control only by setModel showing the current
    // value.
    value.applyValue(0.25);
    value.setDefaultValue(0.8);

    control.setModel(&value);
    EXPECT_TRUE(placeholder.isNull());
    EXPECT_EQ(control.model(), &value);
    EXPECT_EQ(control.modelId(), 3);
    EXPECT_EQ(control.defaultValue(), 0.8);
    EXPECT_EQ(control.shown, QList<double>{0.25}); // shown on binding

    struct Step {
        const char* label;
        bool locked;
        double request;
        QList<double> shownAfter;
    };
    // The steps share one control and its list grows. Binding gave 0.25 and the first step adds
    // 0.5; the second asks for 0.5 again and the third is refused by the lock, so both leave the
    // list as it was.
    const Step steps[] = {
        {"the widget moves", false, 0.5, {0.25, 0.5}},
        {"unchanged value brings no update", false, 0.5, {0.25, 0.5}},
        {"locked value brings no update", true, 0.9, {0.25, 0.5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        value.setLocked(step.locked);
        control.setValue(step.request);
        EXPECT_EQ(control.shown, step.shownAfter);
    }
    value.setLocked(false);
    value.setValue(0.6); // changed elsewhere
    EXPECT_EQ(control.shown.last(), 0.6);
    // 0.25 from binding, 0.5 from the widget and 0.6 from outside: one update for each change.
    EXPECT_EQ(control.shown.size(), 3);

    // The id is written through to the bound value and changes from 3 to 11; the control keeps no
    // separate one.
    control.setModelId(11);
    EXPECT_EQ(value.id(), 11);
    QSignalSpy starts(&value, &QGuiValue::startEditSignal);
    QSignalSpy ends(&value, &QGuiValue::endEditSignal);
    control.startEdit();
    control.endEdit();
    EXPECT_EQ(starts.count(), 1);
    EXPECT_EQ(ends.count(), 1);
}

TEST(QGuiControl, RebindingDrivesOnlyTheNewValue)
{
    RecordingControl control;
    QGuiValue first(1), second(2);
    control.setModel(&first);
    // setModel has to cut the connection to the first value itself, or the control would go on
    // showing changes of a value it no longer drives.
    control.setModel(&second); // without releaseModel in between
    control.setValue(0.4);
    EXPECT_EQ(second.value(), 0.4);
    EXPECT_EQ(first.value(), 0.0);
    // Cleared because binding and the request have added entries; anything found below must come
    // from the first value.
    control.shown.clear();
    first.setValue(0.7);
    EXPECT_TRUE(control.shown.isEmpty());

    // Binding the same value again keeps one connection.
    control.setModel(&second);
    // Cleared again, as binding may show the value at once. A doubled connection would then give
    // 0.9 twice.
    control.shown.clear();
    second.setValue(0.9);
    EXPECT_EQ(control.shown, QList<double>{0.9});
}

TEST(QGuiControl, ReleasedAndDestroyedModelsLeaveNoModel)
{
    struct Case {
        const char* label;
        bool destroy; // otherwise released
    };
    const Case cases[] = {{"released", false}, {"destroyed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingControl control;
        auto value = std::make_unique<QGuiValue>(4);
        // Differs from the 0.5 expected below, so an answer still taken from the former model
        // would be noticed.
        value->setDefaultValue(0.2);
        control.setModel(value.get());
        // Destroying the value makes the control notice the loss by itself; releasing it leaves
        // the value alive and owned by the test.
        if (c.destroy)
            value.reset();
        else
            control.releaseModel();
        EXPECT_EQ(control.model(), nullptr);
        EXPECT_EQ(control.modelId(), 0);
        EXPECT_EQ(control.value(), 0.0);
        // Without a model the default is 0.5, while the placeholder of an unbound control answers
        // 0.0. Losing a model does not bring the placeholder back.
        EXPECT_EQ(control.defaultValue(), 0.5);
        // Without a model every operation is a no-op.
        control.shown.clear();
        control.setValue(0.3);
        control.setModelId(5);
        control.startEdit();
        control.endEdit();
        ChangeReceiver receiver;
        control.connectValueListener(&receiver);
        // Empty in the destroyed case. In the released case the value still works, but neither the
        // control nor the receiver may hear of its change.
        if (value) {
            value->setValue(0.9);
            EXPECT_EQ(value->value(), 0.9); // the request above never reached it
            EXPECT_EQ(value->id(), 4);
        }
        EXPECT_TRUE(control.shown.isEmpty());
        EXPECT_EQ(receiver.changes, 0);
    }
}

TEST(QGuiControl, ConstructedWithModelAndOutlivedByIt)
{
    // Declared outside the block, so it outlives the control. The last setValue would call into a
    // destroyed control if the connection had stayed.
    QGuiValue value(6);
    {
        RecordingControl control(&value);
        EXPECT_EQ(control.model(), &value);
        ChangeReceiver receiver;
        control.connectValueListener(&receiver);
        control.setValue(0.5);
        EXPECT_EQ(control.shown, QList<double>{0.5});
        // One request gives the listener one change, just as it gives the control one update.
        EXPECT_EQ(receiver.changes, 1);
    }
    // The control is gone; the value keeps working.
    value.setValue(0.1);
    EXPECT_EQ(value.value(), 0.1);
}

#include "qguicontrol_test.moc"
