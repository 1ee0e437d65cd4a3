// The visible check of the level controls: faders, fader meters, meters,
// knobs and fitted labels drawn from synthetic images (one flat colour per
// frame or row), probed where taken (handle place, lit rows, knob frame)
// and saved as build/snapshots/controls-b.png.
#include "controls/controltestkit.h"
#include "controls/qbackgroundlabel.h"
#include "controls/qcolormeter.h"
#include "controls/qguifader.h"
#include "controls/qguifadermeter.h"
#include "controls/qguiknob.h"
#include "controls/qguilabel.h"
#include "controls/qguivaluelabel.h"
#include "controls/qguivaluepositionlabel.h"
#include "controls/qguivumeter.h"
#include "controls/qlabeloptionmenu.h"
#include "controls/zufadermeter.h"
#include "controls/zuguipanknob.h"
#include "framework/qguivalue.h"
#include "audio/zutransport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// The strips are flat fills of colours far apart, so one probed pixel tells track, handle, lit and
// unlit areas from each other without being thrown off by edges.
const QColor kTrack(30, 30, 90);
const QColor kHandle(240, 200, 40);
const QColor kLit(40, 220, 80);
const QColor kUnlit(60, 50, 50);
// The index in this list is the frame number in the strip, so a probe that expects
// kKnobFrames.at(2) checks that frame 2 was drawn. The order must stay in step with the frame
// numbers expected below.
const QList<QColor> kKnobFrames{QColor(200, 40, 40), QColor(200, 140, 40), QColor(180, 200, 40),
                                QColor(40, 200, 120), QColor(40, 120, 220)};
// These two come from no image written here: they are what the labels paint themselves, so they
// have to follow the colours in the label code.
const QColor kLabelBackground(90, 90, 90);
const QColor kLabelBorder(50, 50, 50);
const QColor kRowA(110, 40, 140);
const QColor kRowB(40, 140, 110);

// Writes the source images into a temporary directory before the test body runs, and holds the one
// gallery that collects the pictures until it is saved at the end. The sizes chosen in SetUp fix
// the pixel positions probed in the test, so a changed size means new probe coordinates.
class GalleryB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no control
        // is built on image paths that do not exist.
        ASSERT_TRUE(m_dir.isValid());
        // The size is that of one frame. A 90 high track and a 10 high handle leave 80 rows of
        // travel, the number the expected handle position below is built on.
        track = writeStrip(m_dir.path(), "track.png", QSize(20, 90), {kTrack});
        handle = writeStrip(m_dir.path(), "handle.png", QSize(20, 10), {kHandle});
        wideTrack = writeStrip(m_dir.path(), "widetrack.png", QSize(90, 20), {kTrack});
        sideHandle = writeStrip(m_dir.path(), "sidehandle.png", QSize(10, 20), {kHandle});
        meterBack = writeStrip(m_dir.path(), "meterback.png", QSize(40, 90), {kTrack});
        meterHandle = writeStrip(m_dir.path(), "meterhandle.png", QSize(30, 10), {kHandle});
        vuStrip = writeStrip(m_dir.path(), "vustrip.png", QSize(6, 80), {kLit});
        // Four frames of 20 rows, the first four knob colours. The frame count passed to the
        // filmstrip meter has to match.
        movieStrip = writeStrip(m_dir.path(), "moviestrip.png", QSize(6, 20), kKnobFrames.mid(0, 4));
        levelMeter = writeStrip(m_dir.path(), "level.png", QSize(20, 100), {kLit});
        lit = writeStrip(m_dir.path(), "lit.png", QSize(10, 40), {kLit});
        unlit = writeStrip(m_dir.path(), "unlit.png", QSize(10, 40), {kUnlit});
        litWide = writeStrip(m_dir.path(), "litwide.png", QSize(40, 10), {kLit});
        unlitWide = writeStrip(m_dir.path(), "unlitwide.png", QSize(40, 10), {kUnlit});
        knob = writeStrip(m_dir.path(), "knob.png", QSize(40, 40), kKnobFrames);
        // Two rows of 10 pixels stacked into an 80 by 20 image, so an offset of 10 lands on the
        // first line of kRowB.
        rows = writeStrip(m_dir.path(), "rows.png", QSize(80, 10), {kRowA, kRowB});
        plate = writeStrip(m_dir.path(), "plate.png", QSize(80, 20), {kRowA});
    }

    // Removes the directory and the images in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    WidgetGallery gallery;
    QString track, handle, wideTrack, sideHandle, meterBack, meterHandle, vuStrip, movieStrip, levelMeter;
    QString lit, unlit, litWide, unlitWide, knob, rows, plate;
};

} // namespace

