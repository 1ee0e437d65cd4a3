/*
 * Checks how the waveform pictures of audio files are split into sections, rendered, refreshed and
 * drawn. The fixture tests write a mono file, take the image that belongs to it and paint time
 * windows into an off-screen widget. A paint creates the sections it lacks and requests their
 * resolution; the pictures follow later from background renders, so the tests wait for them before
 * looking at pixels. The remaining tests call the drawing code directly and compare its pixels
 * with expected colours, or its fast path with the one a clipping painter takes.
 */
#include "audio/files/drawpeakwaveform.h"
#include "audio/files/zuaudioimage.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuaudioimagefilethread.h"
#include "audio/files/zuaudioimagesection.h"
#include "audiofiletesting.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace orvanta::test;

namespace {

// The longest a wait may last before its test fails.
constexpr int kWaitMs = 20000;
// A low rate keeps files of many minutes small.
constexpr double kRate = 1000.0;
const QColor kPaper(Qt::white);
// Blue clearly exceeds red here, which the pixel tests use to tell the waveform from a grey
// background. It must also equal the colour a new image starts with, since setting it is expected
// to change nothing.
const QColor kWave(QStringLiteral("#3070b0"));

// A widget whose paint event runs a function, rendered into an image.
class PaintTarget : public QWidget
{
public:
    std::function<void(QWidget*)> onPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (onPaint)
            onPaint(this);
    }
};

// A stretch of time in seconds, used both for the windows painted and for the sections expected.
struct Window
{
    double start;
    double end;
};

class MediaImageTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // Building the peak files without pauses keeps the waits short. The setting is static and
        // outlives the test, so TearDown puts the default back.
        ZuAudioImageFile::setBuildPauseMs(0);
    }
    void TearDown() override { ZuAudioImageFile::setBuildPauseMs(ZuAudioImageFile::kDefaultBuildPauseMs); }

    // A mono file of the given length whose samples follow a function of the time.
    AudioFilePtr audio(const QString& name, double seconds, const std::function<float(double)>& shape)
    {
        // One channel at 1000 frames a second, so 30 seconds are 30000 samples and a sample's
        // index is its time in milliseconds.
        std::vector<std::vector<float>> planar(1, std::vector<float>(size_t(seconds * kRate)));
        for (size_t i = 0; i < planar[0].size(); ++i)
            planar[0][i] = shape(double(i) / kRate);
        EXPECT_TRUE(writeWave(path(name), planar, kRate, 16));
        AudioFilePtr file(ZuAudioFile::create(path(name), nullptr));
        // An expectation rather than an assertion, because gtest's fatal assertions can't be used
        // in a function that returns a value.
        EXPECT_TRUE(file && file->headerValid());
        return file;
    }
    // The image belongs to the audio file and is deleted with it, so the pointer must not be used
    // after the file is gone.
    static ZuAudioImage* imageOf(ZuAudioFile* file) { return static_cast<ZuAudioImage*>(file->overviewImage()); }

    // Paints a window of the image into a widget of the given size.
    static QImage paint(ZuMediaImage* image, const QSize& size, double start, double end, double pps, double height)
    {
        // The size is given apart from the window, so a test can ask for a long window or a high
        // resolution without making a huge image. The image still receives the full window and
        // resolution.
        PaintTarget target;
        target.resize(size);
        target.onPaint = [&](QWidget* widget) { image->paint(widget, widget->rect(), start, end, pps, height); };
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::magenta);
        // Runs the paint event before it returns, so the lambda may hold references to this
        // function's arguments.
        target.render(&out);
        return out;
    }
    static QImage paint(ZuMediaImage* image, double start, double end, double pps, double height)
    {
        // Sized so that the window fills the width: 30 seconds at 10 pixels per second give 300
        // pixels.
        return paint(image, QSize(int((end - start) * pps), int(height)), start, end, pps, height);
    }
    // Waits until the section's last render is in place and drew peaks.
    static bool settled(ZuAudioImageSection* section)
    {
        // All three conditions are needed: while the peak file is being built, a section can be
        // idle with a picture that shows only the background.
        return spinUntil([&] { return !section->isRunning() && !section->picture().isNull() && section->hasPeaks(); },
                         kWaitMs);
    }
    // The one section of an image drawn at a resolution, with its peaks.
    static ZuAudioImageSection* drawnSection(ZuAudioImage* image, double pps, double height)
    {
        // Waits for the peak file first, so that the render started by the paint below can draw
        // peaks.
        EXPECT_TRUE(spinUntil([&] { return !image->isBusy(); }, kWaitMs));
        paint(image, 0.0, 10.0, pps, height);
        // Callers use files of 30 seconds or less, for which one section covers everything.
        // Anything else gives null, which they assert against.
        if (image->sections().size() != 1)
            return nullptr;
        auto* section = static_cast<ZuAudioImageSection*>(image->sections().constFirst());
        EXPECT_TRUE(settled(section));
        return section;
    }
};

