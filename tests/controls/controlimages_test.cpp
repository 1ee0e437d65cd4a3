// Shared helpers of the skinned controls: image files for the screen's
// pixel ratio, the decode-once cache, rescaled copies, the transparency
// conversions, the gain text, the default click, font substitutes and the
// drag runner.
#include "controls/controlimages.h"
#include "controls/controltestkit.h"
#include "controls/controlvalues.h"
#include "controls/fontsubstitutions.h"
#include "controls/zudragrunner.h"
#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

struct Variants
{
    bool twice;
    bool triple;
};

} // namespace

TEST(ControlImages, FileForPixelRatio)
{
    const struct
    {
        double ratio;
        Variants present;
        const char* expected;
    } cases[] = {
        {1.0, {false, false}, "knob.png"},
        {1.0, {true, true}, "knob.png"},
        {2.0, {false, false}, "knob.png"},
        {2.0, {true, false}, "knob@2x.png"},
        {2.0, {false, true}, "knob.png"},
        {2.0, {true, true}, "knob@2x.png"},
        {3.0, {false, false}, "knob.png"},
        {3.0, {true, false}, "knob@2x.png"},
        {3.0, {false, true}, "knob@3x.png"},
        {3.0, {true, true}, "knob@3x.png"},
        // Between 2 and 3 the "@2x" variant serves.
        {2.5, {true, true}, "knob@2x.png"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeStrip(dir.path(), "knob.png", QSize(4, 4), {kRed});
        if (c.present.twice)
            writeStrip(dir.path(), "knob@2x.png", QSize(8, 8), {kGreen});
        if (c.present.triple)
            writeStrip(dir.path(), "knob@3x.png", QSize(12, 12), {kBlue});
        SCOPED_TRACE(testing::Message() << c.ratio << " " << c.present.twice << c.present.triple);
        EXPECT_EQ(imageFileForPixelRatio(folder.filePath("knob.png"), c.ratio), folder.filePath(c.expected));
    }

    // A name without "." is used as it is, even beside a variant.
    QTemporaryDir dir;
    const QString bare = QDir(dir.path()).filePath("knob");
    writeStrip(dir.path(), "knob@2x", QSize(4, 4), {kRed});
    for (double ratio : {1.0, 2.0, 3.0})
        EXPECT_EQ(imageFileForPixelRatio(bare, ratio), bare);
    // The application's ratio here is 1.
    writeStrip(dir.path(), "fader.png", QSize(4, 4), {kRed});
    writeStrip(dir.path(), "fader@2x.png", QSize(8, 8), {kRed});
    const QString fader = QDir(dir.path()).filePath("fader.png");
    EXPECT_EQ(imageFileForPixelRatio(fader), fader);
}

TEST(ControlImages, EachFileIsDecodedOnce)
{
    QTemporaryDir dir;
    const QString path = writeStrip(dir.path(), "button.png", QSize(6, 4), {kRed, kGreen});
    QPixmap first;
    QPixmap second;
    ASSERT_TRUE(loadCachedPixmap(path, first));
    ASSERT_TRUE(loadCachedPixmap(path, second));
    EXPECT_EQ(first.size(), QSize(6, 8));
    EXPECT_DOUBLE_EQ(first.devicePixelRatio(), 1.0);
    // Both share the one decoded image held by the cache.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(path, &cached));
    EXPECT_EQ(cached.cacheKey(), first.cacheKey());

    // Missing files and empty names leave the pixmap null and cache nothing.
    const QString missing = QDir(dir.path()).filePath("missing.png");
    QPixmap none = first;
    EXPECT_FALSE(loadCachedPixmap(missing, none));
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(QPixmapCache::find(missing, &cached));
    none = first;
    EXPECT_FALSE(loadCachedPixmap(QString(), none));
    EXPECT_TRUE(none.isNull());
}

TEST(ControlImages, ScaledCopiesNeverCompound)
{
    QTemporaryDir dir;
    const QString path = writeStrip(dir.path(), "meter.png", QSize(10, 10), {kRed, kGreen});
    QPixmap unscaled;
    ASSERT_TRUE(loadCachedPixmap(path, unscaled));

    const QPixmap doubled = scaledPixmap(unscaled, path, 2.0, 2.0);
    EXPECT_EQ(doubled.size(), QSize(20, 40));
    QPixmap cached;
    EXPECT_TRUE(QPixmapCache::find(path + "_2_2", &cached));
    EXPECT_EQ(cached.cacheKey(), scaledPixmap(unscaled, path, 2.0, 2.0).cacheKey());

    // Nearest integer size, aspect ratio ignored, shortest key text.
    const QPixmap odd = scaledPixmap(unscaled, path, 1.25, 0.5);
    EXPECT_EQ(odd.size(), QSize(13, 10));
    EXPECT_TRUE(QPixmapCache::find(path + "_1.25_0.5", &cached));

    const QPixmap restored = scaledPixmap(unscaled, path, 1.0, 1.0);
    EXPECT_EQ(restored.toImage(), unscaled.toImage());
    EXPECT_FALSE(QPixmapCache::find(path + "_1_1", &cached));
}

TEST(ControlImages, TransparencyConversions)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 255, 255, 255));
    source.setPixel(1, 0, qRgba(254, 255, 255, 255));
    source.setPixel(2, 0, qRgba(200, 10, 20, 30));
    source.setPixel(3, 0, qRgba(0, 0, 0, 255));
    const QPixmap pixmap = QPixmap::fromImage(source);

    const QImage half = withConstantAlpha(pixmap, 128).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage white = whiteToTransparent(pixmap).toImage().convertToFormat(QImage::Format_ARGB32);
    const struct
    {
        int x;
        int halfAlpha;
        int whiteAlpha;
    } cases[] = {{0, 128, 0}, {1, 128, 255}, {2, 128, 255}, {3, 128, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(qAlpha(half.pixel(c.x, 0)), c.halfAlpha);
        EXPECT_EQ(qAlpha(white.pixel(c.x, 0)), c.whiteAlpha);
    }
    // Colours are kept where the pixel stays visible.
    EXPECT_NEAR(qRed(half.pixel(1, 0)), 254, 2);
    EXPECT_EQ(qRgb(qRed(white.pixel(3, 0)), qGreen(white.pixel(3, 0)), qBlue(white.pixel(3, 0))), qRgb(0, 0, 0));
}

