// The compact player tool bar's tempo field, device label and level meter.
#include "audio/zutransport.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covatoolbarplayeraudiodevicehandle.h"
#include "cova/shell/covatoolbarplayertempoviewhandle.h"
#include "cova/shell/covatoolbarplayervumeter.h"
#include "framework/qguivalue.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The tempo handles are built without being given a transport, so one has to exist before they are
// used. The test without this fixture covers the other case.
class TempoTest : public ::testing::Test
{
protected:
    void SetUp() override { m_transport = new ZuTransport; }
    void TearDown() override { m_transport->release(); }

    QGuiValue* tempo() const { return m_transport->valueByName(QStringLiteral("Tempo")); }

    ZuTransport* m_transport = nullptr;
};

TEST_F(TempoTest, ReturnSetsTheTempoAndShowsItBack)
{
    // The text is shown as three digits, a dot and three decimals, padded with zeros: 95.25
    // becomes "095.250". An entry with no parts at all gives 1, while one with a part that is no
    // plain number, such as "12.x" or "-5", leaves the tempo as it was.
    struct Case
    {
        const char* entry;
        double before;
        double after;
        const char* shown;
    } cases[] = {
        {"120.500", 100, 120.5, "120.500"},
        {"120.5", 100, 120.5, "120.500"},
        {"95.25", 100, 95.25, "095.250"},
        {"97.3", 100, 97.3, "097.300"},
        {"140", 100, 140, "140.000"},
        {".5", 100, 5, "005.000"}, // empty parts are dropped: "5" is the whole part
        {"", 100, 1, "001.000"},
        {"..", 100, 1, "001.000"},
        {"abc", 100, 100, "100.000"},
        {"12.x", 100, 100, "100.000"},
        {"-5", 100, 100, "100.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Starts each row from 100, which none of the accepted entries gives, so a refused entry
        // can be told from an accepted one.
        tempo()->setValue(c.before);
        CovaToolbarPlayerTempoViewHandle handle;
        handle.startEditing();
        EXPECT_TRUE(handle.label()->isHidden());
        handle.lineEdit()->setText(QString::fromLatin1(c.entry));
        handle.keywordReturnPressed();
        EXPECT_DOUBLE_EQ(tempo()->value(), c.after);
        EXPECT_EQ(handle.label()->text(), QLatin1String(c.shown));
        // Editing ends in every row, including those whose entry was refused.
        EXPECT_TRUE(handle.lineEdit()->isHidden());
        EXPECT_FALSE(handle.label()->isHidden());
    }
}

TEST(ToolbarPlayer, WithoutTransportReturnChangesNothing)
{
    CovaToolbarPlayerTempoViewHandle handle;
    handle.startEditing();
    handle.lineEdit()->setText(QStringLiteral("120"));
    handle.keywordReturnPressed();
    // With no transport there is no tempo to write or to show, so the label stays empty, but the
    // field still closes.
    EXPECT_TRUE(handle.label()->text().isEmpty());
    EXPECT_TRUE(handle.lineEdit()->isHidden());
}

TEST(ToolbarPlayer, LevelMeterBars)
{
    QGuiValue left(1);
    QGuiValue right(2);
    QGuiValue other(3);
    CovaToolbarPlayerVuMeter meter(nullptr, &left, &right);
    // The bar is the level in decibels over a range of 60: 0.1 is -20 dB, which gives (60 - 20) /
    // 60 = 0.667. Zero has no finite logarithm and must still give an empty bar.
    struct Case
    {
        double level;
        double bar;
    } cases[] = {
        {1.0, 1.0},
        {0.1, 40.0 / 60.0},
        {0.001, 0.0},   // -60 dB: at the floor
        {0.0001, 0.0},  // below the floor
        {0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        left.setValue(c.level);
        EXPECT_NEAR(meter.leftBar(), c.bar, 1e-9);
        EXPECT_EQ(meter.rightBar(), 0.0);
    }
    right.setValue(1.0);
    EXPECT_EQ(meter.rightBar(), 1.0);
    other.setValue(1.0);
    // Hands the meter a value that is neither of its two. The left bar keeps the 0 of the last row
    // and the right one its 1.
    meter.valueChanged(&other);
    EXPECT_EQ(meter.leftBar(), 0.0);
    EXPECT_EQ(meter.rightBar(), 1.0);
}

TEST(ToolbarPlayer, DeviceLabelFollowsItsValueOnly)
{
    QGuiValue device(1);
    QGuiValue other(2);
    device.setText(QStringLiteral("Software <b>Out</b>"));
    CovaToolbarPlayerAudioDeviceHandle handle(nullptr, &device);
    EXPECT_EQ(handle.label()->text(), QStringLiteral("Software <b>Out</b>"));
    // The device name must appear letter by letter; with QLabel's automatic format the tags would
    // turn into bold text.
    EXPECT_EQ(handle.label()->textFormat(), Qt::PlainText);
    device.setText(QStringLiteral("ALSA"));
    EXPECT_EQ(handle.label()->text(), QStringLiteral("ALSA"));
    other.setText(QStringLiteral("Other"));
    // Called by hand to deliver a foreign value's text, which the handle has to ignore.
    handle.textChanged(&other);
    EXPECT_EQ(handle.label()->text(), QStringLiteral("ALSA"));
    CovaToolbarPlayerAudioDeviceHandle empty(nullptr, nullptr);
    // With no value of its own the handle must not mistake a real one for it.
    empty.textChanged(&device);
    EXPECT_TRUE(empty.label()->text().isEmpty());
}

} // namespace
