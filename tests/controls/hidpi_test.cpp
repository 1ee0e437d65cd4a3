// At a screen ratio of 2: the "@2x" variants are loaded and carry ratio 2,
// widgets measure them in device-independent pixels, and the widgets sized
// in pixels keep their images' pixel size.
#include "controls/controlimages.h"
#include "controls/controltestkit.h"
#include "controls/qbackgroundlabel.h"
#include "controls/qflipbutton.h"
#include "controls/qguifadermeter.h"
#include "controls/qguilabel.h"
#include "controls/qguimovie.h"
#include "controls/qguionoffbutton.h"
#include "controls/qguivumeter.h"
#include "controls/qimageview.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

// This process makes its own application, at ratio 2.
extern "C" bool orvantaTestWithoutApplication()
{
    // Qt allows one application object per process and reads the scale factor while creating it,
    // so the environment below has to be the one that creates it.
    return true;
}

namespace {

// The test framework calls SetUp() once before the first test and TearDown() once after the last,
// so all tests share one application.
class DoubleRatioApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Must come before the application is created; setting it later has no effect on the
        // ratio.
        qputenv("QT_SCALE_FACTOR", "2");
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    // Destroys the application while the test run is still in progress instead of leaving it to
    // the end of the process.
    void TearDown() override { m_application.reset(); }

private:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members, declared before the application and destroyed after it.
    int m_argc = 1;
    // Five letters and the terminating zero. The array is writable because argv is not const.
    char m_name[6] = "hidpi";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

// The variable exists only to make the registration run during static initialisation, before the
// tests start. The framework owns and deletes the environment.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new DoubleRatioApplication);

class HighDpi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The environment variable multiplies the screen's own ratio, so a screen that is not at 1
        // would break the numbers below. Stopping here is clearer than a series of wrong pixels.
        ASSERT_DOUBLE_EQ(displayScaleFactor(), 2.0);
    }

    QString path(const char* name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HighDpi, DoubleVariantsAreMeasuredInDeviceIndependentPixels)
{
    // Every variant has its own colours, so a single pixel tells which file was loaded.
    writeStrip(m_dir.path(), "mute.png", QSize(20, 10), {Qt::darkGray, Qt::yellow});
    writeStrip(m_dir.path(), "mute@2x.png", QSize(40, 20), {Qt::blue, Qt::green});
    // Must be passed over: at ratio 2 the larger variant is not wanted, and red would give it
    // away.
    writeStrip(m_dir.path(), "mute@3x.png", QSize(60, 30), {Qt::red, Qt::red});
    EXPECT_EQ(imageFileForPixelRatio(path("mute.png")), path("mute@2x.png"));
    QPixmap pixmap;
    ASSERT_TRUE(loadCachedPixmap(path("mute.png"), pixmap));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    // QPixmap::size() counts device pixels: two frames of 40 by 20, one above the other, make 40
    // by 40.
    EXPECT_EQ(pixmap.size(), QSize(40, 40));

    QGuiValue value;
    QGuiOnOffButton button(nullptr, &value, path("mute.png"), false, true);
    // One frame is 40 by 20 device pixels, which at ratio 2 is 20 by 10.
    EXPECT_EQ(button.size(), QSize(20, 10));
    value.setValue(1.0);
    const QImage on = grabImage(&button);
    EXPECT_EQ(on.size(), QSize(40, 20));
    // The last pixel of the grab is green, the second frame of the double image. Being in the
    // corner, it also shows that the frame fills the whole button.
    EXPECT_EQ(on.pixelColor(39, 19), QColor(Qt::green));

    writeStrip(m_dir.path(), "level.png", QSize(10, 5), {Qt::red, Qt::green, Qt::blue});
    writeStrip(m_dir.path(), "level@2x.png", QSize(20, 10), {Qt::red, Qt::green, Qt::blue});
    QGuiMovie movie(nullptr, path("level.png"), 3, false, false);
    movie.setModel(&value);
    EXPECT_EQ(movie.size(), QSize(10, 5));
    // Halfway through three frames is the middle one, which is green.
    value.setValue(0.5);
    const QImage frame = grabImage(&movie);
    EXPECT_EQ(frame.pixelColor(0, 0), QColor(Qt::green));
    // Opposite corners are checked, so a frame drawn at the wrong scale or offset would show red,
    // blue or background in one of them.
    EXPECT_EQ(frame.pixelColor(19, 9), QColor(Qt::green));
}

TEST_F(HighDpi, PixelSizedWidgetsKeepTheirImageSize)
{
    // No double variant is written for these two images. Their pixel size is expected unchanged as
    // the widget size, not halved.
    writeStrip(m_dir.path(), "flip.png", QSize(16, 8), {Qt::red, Qt::green, Qt::blue});
    writeStrip(m_dir.path(), "about.png", QSize(42, 26), {Qt::cyan});
    QFlipButton flip(nullptr, path("flip.png"));
    QImageView about(path("about.png"));
    EXPECT_EQ(flip.size(), QSize(16, 8));
    EXPECT_EQ(about.size(), QSize(42, 26));
}