// Paints windows of silent files and compares the borders of the sections made. Nothing waits for
// a render, because the sections exist as soon as paint returns.
TEST_F(MediaImageTest, SectionsCoverTheWindowInAlignedPieces)
{
    struct Case
    {
        const char* name;
        double duration;
        std::vector<Window> paints;
        std::vector<Window> sections;
    };
    // A section starts on a whole minute and normally lasts 180 seconds: a window from 70 starts
    // at 60 and ends at 240. A window of 0 to 400 needs three, up to 540. With 0 to 180 present,
    // painting 170 to 200 adds only 180 to 360. The end of the file cuts a section short, as in 60
    // to 100.
    const Case cases[] = {
        {"a short remainder is stretched to the end of the file", 30, {{0, 10}}, {{0, 30}}},
        {"a long window in pieces of 180 seconds", 600, {{0, 400}}, {{0, 180}, {180, 360}, {360, 540}}},
        {"the first section starts on a minute", 600, {{70, 80}}, {{60, 240}}},
        {"the file's end limits a stretched remainder", 100, {{90, 100}}, {{60, 100}}},
        {"an uncovered right part gets a section", 600, {{0, 10}, {170, 200}}, {{0, 180}, {180, 360}}},
        {"a covered window makes nothing new", 600, {{0, 10}, {20, 170}}, {{0, 180}}},
    };
    for (const Case& c : cases) {
        // The index in the name gives each case its own file, and with it its own peak file.
        AudioFilePtr file = audio(QStringLiteral("s%1.wav").arg(&c - cases), c.duration, [](double) { return 0.0f; });
        ZuAudioImage* image = imageOf(file.get());
        ASSERT_NE(image, nullptr);
        // The windows are painted one after another on the same image, so later ones meet the
        // sections that earlier ones left.
        for (const Window& w : c.paints)
            paint(image, QSize(64, 64), w.start, w.end, ZuMediaImageSection::kMinPixelsPerSecond, 64);
        std::vector<Window> made;
        for (ZuMediaImageSection* section : image->sections())
            made.push_back({section->start(), section->end()});
        // Has to hold before the loop below indexes both lists.
        ASSERT_EQ(made.size(), c.sections.size()) << c.name;
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_DOUBLE_EQ(made[i].start, c.sections[i].start) << c.name;
            EXPECT_DOUBLE_EQ(made[i].end, c.sections[i].end) << c.name;
        }
    }
}

TEST_F(MediaImageTest, ANewColourMakesNewSections)
{
    AudioFilePtr file = audio("colour.wav", 30, [](double) { return 0.0f; });
    ZuAudioImage* image = imageOf(file.get());
    paint(image, 0, 10, 32, 64);
    // A QPointer becomes null when its object is deleted, so the test can see the old section go
    // without touching freed memory.
    QPointer<ZuMediaImageSection> first = image->sections().value(0);
    ASSERT_FALSE(first.isNull());
    image->setColor(kWave);
    paint(image, 0, 10, 32, 64);
    // The list compares pointers, so it is equal only if the very same section was kept, not
    // replaced by a similar one.
    EXPECT_EQ(image->sections(), QList<ZuMediaImageSection*>{first.data()}) << "the same colour changes nothing";
    image->setColor(Qt::red);
    paint(image, 0, 10, 32, 64);
    EXPECT_EQ(image->sections().size(), 1);
    // The section count alone would also be 1 if the old section had been kept and recoloured.
    EXPECT_TRUE(first.isNull()) << "the old section is gone";
}

