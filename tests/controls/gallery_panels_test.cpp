// The visible check of the skin panels: the track header and the mixer
// strip on an audio track channel, the user and project tool strips on the
// cloud client and the new transport row on the transport, built offscreen
// from the bundled skin, probed and saved as build/snapshots/panel-<name>.png.
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/controltestkit.h"
#include "controls/qguibutton.h"
#include "controls/skinpanelkit.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

QImage bundleImage(const char* name)
{
    return QImage(QStringLiteral(":/images/") + QLatin1String(name)).convertToFormat(QImage::Format_ARGB32);
}

// An image pixel drawn at the opacity over the colour below it.
QColor drawnOver(const QColor& pixel, const QColor& under, double opacity = 1.0)
{
    return blend(pixel, under, opacity * pixel.alphaF());
}

// Builds the named panel for the owner inside a plain host, shown.
class ShownPanel
{
public:
    ShownPanel(IGuiPanelItemHandler* owner, const char* name)
        : m_panel(new ZuGuiPanel(owner, &m_host))
    {
        EXPECT_TRUE(m_panel->loadSkinPanel(bundledSkinPath(), QLatin1String(name), true)) << name;
        m_host.resize(m_panel->size());
        m_host.show();
    }
    ZuGuiPanel* panel() const { return m_panel; }

private:
    QWidget m_host;
    ZuGuiPanel* m_panel;
};

void save(const WidgetGallery& gallery, const char* name)
{
    const QString path = gallery.save(QStringLiteral("panel-") + QLatin1String(name));
    EXPECT_TRUE(QFileInfo::exists(path)) << name;
}

// Where a horizontal or vertical fader draws its handle for 0.5: the
// squared curve puts 0.5 at 0.75 of the free track.
constexpr double kHalfOnTheCurve = 0.75;

class PanelGallery : public ::testing::Test
{
protected:
    void SetUp() override { ZuGuiPanel::releaseSkinCache(); }
    void TearDown() override { ZuGuiPanel::releaseSkinCache(); }
};

} // namespace

TEST_F(PanelGallery, ChannelStrips)
{
    const QImage mute = bundleImage("mute_button.png");
    const QImage trackHandle = bundleImage("trackhandle.png");
    const QImage faderHandle = bundleImage("fader.png");
    const QImage trackLit = bundleImage("trackmeter.png");
    const QImage trackUnlit = bundleImage("trackmeter_back.png");
    const QImage vuLit = bundleImage("vu_meter.png");
    const QImage vuUnlit = bundleImage("vu_back.png");
    const int muteFrame = mute.height() / 2;
    const QPoint inMute(mute.width() / 2, muteFrame / 2);

    // The probes tell the states apart.
    ASSERT_FALSE(near(mute.pixelColor(inMute), mute.pixelColor(inMute + QPoint(0, muteFrame)), 10));
    ASSERT_FALSE(near(trackLit.pixelColor(70, 2), trackUnlit.pixelColor(70, 2), 10));
    ASSERT_FALSE(near(vuLit.pixelColor(2, 90), vuUnlit.pixelColor(2, 90), 10));

    AudioTrackRig rig(QStringLiteral("Lead Vocal"));
    ASSERT_NE(rig.channel, nullptr);
    rig.channel->valueByName("Volume")->setValue(0.5);
    rig.channel->valueByName("Mute")->setValue(1.0);
    rig.channel->meterValue(0)->setValue(0.5);
    rig.channel->meterValue(1)->setValue(0.25);

    {
        WidgetGallery gallery;
        ShownPanel shown(rig.channel, "audiochannel");
        // Handle: x = trunc((161 - 10) * 0.75) on the fader at (0, 1).
        const int handleX = int((161 - trackHandle.width()) * kHalfOnTheCurve);
        const QPoint handleMiddle(trackHandle.width() / 2, trackHandle.height() / 2);
        // The left meter (150 wide at (5, 5)) lit to 75, the right one (at (5, 10)) to 37.
        gallery.take("audiochannel: Lead Vocal, muted, volume 0.5, meters 0.5 and 0.25", shown.panel(),
                     {{QPoint(160, 19) + inMute, mute.pixelColor(inMute + QPoint(0, muteFrame))},
                      {QPoint(181, 19) + inMute, bundleImage("solo_button.png").pixelColor(inMute)},
                      {QPoint(handleX, 1) + handleMiddle, trackHandle.pixelColor(handleMiddle)},
                      {QPoint(5 + 70, 7), trackLit.pixelColor(70, 2)},
                      {QPoint(5 + 80, 7), trackUnlit.pixelColor(80, 2)},
                      {QPoint(5 + 30, 12), trackLit.pixelColor(30, 2)},
                      {QPoint(5 + 40, 12), trackUnlit.pixelColor(40, 2)}});
        save(gallery, "audiochannel");
    }
    {
        WidgetGallery gallery;
        ShownPanel shown(rig.channel, "audiomixerchannel");
        // Handle: y = (192 - 20) - trunc((192 - 20) * 0.75) on the fader at (0, 73).
        const int range = 192 - faderHandle.height();
        const int handleY = range - int(range * kHalfOnTheCurve);
        const QPoint handleMiddle(faderHandle.width() / 2, faderHandle.height() / 2);
        // The left meter (170 high at (34, 87)) lit from the bottom to 85.
        gallery.take("audiomixerchannel: muted, volume 0.5, meters 0.5 and 0.25", shown.panel(),
                     {{QPoint(2, 21) + inMute, mute.pixelColor(inMute + QPoint(0, muteFrame))},
                      {QPoint(0, 73 + handleY) + handleMiddle, faderHandle.pixelColor(handleMiddle)},
                      {QPoint(34 + 2, 87 + 90), vuLit.pixelColor(2, 90)},
                      {QPoint(34 + 2, 87 + 80), vuUnlit.pixelColor(2, 80)},
                      {QPoint(39 + 2, 87 + 130), vuLit.pixelColor(2, 130)},
                      {QPoint(39 + 2, 87 + 120), vuUnlit.pixelColor(2, 120)}});
        save(gallery, "audiomixerchannel");
    }
}