TEST_F(HighDpi, LabelsMeasureDoubleImagesInDeviceIndependentPixels)
{
    const QColor top(20, 40, 60);
    const QColor bottom(60, 40, 20);
    // The plain variant is all red, so any red below would mean that the double one was not used.
    writeStrip(m_dir.path(), "plate.png", QSize(60, 10), {Qt::red, Qt::red});
    writeStrip(m_dir.path(), "plate@2x.png", QSize(120, 20), {top, bottom});

    QGuiLabel whole(nullptr, false);
    whole.setBackgroundImage(path("plate.png"));
    // Both frames belong to the background: 120 by 40 device pixels, or 60 by 20 at ratio 2.
    EXPECT_EQ(whole.size(), QSize(60, 20));
    EXPECT_DOUBLE_EQ(whole.imageScale(), 2.0);
    QImage image = grabImage(&whole);
    EXPECT_EQ(image.pixelColor(5, 5), top);
    // Grabbed images are addressed in device pixels: rows 0 to 19 hold the top colour and rows 20
    // to 39 the bottom one.
    EXPECT_EQ(image.pixelColor(5, 35), bottom);

    // From row 10 on, ten rows high: the lower half of the image.
    QGuiLabel row(nullptr, false);
    // Offset and height are device-independent, so they select device rows 20 to 39. Taken as
    // device pixels they would select rows 10 to 19 and show the top colour.
    row.setBackgroundImage(path("plate.png"), 10, 10);
    EXPECT_EQ(row.size(), QSize(60, 10));
    image = grabImage(&row);
    EXPECT_EQ(image.pixelColor(5, 2), bottom);
    EXPECT_EQ(image.pixelColor(115, 17), bottom);

    // The text spans the whole label: right-aligned, it reaches the right end.
    whole.setTextColor(Qt::white);
    whole.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    whole.setLabelText("Wg");
    image = grabImage(&whole);
    // Columns are visited from left to right, so the last bright one found is the rightmost.
    int rightmost = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Both plate colours have a lightness of 40 and the text is white, so 200 separates
            // the text from the background even at softened edges.
            if (image.pixelColor(x, y).lightness() > 200)
                rightmost = x;
        }
    }
    EXPECT_GT(rightmost, 100) << "device pixels; half the label would end near 60";

    QBackgroundLabel background(nullptr, path("plate.png"));
    EXPECT_EQ(background.size(), QSize(60, 20));
    EXPECT_DOUBLE_EQ(background.imageScale(), 2.0);
}

TEST_F(HighDpi, FaderMeterAndWideVuMeterWorkInDeviceIndependentPixels)
{
    writeStrip(m_dir.path(), "back.png", QSize(40, 90), {Qt::darkBlue});
    writeStrip(m_dir.path(), "back@2x.png", QSize(80, 180), {Qt::darkBlue});
    writeStrip(m_dir.path(), "handle.png", QSize(30, 10), {Qt::yellow});
    writeStrip(m_dir.path(), "handle@2x.png", QSize(60, 20), {Qt::yellow});
    QGuiValue fader;
    fader.setValue(0.5);
    QGuiFaderMeter meter(nullptr, path("back.png"), path("handle.png"), QString(), 1, &fader, {}, false, 2, 0, 0,
                         true);
    EXPECT_EQ(meter.size(), QSize(40, 90));
    // The handle can travel 80 pixels, 90 less its own 10. At 0.5 its top is expected at 20, not
    // at the 40 a linear scale would give.
    EXPECT_EQ(meter.handlePosition(), QPoint(1, 20));
    fader.setValue(1.0);
    // Full value puts the handle at the very top, and the change arrives through the value alone.
    EXPECT_EQ(meter.handlePosition(), QPoint(1, 0));

    // Both plain variants are red; only the double ones show the green and dark gray expected
    // below.
    writeStrip(m_dir.path(), "lit.png", QSize(40, 10), {Qt::red});
    writeStrip(m_dir.path(), "lit@2x.png", QSize(80, 20), {Qt::green});
    writeStrip(m_dir.path(), "unlit.png", QSize(40, 10), {Qt::red});
    writeStrip(m_dir.path(), "unlit@2x.png", QSize(80, 20), {Qt::darkGray});
    QGuiValue level;
    level.setValue(0.25);
    QGuiVuMeter vu(nullptr, path("unlit.png"), path("lit.png"));
    vu.setModel(&level);
    EXPECT_EQ(vu.size(), QSize(40, 10));
    // Nothing here sets a direction, so the meter has to arrive at it by itself.
    EXPECT_TRUE(vu.isHorizontal());
    const QImage image = grabImage(&vu);
    // A quarter of 80 device pixels is 20, so columns 0 to 19 are lit and column 20 is the first
    // unlit one. Checking both sides of the edge catches an error of one pixel.
    EXPECT_EQ(image.pixelColor(19, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(79, 10), QColor(Qt::darkGray));
}