// A drawn picture is kept while the wanted resolution lies between half of it and all of it.
// Slightly above, up to one and a half times, the section asks for exactly that upper limit: 120
// and 130 both give 150, so zooming on from 120 to 130 needs no further render. Beyond either
// limit it asks for the wanted value itself. Width and height follow this separately, then the
// bounds apply: at least 32 pixels per second, and a height of 64 to 512.
TEST_F(MediaImageTest, APictureIsRenderedAgainWhenTheResolutionDriftsTooFar)
{
    struct Case
    {
        const char* name;
        double pps;
        double height;
        double requestedPps;
        double requestedHeight;
    };
    // Drawn at 100 pixels per second, 100 high.
    const Case cases[] = {
        {"within half to full", 60, 80, 100, 100},
        {"a little more asks for half as much again", 120, 100, 150, 100},
        {"up to half as much again", 130, 100, 150, 100},
        {"far more asks for what is given", 210, 100, 210, 100},
        {"under half asks for what is given", 40, 100, 40, 100},
        {"never under 32 pixels per second", 20, 100, 32, 100},
        {"a little higher", 100, 120, 100, 150},
        {"much higher", 100, 200, 100, 200},
        {"never under 64 high", 100, 40, 100, 64},
        {"never over 512 high", 100, 900, 100, 512},
    };
    for (const Case& c : cases) {
        AudioFilePtr file = audio(QStringLiteral("r%1.wav").arg(&c - cases), 30, [](double t) { return float(t / 30); });
        ZuAudioImage* image = imageOf(file.get());
        // Starts each case from a finished picture at 100 by 100, the basis of all the requests in
        // the table.
        ZuAudioImageSection* section = drawnSection(image, 100, 100);
        ASSERT_NE(section, nullptr) << c.name;
        ASSERT_EQ(section->drawnPixelsPerSecond(), 100) << c.name;
        paint(image, 0, 10, c.pps, c.height);
        // The request is in place when paint returns, before the new picture is ready.
        EXPECT_EQ(section->requestedPixelsPerSecond(), c.requestedPps) << c.name;
        EXPECT_EQ(section->requestedHeight(), c.requestedHeight) << c.name;
        // The old picture would satisfy this too, so the wait relies on the new render already
        // running when paint returns.
        EXPECT_TRUE(settled(section)) << c.name;
        EXPECT_EQ(section->drawnPixelsPerSecond(), c.requestedPps) << c.name;
        // The single section covers all 30 seconds: 150 pixels per second make it 4500 wide, 32
        // make it 960.
        EXPECT_EQ(section->picture().width(), int(30 * c.requestedPps)) << c.name;
    }
}

// The width of a section's picture is its length times the resolution. 180 seconds at 1000 pixels
// per second would be 180000 pixels, so the resolution is lowered until the picture fits
// kMaxWidth.
TEST_F(MediaImageTest, PicturesStayWithinTheWidestWidth)
{
    AudioFilePtr file = audio("wide.wav", 600, [](double) { return 0.25f; });
    ZuAudioImage* image = imageOf(file.get());
    ASSERT_TRUE(spinUntil([&] { return !image->isBusy(); }, kWaitMs));
    // A first paint above the widest picture asks for the widest.
    paint(image, QSize(100, 64), 0, 1, 1000, 64);
    ASSERT_EQ(image->sections().size(), 1);
    auto* section = static_cast<ZuAudioImageSection*>(image->sections().constFirst());
    // The 180 is the length of the section in seconds. The window is only one second long, but the
    // whole section is rendered.
    EXPECT_DOUBLE_EQ(section->requestedPixelsPerSecond(), ZuMediaImageSection::kMaxWidth / 180);
    ASSERT_TRUE(settled(section));
    EXPECT_LE(section->picture().width(), int(ZuMediaImageSection::kMaxWidth));
    // Turning the computed width into whole pixels may lose one.
    EXPECT_GE(section->picture().width(), int(ZuMediaImageSection::kMaxWidth) - 1);
    // A wider request keeps the drawn resolution.
    const double drawn = section->drawnPixelsPerSecond();
    paint(image, QSize(100, 64), 0, 1, 2000, 64);
    EXPECT_EQ(section->requestedPixelsPerSecond(), drawn);
    // Without this rule a section at its widest would start a new render on every paint at a finer
    // zoom.
    EXPECT_FALSE(section->isRunning());
}