TEST(ControlValues, GainText)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.00"}, {1.0, "6.02"}, {0.25, "-6.02"}, {0.0, "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(gainText(c.value), c.text) << c.value;
}

namespace {

class Control : public QWidget, public QGuiControl
{
public:
    int repaints = 0;
    void updateControl(double) override { ++repaints; }
};

} // namespace

TEST(ControlValues, DefaultClickRestoresTheDefault)
{
    QGuiValue value;
    value.setDefaultValue(0.3);
    value.setValue(0.9);
    Control control;
    control.setModel(&value);
    int edits = 0;
    QObject::connect(&value, &QGuiValue::startEditSignal, [&] { ++edits; });

    const struct
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool restores;
    } cases[] = {
        {Qt::LeftButton, Qt::NoModifier, false},
        {Qt::RightButton, Qt::ControlModifier, false},
        {Qt::LeftButton, Qt::ShiftModifier, false},
        {Qt::LeftButton, Qt::ControlModifier, true},
    };
    for (const auto& c : cases) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), c.button, c.button, c.modifiers);
        EXPECT_EQ(restoreDefaultOnClick(&event, &control, &control), c.restores);
        EXPECT_DOUBLE_EQ(value.value(), c.restores ? 0.3 : 0.9);
    }
    EXPECT_EQ(edits, 0);
}

TEST(ControlFonts, DesignFamiliesMapToDejaVuSans)
{
    // The test main installed them, as the start-up does.
    installFontSubstitutions();
    for (const char* family : {"Verdana", "Sansa Std Normal", "Segoe UI", "Arial", "PT sans"}) {
        const QStringList substitutes = QFont::substitutes(family);
        ASSERT_EQ(substitutes.size(), 1) << family;
        EXPECT_EQ(substitutes.at(0).compare("DejaVu Sans", Qt::CaseInsensitive), 0) << family;
        EXPECT_EQ(QFontInfo(QFont(family)).family(), "DejaVu Sans") << family;
    }
}

TEST(ZuDragRunner, RunsDragsThroughTheInstalledRunner)
{
    QWidget source;
    auto* drag = new QDrag(&source);
    auto* data = new QMimeData;
    data->setText("payload");
    drag->setMimeData(data);
    QString seen;
    ZuDragRunner::setRunner([&](QDrag* running, Qt::DropActions supported, Qt::DropAction) {
        seen = running->mimeData()->text();
        return supported.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    });
    EXPECT_EQ(ZuDragRunner::exec(drag, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(seen, "payload");
    EXPECT_EQ(ZuDragRunner::exec(nullptr, Qt::CopyAction), Qt::IgnoreAction);
    ZuDragRunner::setRunner(nullptr);
}