TEST_F(PanelGallery, ToolStripsOnTheCloudClient)
{
    auto client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{"https://127.0.0.1:9"}, 9,
                                                         QStringLiteral("cova"));
    // A point on each button's face, left of its glyph.
    const QPoint face(3, 15);
    struct Strip {
        const char* name;
        const char* disabledImage; // drawn at 0.3 while logged out
        QPoint disabledAt;
        const char* enabledImage;
        QPoint enabledAt;
    };
    const Strip strips[] = {
        {"usertoolbox", "login.png", QPoint(5, 2), "forgetpassword.png", QPoint(185, 2)},
        {"project", nullptr, QPoint(), "createproject.png", QPoint(5, 2)},
    };
    for (const Strip& strip : strips) {
        WidgetGallery gallery;
        ShownPanel shown(client.get(), strip.name);
        const QColor under = behind(shown.panel());
        QList<Probe> probes{{strip.enabledAt + face, drawnOver(bundleImage(strip.enabledImage).pixelColor(face), under)}};
        if (strip.disabledImage) {
            probes.append({strip.disabledAt + face,
                           drawnOver(bundleImage(strip.disabledImage).pixelColor(face), under, 0.3)});
        }
        gallery.take(QString::fromLatin1(strip.name) + " (logged out)", shown.panel(), probes);
        save(gallery, strip.name);
    }
}

TEST_F(PanelGallery, NewTransportRowOnTheTransport)
{
    ZuTransport* transport = new ZuTransport;
    {
        WidgetGallery gallery;
        ShownPanel shown(transport, "covatransportnewui");
        // Stopped: "stop" shows the on gradient (243 to 195), "Play" the off
        // one (152, 155, 159 to 127, 130, 134), both about half-way down.
        gallery.take("covatransportnewui (stopped)", shown.panel(),
                     {{QPoint(270 + 6, 14), QColor(219, 219, 219)}, {QPoint(405 + 6, 14), QColor(140, 143, 147)}},
                     6);
        save(gallery, "covatransportnewui");
    }
    transport->release();
}
