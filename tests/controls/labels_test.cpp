// The skinned label: fitting the text (font steps, cut middle, short
// texts), device names, in-place editing with and without a text provider,
// repaints, following a value, drops and drags out.
#include "controls/controltestkit.h"
#include "controls/qguilabel.h"
#include "controls/zudragrunner.h"
#include "framework/ivaluetextprovider.h"
#include "framework/qguivalue.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// All forty letters differ, so the shown text tells which part was cut.
const QString kForty = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");

// The label's text fitting, measured with a painter on an image as the
// label measures with its own.
struct Fitted
{
    QString text;
    int pointSize;
};

// Returns what the label would draw and in which size. displayText() also sets the font it settled
// on in the painter, so the size must be read after that call.
Fitted fit(QGuiLabel& label)
{
    // Nothing is drawn; the image only gives the painter a device with font metrics.
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QString text = label.displayText(painter);
    return {text, painter.font().pointSize()};
}

// Width of the uncut text in one size, measured on the same kind of image as in fit(), so that
// both results rest on the same resolution.
int naturalWidth(const QString& text, int pointSize)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    QFont font(QStringLiteral("Verdana"), pointSize);
    painter.setFont(font);
    // The empty rectangle sets no limit, so the result is the full width of the text.
    return painter.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text).width();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Lets the event go on to the widget, which therefore paints as usual.
        return false;
    }
    int paints = 0;
};

// Adds a unit to typed text and records the texts it is told about, so a test can see both that it
// was asked and what was finally stored.
class Decibels : public IValueTextProvider
{
public:
    QString valueText(QGuiValue* value) override { return QStringLiteral("%1 dB").arg(value->value()); }
    void valueTextChanged(QGuiValue*, const QString& text) override { changed << text; }
    QString editedText(QGuiValue*, const QString& text) override { return text.trimmed() + QStringLiteral(" dB"); }
    QStringList changed;
};

} // namespace

TEST(LabelFit, LongTextIsCutInTheMiddle)
{
    QGuiLabel label(nullptr, false);
    label.setFixedSize(60, 20);
    label.setLabelText(kForty);
    const Fitted fitted = fit(label);
    // The font may not shrink by default, so cutting is the only way to make the text fit.
    EXPECT_TRUE(fitted.text.contains("...")) << fitted.text.toStdString();
    EXPECT_LT(fitted.text.size(), kForty.size());
    // The start survives, so the cut was not made at the front.
    EXPECT_TRUE(fitted.text.startsWith("ab"));
    EXPECT_EQ(fitted.pointSize, QGuiLabel::kDefaultPointSize);
    // The 60 pixels less a margin of 4.
    EXPECT_LE(naturalWidth(fitted.text, fitted.pointSize), 56);

    label.setFitText(false);
    // With fitting off, the text comes back whole although it is far too wide.
    EXPECT_EQ(fit(label).text, kForty);
}

TEST(LabelFit, FontStepsDownBeforeCutting)
{
    // A label as wide as the text at 9 points, plus the margin: the text
    // fits at the first size from 11 down at which it is that narrow.
    const QString text = QStringLiteral("Stereo Out 12");
    const int width = naturalWidth(text, 9) + 4;
    // Worked out here instead of written down, because text widths depend on the fonts of the
    // machine. The loop stops at the first size that fits, which is the largest.
    int expected = 0;
    for (int size = 11; size >= 7 && !expected; --size) {
        if (naturalWidth(text, size) <= width - 4)
            expected = size;
    }
    // Without this the test could pass on a machine where the text fits at 11 points and no step
    // is taken.
    ASSERT_LT(expected, 11) << "the text must need a step";

    QGuiLabel label(nullptr, false);
    label.setFixedSize(width, 20);
    label.setAdjustFontSize(true);
    label.setLabelText(text);
    Fitted fitted = fit(label);
    EXPECT_EQ(fitted.text, text);
    EXPECT_EQ(fitted.pointSize, expected);

    // Too long for any size: cut at 7 points.
    label.setFixedSize(60, 20);
    label.setLabelText(kForty);
    fitted = fit(label);
    // The size goes down to its lower limit first, and only then is the text cut.
    EXPECT_EQ(fitted.pointSize, 7);
    EXPECT_TRUE(fitted.text.contains("...")) << fitted.text.toStdString();
    // The label remembers the size of its last fit, not just the painter's.
    EXPECT_EQ(label.labelFont().pointSize(), 7);

    // Each paint starts again from 11 points.
    label.setFixedSize(400, 20);
    EXPECT_EQ(fit(label).pointSize, QGuiLabel::kDefaultPointSize);
}