// Follows an image whose peak file is held up: first nothing is drawn, then the background alone,
// then the waveform once the path is free.
TEST_F(MediaImageTest, PeaksArriveOnceThePeakFileIsBuilt)
{
    AudioFilePtr file = audio("late.wav", 30, [](double) { return 0.9f; });
    // Another builder holds the peak file's path, so the image waits.
    const QString peakPath = path("late.wav.peak");
    // Claimed before the image is first asked for; otherwise the image could start building at
    // once and there would be nothing to wait for.
    ASSERT_TRUE(ZuAudioImageFileThread::claim(peakPath));
    // Never started. It stands for the other builder, and deleting it further down frees the path.
    auto* holder = new ZuAudioImageFileThread(path("late.wav"), peakPath, 0);
    ZuAudioImage* image = imageOf(file.get());
    EXPECT_TRUE(image->isBusy());
    // Set up before the first paint, so that the notice of the first picture is counted.
    QSignalSpy changed(image, &ZuMediaImage::imageChanged);
    const QImage before = paint(image, 0, 30, 10, 100);
    EXPECT_EQ(before.pixelColor(150, 50), QColor(Qt::black)) << "nothing is drawn before the first picture";
    ASSERT_EQ(image->sections().size(), 1);
    auto* section = static_cast<ZuAudioImageSection*>(image->sections().constFirst());
    // The picture without peaks is announced by one signal, so the view can show the background
    // before the peaks exist.
    ASSERT_TRUE(spinUntil([&] { return !section->picture().isNull() && changed.count() == 1; }, kWaitMs));
    EXPECT_FALSE(section->hasPeaks());
    const QImage background = paint(image, 0, 30, 10, 100);
    EXPECT_EQ(background.pixelColor(150, 0).red(), background.pixelColor(150, 0).blue()) << "grey background only";

    // No paint follows before the wait, so the section has to render again by itself once the peak
    // file is available.
    delete holder;
    ASSERT_TRUE(settled(section));
    // The section's notice reaches the image through the event loop.
    EXPECT_TRUE(spinUntil([&] { return changed.count() >= 2; }, kWaitMs));
    const QImage drawn = paint(image, 0, 30, 10, 100);
    // The level of 0.9 reaches about 41 pixels above the centre at 47, so row 30 lies well inside
    // the waveform.
    EXPECT_GT(drawn.pixelColor(150, 30).blue(), drawn.pixelColor(150, 30).red()) << "the waveform's colour";
}