TEST_F(GalleryB, LevelControlsAndLabels)
{
    // Faders: the handle at the bottom, the middle and the top.
    for (double v : {0.0, 0.5, 1.0}) {
        // Declared before the fader, so it is destroyed after it and the fader's model pointer
        // stays valid for the fader's whole life.
        QGuiValue value;
        value.setValue(v);
        QGuiFader fader(nullptr, track, handle, false, QRect(), QPoint());
        fader.setModel(&value);
        // Rows count downwards, so the travel is subtracted: 0.0 gives row 80, 0.5 gives 40 and
        // 1.0 gives 0.
        const int top = 80 - int(80 * v);
        // The first probe is in the middle of the 10 row handle. The second must miss it: with the
        // handle at 0 to 9 it looks at row 60, otherwise at row 20, above a handle that starts at
        // 40 or 80.
        gallery.take(QString("fader %1").arg(v), &fader,
                     {{QPoint(10, top + 5), kHandle}, {QPoint(10, top < 40 ? 60 : 20), kTrack}});
    }
    {
        QGuiValue value;
        value.setValue(0.75);
        QGuiFader fader(nullptr, wideTrack, sideHandle, false, QRect(), QPoint());
        // On a linear scale 0.75 would put the handle at columns 60 to 69 and the probe at 80
        // would hit the track. A squared curve, 1 - (1 - 0.75)² = 0.9375, puts it at 75 to 84.
        fader.setExpScale(true);
        fader.setModel(&value);
        gallery.take("fader horizontal exp 0.75", &fader, {{QPoint(80, 10), kHandle}, {QPoint(40, 10), kTrack}});
    }
    {
        QGuiValue value;
        value.setValue(0.5);
        // With the flag set, the handle is expected at an opacity of 128/255 over the track. At
        // 0.5 it covers rows 40 to 49, so the probe at row 45 sees the mix.
        QGuiFader fader(nullptr, track, handle, true, QRect(), QPoint());
        fader.setModel(&value);
        gallery.take("fader half-transparent handle", &fader,
                     {{QPoint(10, 45), blend(kHandle, kTrack, 128 / 255.0)}, {QPoint(10, 10), kTrack}});
    }

    // Fader meters: VU meters on the gain curve, and filmstrip meters.
    {
        QGuiValue fader;
        fader.setValue(0.5);
        QGuiValue left;
        left.setValue(1.0);
        QGuiValue right;
        right.setValue(0.5);
        // The lit rows are a share of the 80 row strip counted up from row 84: 0.75 gives 60 rows
        // and 0.4375 gives 35. Both shares fit 1 - (1 - v/2)² for levels 1 and 0.5. The probes lie
        // on either side of each upper edge.
        QGuiFaderMeter meter(nullptr, meterBack, meterHandle, vuStrip, 1, &fader, {&left, &right}, false, 2, 5, 5,
                             true);
        // Left: 0.75 lit, rows 25 to 84; right: 0.4375 lit, rows 50 to 84; handle rows 20 to 29.
        gallery.take("fader meter, VU 1 and 0.5", &meter,
                     {{QPoint(4, 60), kLit},
                      {QPoint(4, 15), kTrack},
                      {QPoint(12, 70), kLit},
                      {QPoint(12, 45), kTrack},
                      {QPoint(16, 25), kHandle},
                      {QPoint(35, 60), kTrack}});
    }
    {
        QGuiValue fader;
        fader.setValue(1.0);
        QGuiValue level;
        level.setValue(0.5);
        // Four frames leave three steps, and 0.5 * 3 = 1.5 is cut down to frame 1; rounding up
        // would show frame 2 and fail the probe. The fader at 1.0 puts the handle at the top, rows
        // 0 to 9.
        QGuiFaderMeter meter(nullptr, meterBack, meterHandle, movieStrip, 4, &fader, {&level}, false, 2, 5, 50,
                             false);
        gallery.take("fader meter, filmstrip at 0.5", &meter,
                     {{QPoint(4, 60), kKnobFrames.at(1)}, {QPoint(16, 5), kHandle}, {QPoint(16, 40), kTrack}});
    }
    {
        QGuiValue fader;
        fader.setValue(0.125);
        QGuiValue level;
        level.setValue(0.5);
        ZuFaderMeter meter(nullptr, &fader, &level, handle, levelMeter, 0, 0, QRect());
        // Must come before the picture is taken. The travel is 100 - 10 = 90 rows, and 0.125 is
        // 0.5 cubed, which gives half of it. On a linear scale the handle would start near row 79
        // and cover the probe at row 80.
        meter.setScaleType(ZuFaderMeter::Log);
        // Log: 0.125 sits halfway, rows 45 to 54; the meter fills rows 49 to 99.
        gallery.take("ZuFaderMeter log 0.125, level 0.5", &meter,
                     {{QPoint(10, 47), kHandle},
                      {QPoint(10, 80), kLit},
                      {QPoint(10, 30), behind(&meter)},
                      {QPoint(10, 56), kLit}});
    }
    {
        QGuiValue level;
        level.setValue(0.3);
        // Without a fader value and a handle image, just the level is drawn. The offset of -3 is
        // expected to leave column 1 clear while column 4 is lit, and 0.3 of 100 rows reaches row
        // 90 but not row 50.
        ZuFaderMeter meter(nullptr, nullptr, &level, QString(), levelMeter, -3, 0, QRect());
        gallery.take("ZuFaderMeter meter offset -3", &meter,
                     {{QPoint(1, 90), behind(&meter)}, {QPoint(4, 90), kLit}, {QPoint(10, 50), behind(&meter)}});
    }

    // Meters.
    {
        QGuiValue value;
        value.setValue(0.5);
        // The unlit image comes first, then the lit one. At 0.5, 20 of the 40 rows are lit, rows
        // 20 to 39, so the probes at 21 and 19 sit close to both sides of the edge.
        QGuiVuMeter meter(nullptr, unlit, lit);
        meter.setModel(&value);
        gallery.take("VU 0.5", &meter, {{QPoint(5, 21), kLit}, {QPoint(5, 19), kUnlit}});
        // With the gain curve a full value lights 0.75 of the 40 rows, 30 of them, which moves the
        // edge from row 20 to row 10.
        meter.setGainCurve(true);
        value.setValue(1.0);
        gallery.take("VU gain 1 (0.75 lit)", &meter, {{QPoint(5, 11), kLit}, {QPoint(5, 9), kUnlit}});
    }
    {
        QGuiValue value;
        value.setValue(0.25);
        // No direction is passed in; the images are wider than high and the bar is expected to
        // grow from the left. 0.25 of 40 columns lights 0 to 9, so the probes check the exact
        // edge.
        QGuiVuMeter meter(nullptr, unlitWide, litWide);
        meter.setModel(&value);
        gallery.take("VU horizontal 0.25", &meter, {{QPoint(9, 5), kLit}, {QPoint(10, 5), kUnlit}});
    }
    {
        QGuiValue value;
        value.setValue(0.25);
        // The lit part takes one colour between black and white according to the level: 255 * 0.25
        // = 63.75, rounded to 64. The rest stays blue. There is no image to take a size from, so
        // the size is set by hand.
        QColorMeter meter(nullptr, Qt::black, Qt::white, Qt::blue, false);
        meter.setFixedSize(10, 40);
        meter.setModel(&value);
        gallery.take("colour meter vertical 0.25", &meter,
                     {{QPoint(5, 35), QColor(64, 64, 64)}, {QPoint(5, 10), QColor(Qt::blue)}}, 1);
        QColorMeter wide(nullptr, Qt::black, Qt::white, Qt::blue, true);
        wide.setFixedSize(40, 10);
        wide.setModel(&value);
        // Both meters share this value, but the picture is of the horizontal one: 255 * 0.5 gives
        // 128 after rounding, over columns 0 to 19.
        value.setValue(0.5);
        gallery.take("colour meter horizontal 0.5", &wide,
                     {{QPoint(5, 5), QColor(128, 128, 128)}, {QPoint(30, 5), QColor(Qt::blue)}}, 1);
        // A level above 1 must stay at the end of the range: the bar reaches the last column, 39,
        // and its colour stops at white.
        value.setValue(1.5);
        gallery.take("colour meter 1.5", &wide, {{QPoint(39, 5), QColor(Qt::white)}});
    }

    // Knobs: one colour per frame.
    {
        QGuiValue value;
        QGuiKnob dial(nullptr, &value, knob, 5, true);
        // The frame is the value times 4, cut down: 0.99 * 4 = 3.96 still shows frame 3, and the
        // last frame needs the full 1.0.
        const struct
        {
            double value;
            int frame;
        } frames[] = {{0.0, 0}, {0.25, 1}, {0.5, 2}, {0.99, 3}, {1.0, 4}};
        for (const auto& f : frames) {
            value.setValue(f.value);
            gallery.take(QString("knob %1 (frame %2)").arg(f.value).arg(f.frame), &dial,
                         {{QPoint(20, 20), kKnobFrames.at(f.frame)}});
        }
        // A disabled knob is expected at half opacity, so the probe mixes frame 2 with the colour
        // behind the widget.
        dial.setEnabled(false);
        value.setValue(0.5);
        gallery.take("knob disabled", &dial, {{QPoint(20, 20), blend(kKnobFrames.at(2), behind(&dial), 0.5)}});
    }
    {
        QGuiValue value;
        value.setValue(1.0);
        // A white image with a coloured square at 6 to 33. The corner probe at (1, 1) lies in the
        // white margin and must show what is behind the knob.
        const QString spot =
            writeOnWhite(m_dir.path(), "spot.png", QSize(40, 40), QRect(6, 6, 28, 28), kKnobFrames.at(4));
        ZuGuiPanKnob pan(nullptr, &value, spot, 1, false);
        pan.setPanRange(200);
        pan.setValueLabel("Pan");
        pan.setValueToolTipEnabled(true);
        // The value was set to 1.0 before the knob was built, so the text has to come from the
        // current value and not from a later change. The end of the range reads as a bare "R".
        EXPECT_EQ(pan.toolTip(), QString("Pan: R"));
        gallery.take("pan knob, white made clear", &pan,
                     {{QPoint(1, 1), behind(&pan)}, {QPoint(20, 20), kKnobFrames.at(4)}});
    }

    // Labels.
    {
        // The text is far wider than the label, and how it is fitted depends on the font. The
        // probes therefore stay on the outer pixel and on the border one pixel further in, where
        // no text is expected.
        QGuiLabel label(nullptr, false);
        label.setFixedSize(60, 20);
        label.setPaintBackground(true);
        label.setTextColor(QColor(240, 240, 240));
        label.setLabelText("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");
        gallery.take("label 60 px, 40 characters", &label,
                     {{QPoint(0, 0), kLabelBackground}, {QPoint(1, 1), kLabelBorder}, {QPoint(59, 19), kLabelBackground}});
    }
    {
        QGuiLabel label(nullptr, false);
        label.setFixedSize(90, 20);
        label.setPaintBackground(true);
        label.setAdjustFontSize(true);
        label.setTextColor(QColor(240, 240, 240));
        label.setShadowColor(QColor(0, 0, 0));
        label.setLabelText("Stereo Out 12 Left");
        gallery.take("label font steps, shadow", &label, {{QPoint(0, 0), kLabelBackground}});
    }
    {
        QGuiLabel label(nullptr, false);
        label.setFixedSize(30, 20);
        label.setPaintBackground(true);
        label.setTextColor(QColor(240, 240, 240));
        label.setLabelText("abcdefgh");
        gallery.take("label 8 characters in 30 px", &label, {{QPoint(0, 0), kLabelBackground}});
    }
    {
        QGuiLabel label(nullptr, false);
        label.setFixedSize(80, 20);
        // Background painting is not switched on here, so the corner must show what lies behind
        // the label.
        label.setLabelText("Framed, default pen");
        gallery.take("label framed", &label, {{QPoint(0, 0), behind(&label)}});
    }
    {
        QGuiLabel label(nullptr, false);
        // Picks the second row of the image. The text starts 4 pixels from the left, so the probe
        // at column 78 reads the row colour well clear of it.
        label.setBackgroundImage(rows, 10, 10);
        label.setTextColor(Qt::white);
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label.setXOffset(4);
        label.setLabelText("Row 2");
        gallery.take("label image row 10", &label, {{QPoint(78, 1), kRowB}});
    }
    {
        QGuiLabel label(nullptr, false);
        label.setFixedSize(80, 20);
        label.setPaintBackground(true);
        label.setTextColor(Qt::white);
        label.setStripDeviceName(true);
        label.setLabelText("Device: In 1");
        label.setEnabled(false);
        gallery.take("label disabled, device stripped", &label,
                     {{QPoint(0, 0), blend(kLabelBackground, behind(&label), 0.5)}});
    }
    {
        // Background painting is on, yet (1, 1) must show the image colour and not the border: an
        // image takes the place of the painted box.
        QBackgroundLabel label(nullptr, plate);
        label.setPaintBackground(true);
        label.setShadowColor(Qt::black);
        label.setLabelText("Send");
        gallery.take("background label", &label, {{QPoint(1, 1), kRowA}, {QPoint(78, 18), kRowA}});
    }
    {
        // Without an image the same class falls back to the painted background and border.
        QBackgroundLabel label(nullptr, QString());
        label.setFixedSize(80, 20);
        label.setPaintBackground(true);
        label.setLabelText("No image");
        gallery.take("background label, no image", &label, {{QPoint(0, 0), kLabelBackground}, {QPoint(1, 1), kLabelBorder}});
    }
    {
        QGuiValue value;
        value.setMenuItems({"Off", "Pre", "Post"});
        QLabelOptionMenu label(nullptr, QString());
        label.setFixedSize(80, 20);
        label.setTextColor(Qt::white);
        label.attachValue(&value);
        // Changed after the label is attached, so the text has to follow the value. The value is a
        // zero-based index into the items: 2.0 selects "Post".
        value.setValue(2.0);
        EXPECT_EQ(label.labelText(), QString("Post"));
        gallery.take("option menu, value 2", &label, {{QPoint(0, 0), kLabelBackground}});
    }
    {
        QGuiValue value;
        // 25.6 percent must be rounded to 26; cutting it down would read 25%.
        value.setValue(0.256);
        QGuiValueLabel label(nullptr, &value);
        label.setFixedSize(80, 20);
        label.setPaintBackground(true);
        label.setTextColor(Qt::white);
        label.setPercentDisplay(true);
        EXPECT_EQ(label.labelText(), QString("26%"));
        gallery.take("value label 26%", &label, {{QPoint(0, 0), kLabelBackground}});
    }
    {
        // The transport is reference counted and ended with release(), so it is neither a local
        // object nor held by a deleting smart pointer.
        auto* transport = new ZuTransport;
        QGuiValuePositionLabel label(nullptr, false, nullptr);
        label.setFixedSize(100, 20);
        label.setPaintBackground(true);
        label.setTextColor(Qt::white);
        label.setModel(transport->valueByName("Position"));
        transport->valueByName("Position")->setValue(61.5);
        // 61.5 seconds is one minute and 1.5 seconds, and the half second reads as 50 in the last
        // field. An EXPECT lets the test go on to the release below even if the text differs.
        EXPECT_EQ(label.labelText(), QString("00:01:01:50"));
        gallery.take("position label", &label, {{QPoint(0, 0), kLabelBackground}});
        // The label lives until the end of the block, longer than the transport. It has to let go
        // of the transport's value before the release, or it would be left with a dangling
        // pointer.
        label.setModel(nullptr);
        transport->release();
    }

    // The pictures taken so far go into one file. An empty path means that saving failed and ends
    // the test; the size check then also catches a missing or empty file, since QFileInfo reports
    // 0 for both.
    const QString saved = gallery.save("controls-b");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(QFileInfo(saved).size() > 0);
}