TEST(LabelFit, ShortTextsAreNeverCutBelowSix)
{
    // Seven characters or fewer are left alone, however narrow the label. Longer ones that do not
    // fit end as their first six characters, without dots: eight letters become "abcdef".
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"abcdefg", "abcdefg"}, {"abc", "abc"}, {"", ""}, {"abcdefgh", "abcdef"}, {"abcdefghi", "abcdef"},
    };
    for (const auto& c : cases) {
        QGuiLabel label(nullptr, false);
        // Only 4 pixels remain after the margin, too few for any of these texts but the empty one.
        label.setFixedSize(8, 20);
        label.setLabelText(c.text);
        EXPECT_EQ(fit(label).text, QString(c.shown)) << c.text;
    }
}

TEST(LabelFit, DeviceNameIsStripped)
{
    QGuiLabel label(nullptr, false);
    // Wide enough that no cutting can interfere with the stripping.
    label.setFixedSize(300, 20);
    label.setLabelText("Device: In 1: Left");
    EXPECT_EQ(fit(label).text, QString("Device: In 1: Left"));
    label.setStripDeviceName(true);
    // Only the part up to the first colon and space goes; the second colon belongs to the name and
    // stays.
    EXPECT_EQ(fit(label).text, QString("In 1: Left"));
    label.setLabelText("Stereo");
    // A text without a colon is kept whole.
    EXPECT_EQ(fit(label).text, QString("Stereo"));
}

TEST(LabelEdit, UnchangedEditStillReportsAndForcesTheValue)
{
    // Finishing an edit sets the value to 1.0 if the label is told to do so; otherwise it keeps
    // its 0.2.
    const struct
    {
        bool valueChange;
        double after;
    } cases[] = {{true, 1.0}, {false, 0.2}};
    for (const auto& c : cases) {
        QGuiValue value;
        value.setValue(0.2);
        value.setText("Name");
        // A lock is set to show that an edit in the label writes the value in spite of it.
        value.setLocked(true);
        QGuiLabel label(nullptr, true);
        label.setFixedSize(80, 20);
        label.attachValue(&value);
        label.setLabelText(value.text());
        label.setValueChangeOnTextChanged(c.valueChange);
        // The signal is overloaded, so the version that carries the label has to be chosen
        // explicitly.
        QSignalSpy changed(&label, qOverload<QGuiLabel*>(&QGuiLabel::textChanged));
        QSignalSpy done(&label, &QGuiLabel::textChangedDone);
        // The same name as before: finishing the edit is what is reported, not a difference in the
        // text.
        typeInto(label, "Name");
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(value.value(), c.after) << "locked, yet forced";
        EXPECT_EQ(label.labelText(), QString("Name"));
        // isVisibleTo() asks whether the line edit would show if the label did; the label itself
        // is not shown in this test.
        EXPECT_FALSE(label.findChild<QLineEdit*>()->isVisibleTo(&label));
    }
}

TEST(LabelEdit, EditedTextGoesToTheLabelAndTheValue)
{
    QGuiValue value;
    QGuiLabel label(nullptr, true);
    label.setFixedSize(80, 20);
    label.attachValue(&value);
    typeInto(label, "Lead vocal");
    EXPECT_EQ(label.labelText(), QString("Lead vocal"));
    EXPECT_EQ(value.text(), QString("Lead vocal"));
    // By default an edit also sets the value to 1.0; this label's setting was not touched.
    EXPECT_EQ(value.value(), 1.0);

    // A provider turns the typed text into the value's text.
    Decibels provider;
    value.setTextProvider(&provider);
    typeInto(label, " -3 ");
    // The typed " -3 " is trimmed and given its unit by the provider, and the result reaches the
    // label and the value alike.
    EXPECT_EQ(label.labelText(), QString("-3 dB"));
    EXPECT_EQ(value.text(), QString("-3 dB"));
    // value(0) gives an empty text if nothing was recorded, so a missing call fails the check
    // instead of stopping the program.
    EXPECT_EQ(provider.changed.value(0), QString("-3 dB"));
    // The provider is destroyed before the value at the end of this test, so the value must let go
    // of it first. It also makes the next step work with plain text.
    value.setTextProvider(nullptr);

    // The value's own text changes reach the label.
    value.setText("Bass");
    EXPECT_EQ(label.labelText(), QString("Bass"));
}