// Paints at the resolution the section was drawn with, so the picture isn't scaled and rows can be
// checked exactly. At 40 pixels per second, columns 40, 160 and 320 lie at 1, 4 and 8 seconds, one
// in each part of the file.
TEST_F(MediaImageTest, AnOffscreenWaveformShowsTheLoudPartsOfTheFile)
{
    // Ten seconds: silence, then a full-scale positive half, then a quiet part.
    AudioFilePtr file = audio("shape.wav", 10, [](double t) { return t < 3 ? 0.0f : t < 6 ? 0.999f : -0.25f; });
    ZuAudioImage* image = imageOf(file.get());
    ZuAudioImageSection* section = drawnSection(image, 40, 100);
    ASSERT_NE(section, nullptr);
    const QImage out = paint(image, QSize(400, 100), 0, 10, 40, 100);
    // One lane: pitch 98, gap 6, lane 92, centre 47; full scale reaches 46 up.
    constexpr int kCentre = 47;
    const QColor upperTip = kWave.lighter(175);
    // Returns the first row from the top that is clearly blue, or -1. Grey has equal red and blue,
    // so the background never passes the margin of 40.
    auto topOfColumn = [&](int x) {
        for (int y = 0; y < out.height(); ++y) {
            const QColor c = out.pixelColor(x, y);
            if (c.blue() > c.red() + 40)
                return y;
        }
        return -1;
    };
    auto bottomOfColumn = [&](int x) {
        for (int y = out.height() - 1; y >= 0; --y) {
            const QColor c = out.pixelColor(x, y);
            if (c.blue() > c.red() + 40)
                return y;
        }
        return -1;
    };
    struct Case
    {
        const char* name;
        int x;
        int top;
        int bottom;
    };
    // The quiet part reaches 0.25 of 46, which is 11.5, cut to 11 rows below the centre. Silence
    // leaves just the centre line.
    const Case cases[] = {
        {"silence: the centre line only", 40, kCentre, kCentre},
        {"full scale up, nothing down", 160, kCentre - 46, kCentre},
        {"a quarter down", 320, kCentre, kCentre + 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(topOfColumn(c.x), c.top) << c.name;
        EXPECT_EQ(bottomOfColumn(c.x), c.bottom) << c.name;
    }
    // The background's gradient: white at the top, grey at the bottom.
    EXPECT_GT(out.pixelColor(40, 2).red(), out.pixelColor(40, 97).red());
    const QColor tip = out.pixelColor(160, kCentre - 46);
    // Sixteen-bit pictures keep five bits of red and of blue, in steps of about 8, so the shade
    // may be off by that much.
    EXPECT_NEAR(tip.blue(), upperTip.blue(), 8);
    EXPECT_NEAR(tip.red(), upperTip.red(), 8);
}

TEST(DrawPeakWaveformTest, ColumnsReachTheirExtentsInTheirShades)
{
    // Two lanes over 100 pixels: pitch 49, gap 3, lane 46, centres 24 and 73.
    QImage out(4, 100, QImage::Format_ARGB32);
    out.fill(kPaper);
    // Two bytes a column, the upward extent first and the downward one second, each from 0 to 255.
    // The columns are full up, full down, half both ways and silent.
    QByteArray first = bytes({255, 0, 0, 255, 128, 128, 0, 0});
    // Half a lane is 23 pixels: 12 of 255 comes to 1.08 and draws one pixel, while 5 comes to 0.45
    // and draws none.
    QByteArray second = bytes({0, 12, 5, 0, 255, 255, 0, 0});
    char* peaks[] = {first.data(), second.data()};
    QPainter painter(&out);
    // The peaks hold two lanes of four columns, drawn from x 0 over the full height of 100.
    drawPeakWaveform(&painter, kWave, 0.0f, 100, peaks, 2, 4, 0.0);
    // Ended before the pixels are read, so that the painting is complete.
    painter.end();
    struct Case
    {
        const char* name;
        int x;
        int y;
        QColor color;
    };
    // In the first lane a full upward column ends at row 24 - 23 = 1: row 1 has the tip's shade,
    // row 3 the body's and row 0 stays paper. A value of 128 reaches 128 * 23 / 255 = 11.5, cut to
    // 11. The upper half uses lighter shades than the lower one.
    const Case cases[] = {
        {"centre line of the first lane", 3, 24, kWave},
        {"centre line of the second lane", 3, 73, kWave},
        {"full scale up: tip", 0, 24 - 23, kWave.lighter(175)},
        {"full scale up: below the tip", 0, 24 - 22 + 1, kWave.lighter(115)},
        {"full scale up: body", 0, 23, kWave.lighter(115)},
        {"full scale up: nothing above", 0, 24 - 24, kPaper},
        {"full scale down: tip", 1, 24 + 23, kWave.lighter(150)},
        {"full scale down: body", 1, 25, kWave.lighter(85)},
        {"full scale down: nothing below", 1, 24 + 24, kPaper},
        {"half scale up: tip", 2, 24 - 11, kWave.lighter(175)},
        {"half scale down: tip", 2, 24 + 11, kWave.lighter(150)},
        {"half scale: nothing past the tip", 2, 24 + 12, kPaper},
        {"second lane up", 2, 73 - 23, kWave.lighter(175)},
        {"one pixel down: the tip covers the centre", 0, 73, kWave.lighter(150)},
        {"under one pixel draws nothing", 1, 72, kPaper},
        {"under one pixel keeps the centre line", 1, 73, kWave},
    };
    // Compares the names because they hold eight bits a channel; QColor's own comparison uses
    // sixteen and could differ for a shade computed by lighter().
    for (const Case& c : cases)
        EXPECT_EQ(QColor(out.pixel(c.x, c.y)).name(), c.color.name()) << c.name;
}

// Pictures are drawn straight into their pixels; a painter that clips (to
// the whole picture, so nothing is cut) draws through its lines instead.
// Both must leave the same pixels.
TEST(DrawPeakWaveformTest, DirectPixelsEqualThePaintersLines)
{
    // The cases cover three pixel formats and the edges of the picture. With 200 columns from x
    // -30 on a width of 120, only columns 30 to 149 are visible. Four lanes in three rows leave
    // less than one row for each.
    struct Case
    {
        const char* name;
        QImage::Format format;
        int width;
        int height;
        int channels;
        int columns;
        double x;
        QColor color;
    };
    const Case cases[] = {
        {"section picture", QImage::Format_RGB16, 300, 128, 2, 300, 0.0, kWave},
        {"32-bit, many thin lanes", QImage::Format_RGB32, 200, 40, 9, 200, 0.0, kWave},
        {"ARGB, one lane, odd height", QImage::Format_ARGB32_Premultiplied, 150, 77, 1, 150, 0.0, Qt::darkRed},
        {"columns past both edges", QImage::Format_RGB16, 120, 64, 2, 200, -30.0, kWave},
        {"lanes taller than the picture", QImage::Format_RGB32, 80, 3, 4, 80, 5.0, Qt::darkGreen},
        {"light colour", QImage::Format_RGB16, 90, 100, 3, 90, 0.0, QColor(250, 240, 10)},
    };
    // A fixed seed gives the same peaks on every run, so a failing pixel can be found again.
    std::mt19937 random(41);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> columns;
        std::vector<char*> peaks;
        for (int k = 0; k < c.channels; ++k) {
            QByteArray column(c.columns * 2, Qt::Uninitialized);
            // Extremes, small values around one pixel and anything between.
            for (char& byte : column) {
                // One time in eight each gives 255, 0 or a value below 8; the other five give any
                // byte. Purely random bytes would seldom hit the borders where a column is full,
                // empty or about one pixel high.
                const unsigned pick = random() % 8;
                byte = char(pick == 0 ? 255 : pick == 1 ? 0 : pick == 2 ? random() % 8 : random() % 256);
            }
            columns.push_back(column);
        }
        // The pointers are taken once the list is complete. QByteArray shares its data, and data()
        // on a shared array makes a new copy, so a pointer taken earlier might not refer to the
        // bytes in the list.
        for (QByteArray& column : columns)
            peaks.push_back(column.data());
        QImage direct(c.width, c.height, c.format);
        direct.fill(kPaper);
        // Both pictures start from the same paper, so any difference comes from the drawing.
        QImage lines = direct.copy();
        {
            QPainter painter(&direct);
            drawPeakWaveform(&painter, c.color, 0.0f, c.height, peaks.data(), c.channels, c.columns, c.x);
        }
        {
            QPainter painter(&lines);
            // This alone selects the other path: the clip is as large as the picture and removes
            // nothing.
            painter.setClipRect(lines.rect());
            drawPeakWaveform(&painter, c.color, 0.0f, c.height, peaks.data(), c.channels, c.columns, c.x);
        }
        // Stops at the first differing pixel and names it, instead of reporting thousands.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(direct.pixel(x, y), lines.pixel(x, y)) << "pixel " << x << ", " << y;
    }
}

// A section's background is drawn as one column copied along the rows; a
// painter that clips draws the gradient itself. Both leave the same pixels.
TEST(AudioImageSectionBackground, RowsCopiedFromOneColumnEqualThePaintedGradient)
{
    struct Case
    {
        QImage::Format format;
        int width;
        int height;
    };
    // Includes a height of one row, where the gradient has no distance to run, an odd height of
    // 301 and a narrow width of 17.
    const Case cases[] = {{QImage::Format_RGB16, 300, 128}, {QImage::Format_RGB16, 40, 1},
                          {QImage::Format_RGB32, 90, 301}, {QImage::Format_ARGB32_Premultiplied, 17, 64}};
    // The two null pointers suffice because only the background is painted. One section serves all
    // sizes, as the gradient follows the rectangle passed in, not the height of 64 given here.
    ZuAudioImageSection section(nullptr, nullptr, 2, 0.0, 1.0, 100.0, 64.0, kWave);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        QImage rows(c.width, c.height, c.format);
        rows.fill(Qt::black);
        QImage painted = rows.copy();
        {
            QPainter painter(&rows);
            section.paintBackground(&painter, rows.rect());
        }
        {
            QPainter painter(&painted);
            // The clip covers the whole picture, so it changes the way of drawing and not the
            // area.
            painter.setClipRect(painted.rect());
            section.paintBackground(&painter, painted.rect());
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(rows.pixel(x, y), painted.pixel(x, y)) << "pixel " << x << ", " << y;
    }
}

// The test has no expectation at its end: it passes if the file and its image can be destroyed
// while renders may still be running, without a crash or a hang.
TEST_F(MediaImageTest, DestroyingAnImageStopsItsRenders)
{
    // Renders of a long file at a fine zoom read the audio itself.
    AudioFilePtr file = audio("busy.wav", 600, [](double t) { return float(std::sin(t)); });
    ZuAudioImage* image = imageOf(file.get());
    // With the peak file finished, the paints below start renders with real work to do, not
    // background-only ones.
    ASSERT_TRUE(spinUntil([&] { return !image->isBusy(); }, kWaitMs));
    // The widget is small, but the window spans all 600 seconds, so several sections start to
    // render at once.
    paint(image, QSize(100, 64), 0, 600, 1000, 512);
    // Asks the same sections for a different resolution while their first renders may still be
    // running, so the destruction may also meet a changed request.
    paint(image, QSize(100, 64), 0, 600, 400, 512);
    // The file's destructor deletes its image while sections may render.
    file.reset();
}

} // namespace