TEST(LabelEdit, LineEditFollowsTheLabel)
{
    QGuiLabel label(nullptr, true);
    label.setFixedSize(90, 24);
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label.setLabelText("Take 1");
    auto* edit = label.findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // The line edit exists from the start but stays hidden until editing begins.
    EXPECT_FALSE(edit->isVisibleTo(&label));
    EXPECT_EQ(edit->styleSheet(), QString("QLineEdit {background: #5a5a5a;}"));
    label.setBackgroundColor(QColor(1, 2, 3));
    // The style sheet carries the label's colour in hexadecimal: (1, 2, 3) becomes #010203.
    EXPECT_EQ(edit->styleSheet(), QString("QLineEdit {background: #010203;}"));

    // Opens the editor, which takes over text, alignment and width from the label and is 2 pixels
    // lower than its 24.
    sendMouse(&label, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(edit->isVisibleTo(&label));
    EXPECT_EQ(edit->size(), QSize(90, 22));
    EXPECT_EQ(edit->text(), QString("Take 1"));
    EXPECT_EQ(edit->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // Ends the edit as Return or a loss of focus would.
    emit edit->editingFinished();

    // Switched off: no line edit, double-clicks do nothing.
    QPointer<QLineEdit> old = edit;
    label.setTextEditEnabled(false);
    // Carries out deletions postponed with deleteLater(), which would otherwise wait for the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(label.findChild<QLineEdit*>(), nullptr);
    QSignalSpy done(&label, &QGuiLabel::textChangedDone);
    sendMouse(&label, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // Called directly, as a late signal might do: without a line edit it must do nothing and
    // report nothing.
    label.textEdited();
    EXPECT_EQ(done.count(), 0);
    label.setTextEditEnabled(true);
    label.startEditing();
    ASSERT_TRUE(label.findChild<QLineEdit*>());
    // The newly made line edit starts with the label's current text.
    EXPECT_EQ(label.findChild<QLineEdit*>()->text(), QString("Take 1"));
}

TEST(LabelPaint, SameTextCausesNoRepaint)
{
    QGuiLabel label(nullptr, false);
    label.setFixedSize(80, 20);
    label.setLabelText("Drums");
    label.show();
    // Lets the first paint happen before counting begins, so that only repaints caused by the text
    // are counted.
    QApplication::processEvents();
    PaintCounter counter;
    label.installEventFilter(&counter);
    label.setLabelText("Drums");
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    label.setLabelText("Bass");
    QApplication::processEvents();
    // At least one, because the window system may ask for further paints of its own.
    EXPECT_GE(counter.paints, 1);
}

TEST(LabelPaint, BackgroundAndFrameExcludeEachOther)
{
    QGuiLabel label(nullptr, false);
    EXPECT_TRUE(label.isFramed());
    EXPECT_FALSE(label.paintsBackground());
    // Switching either one on switches the other off.
    label.setPaintBackground(true);
    EXPECT_FALSE(label.isFramed());
    label.setFramed(true);
    EXPECT_FALSE(label.paintsBackground());
    label.setFramed(false);
    // Removing the frame does not bring back the background that it replaced.
    EXPECT_FALSE(label.paintsBackground());
}

TEST(LabelValue, FollowsTheValueItMirrors)
{
    QGuiValue first;
    QGuiValue second;
    QGuiLabel label(nullptr, false);
    label.attachValue(&first);
    first.setEnabled(false);
    EXPECT_FALSE(label.isEnabled());
    first.setEnabled(true);
    // Attaching a second value must end the ties to the first.
    label.attachValue(&second);
    first.setText("old");
    first.setEnabled(false);
    // Still enabled from before the switch, since the first value no longer has a say.
    EXPECT_TRUE(label.isEnabled());
    EXPECT_NE(label.labelText(), QString("old"));
    second.setText("new");
    EXPECT_EQ(label.labelText(), QString("new"));
    EXPECT_EQ(label.attachedValue(), &second);
}

TEST(LabelMouse, ClicksOfAnyButton)
{
    QGuiLabel label(nullptr, false);
    QSignalSpy clicked(&label, &QGuiLabel::labelClicked);
    pressAt(&label, {2, 2});
    pressAt(&label, {2, 2}, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 2);
    // The signal carries the label that was clicked, so one receiver can serve several labels.
    EXPECT_EQ(clicked.at(0).at(0).value<QGuiLabel*>(), &label);
}

TEST(LabelDrop, OnlyTheAcceptedFormatArrives)
{
    QGuiLabel label(nullptr, false);
    label.setFixedSize(80, 20);
    QMimeData wrong;
    wrong.setData("text/plain", "x");
    QMimeData right;
    right.setData("x-clip", "clip 7");

    // No format: nothing is accepted.
    QDragEnterEvent none(QPoint(5, 5), Qt::CopyAction, &right, Qt::LeftButton, Qt::NoModifier);
    // Cleared before each event is sent, so acceptance seen afterwards comes from its handling.
    none.setAccepted(false);
    QApplication::sendEvent(&label, &none);
    EXPECT_FALSE(none.isAccepted());

    label.setAcceptedDropFormat("x-clip");
    // Naming a format also switches on drops for the widget, without which Qt would send it no
    // drag events.
    EXPECT_TRUE(label.acceptDrops());
    QDragEnterEvent wrongEnter(QPoint(5, 5), Qt::CopyAction, &wrong, Qt::LeftButton, Qt::NoModifier);
    wrongEnter.setAccepted(false);
    QApplication::sendEvent(&label, &wrongEnter);
    EXPECT_FALSE(wrongEnter.isAccepted());
    QDragEnterEvent rightEnter(QPoint(5, 5), Qt::CopyAction, &right, Qt::LeftButton, Qt::NoModifier);
    rightEnter.setAccepted(false);
    QApplication::sendEvent(&label, &rightEnter);
    EXPECT_TRUE(rightEnter.isAccepted());

    // The receiver of the signal owns the data it is given; this pointer deletes it.
    std::unique_ptr<QMimeData> received;
    QObject::connect(&label, &QGuiLabel::itemDropped, [&](QMimeData* data) { received.reset(data); });
    // Qt hands a drop to the widget that accepted the drag's entry.
    const auto enter = [&] {
        // Enters with the accepted format, even before the wrong drop, so that the drop itself is
        // what gets refused.
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &right, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&label, &event);
    };
    enter();
    QDropEvent wrongDrop(QPointF(5, 5), Qt::CopyAction, &wrong, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &wrongDrop);
    EXPECT_FALSE(received);
    enter();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &right, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &drop);
    ASSERT_TRUE(received);
    // The label passes on a copy. The original belongs to the drag, and here it is a local object
    // that must not be deleted through the pointer above.
    EXPECT_NE(received.get(), &right);
    EXPECT_EQ(received->data("x-clip"), QByteArray("clip 7"));
    EXPECT_FALSE(received->hasFormat("text/plain"));
}

TEST(LabelDrag, DragStartsPastTheDragDistanceThroughTheRunner)
{
    // What the runner was asked to do. The data pointer is kept only for comparison.
    struct Started
    {
        QMimeData* data;
        Qt::DropActions actions;
    };
    QList<Started> started;
    // Stands in for the real drag, which would block in its own event loop until a mouse button
    // was released. It records the request and reports that nothing was dropped.
    ZuDragRunner::setRunner([&](QDrag* drag, Qt::DropActions actions, Qt::DropAction) {
        started.append({drag->mimeData(), actions});
        return Qt::IgnoreAction;
    });
    const int distance = QApplication::startDragDistance();
    for (bool copy : {false, true}) {
        QGuiLabel label(nullptr, false);
        label.setFixedSize(80, 20);
        auto* data = new QMimeData;
        data->setText("clip");
        label.setDragData(data);
        started.clear();
        pressAt(&label, {5, 5});
        // One pixel short of the distance must not start a drag, so a slightly shaky click stays a
        // click.
        moveTo(&label, {5 + distance - 1, 5});
        EXPECT_TRUE(started.isEmpty());
        // Exactly at the distance the drag starts, and Ctrl at that moment decides between copying
        // and moving.
        sendMouse(&label, QEvent::MouseMove, {5 + distance, 5}, Qt::NoButton, Qt::LeftButton,
                  copy ? Qt::ControlModifier : Qt::NoModifier);
        // Fatal, because the lines below read the first entry.
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started.at(0).data, data);
        EXPECT_EQ(started.at(0).actions, copy ? Qt::DropActions(Qt::CopyAction) : Qt::DropActions(Qt::MoveAction));
        // The data went with the drag: no second drag.
        moveTo(&label, {60, 5});
        EXPECT_EQ(started.size(), 1);
    }
    // The runner is shared by the whole process and refers to the local list above, so it has to
    // be removed before that list is gone.
    ZuDragRunner::setRunner({});
}
