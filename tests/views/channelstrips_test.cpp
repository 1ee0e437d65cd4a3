// Channel strips on the real channels of a project's tracks: their skin
// panels, selection by click and name label, the panel's place, and drags
// and drops of media files.
#include "app/zustartuphooks.h"
#include "audio/files/zumediafile.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "audio/zutestwave.h"
#include "controls/qguicolorpicker.h"
#include "controls/qguilabel.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "midi/zumiditrackchannel.h"
#include "views/zuaudiotrackchannelview.h"
#include "views/zumiditrackchannelview.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Builds channel strips over the channels of a real project with two audio tracks and one MIDI
// track, feeds them hand-made Qt events and checks the selection, the panels and the clips that
// result. The fixture's application answers the request for the skin's path, so it has to exist
// before a strip is built. Mouse and drag events go through sendEvent, which returns once they are
// handled, so the outcome can be checked on the next line. The strips work on channels borrowed
// from the tracks of the fixture's project.
constexpr int kStripWidth = 248;
const QString kBundledSkin = QStringLiteral(":/images/loxskin1.xml");

// The main views' application: names the bundled skin.
class SkinApplication : public ZuApplication
{
public:
    explicit SkinApplication(const QString& skin)
        : m_skin(skin)
    {
    }
    // Answers for the skin alone and leaves other names to the base class. An empty m_skin is
    // returned as it is, with no fallback to the base; WithoutItsPanelStillSelectable relies on
    // that.
    QString pathFor(const QString& name, const QString& text) override
    {
        return name == QLatin1String("Skin") ? m_skin : ZuApplication::pathFor(name, text);
    }

private:
    QString m_skin;
};

// Sends a press and no release, so the selection has to change on the press. The event goes
// straight to the given widget: a child lying under (120, 5) is not looked up and does not get it
// first.
void click(QWidget* widget, Qt::KeyboardModifiers keys)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 5), widget->mapToGlobal(QPoint(120, 5)), Qt::LeftButton,
                      Qt::LeftButton, keys);
    QApplication::sendEvent(widget, &press);
}

// Finds the label by the name of the value attached to it, not by its text. Labels without a value
// are passed over, and null comes back when none matches; the panel itself must not be null.
QGuiLabel* nameLabel(ZuGuiPanel* panel)
{
    for (QGuiLabel* label : panel->findChildren<QGuiLabel*>()) {
        if (label->attachedValue() && label->attachedValue()->name() == "Name")
            return label;
    }
    return nullptr;
}

class ChannelStripsTest : public ::testing::Test
{
protected:
    // The transport and the application come first, then the handler and the project, and the
    // tracks last, since they are created by the project. TearDown goes the other way: handler,
    // application, transport.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_transport = new ZuTransport;
        m_application = std::make_unique<SkinApplication>(kBundledSkin);
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_project = new ZuMediaProject;
        m_project->setProjectFolder(m_dir.path());
        m_handler->setProject(m_project);
        m_audio = m_project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        m_audio2 = m_project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        m_midi = m_project->createTrack(ZuMediaTrack::kMidi, nullptr, 0);
    }

    void TearDown() override
    {
        delete m_handler;
        m_application.reset();
        m_transport->release();
    }

    QTemporaryDir m_dir;
    ZuTransport* m_transport = nullptr;
    std::unique_ptr<SkinApplication> m_application;
    ZuMediaProjectHandler* m_handler = nullptr;
    ZuMediaProject* m_project = nullptr;
    ZuMediaTrack* m_audio = nullptr;
    ZuMediaTrack* m_audio2 = nullptr;
    ZuMediaTrack* m_midi = nullptr;
};

} // namespace

TEST_F(ChannelStripsTest, PanelsBoundToTheChannel)
{
    // The parent is declared before the strips so that it is destroyed after them. The other way
    // round it would delete its children, which live on the stack.
    QWidget parent;
    ZuAudioTrackChannelView audio(m_audio->audioTrackChannel(), &parent);
    ZuMidiTrackChannelView midi(m_midi->midiTrackChannel(), &parent);
    ASSERT_NE(audio.panel(), nullptr);
    ASSERT_NE(midi.panel(), nullptr);
    EXPECT_EQ(audio.track(), m_audio);
    EXPECT_EQ(midi.track(), m_midi);
    EXPECT_EQ(audio.panel()->pos(), QPoint(0, 0));
    EXPECT_EQ(midi.panel()->pos(), QPoint(4, 0));
    EXPECT_LE(audio.panel()->width(), kStripWidth);
    // The MIDI panel starts 4 pixels in, so it may be at most 244 wide to end inside the strip's
    // 248.
    EXPECT_LE(midi.panel()->width() + 4, kStripWidth);
    for (ZuGuiPanel* panel : {audio.panel(), midi.panel()}) {
        QGuiLabel* label = nameLabel(panel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), QPoint(2, 21));
    }
    // Qt offers drags only to widgets that accept drops, so these flags decide which kind of strip
    // can take media files.
    EXPECT_TRUE(audio.acceptDrops());
    EXPECT_FALSE(midi.acceptDrops());
}

TEST_F(ChannelStripsTest, ClicksSelectTracks)
{
    QWidget parent;
    ZuAudioTrackChannelView first(m_audio->audioTrackChannel(), &parent);
    ZuAudioTrackChannelView second(m_audio2->audioTrackChannel(), &parent);
    ZuMidiTrackChannelView midi(m_midi->midiTrackChannel(), &parent);
    // The rows build on each other: each click starts from the selection the row before it left.
    // After the third row all three tracks are selected, which is what lets the fourth show that a
    // plain click drops the others.
    const struct
    {
        const char* what;
        QWidget* strip;
        Qt::KeyboardModifiers keys;
        bool nameLabel;
        bool audio, audio2, midi;
    } cases[] = {
        {"click selects alone", &first, Qt::NoModifier, false, true, false, false},
        {"Shift adds", &second, Qt::ShiftModifier, false, true, true, false},
        {"Control adds", &midi, Qt::ControlModifier, false, true, true, true},
        {"plain click replaces", &second, Qt::NoModifier, false, false, true, false},
        {"name label replaces", &first, Qt::NoModifier, true, true, false, false},
        {"MIDI name label replaces", &midi, Qt::NoModifier, true, false, false, true},
    };
    for (const auto& c : cases) {
        if (c.nameLabel) {
            auto* panel = c.strip->findChild<ZuGuiPanel*>();
            QGuiLabel* label = nameLabel(panel);
            ASSERT_NE(label, nullptr) << c.what;
            // The signal is emitted directly, so this checks the strip's connection to its label
            // and not the label's own mouse handling.
            emit label->labelClicked(label);
        } else {
            click(c.strip, c.keys);
        }
        EXPECT_EQ(m_audio->selected(), c.audio) << c.what;
        EXPECT_EQ(m_audio2->selected(), c.audio2) << c.what;
        EXPECT_EQ(m_midi->selected(), c.midi) << c.what;
        // The channel keeps a selected state of its own, which has to agree with that of its
        // track.
        EXPECT_EQ(m_audio->audioTrackChannel()->selected(), c.audio) << c.what;
    }
}

TEST_F(ChannelStripsTest, WithoutItsPanelStillSelectable)
{
    const QString skins[] = {QStringLiteral(":/images/missing.xml"), QString()};
    for (const QString& skin : skins) {
        // The new application is constructed before the assignment destroys the old one, so two
        // exist for a moment. It has to be in place before the strip below asks for its skin.
        m_application = std::make_unique<SkinApplication>(skin);
        // Without this the second round would find the track still selected from the first and
        // pass without the click doing anything.
        m_project->rootNode()->setSelectedAll(false);
        QWidget parent;
        ZuAudioTrackChannelView strip(m_audio->audioTrackChannel(), &parent);
        EXPECT_TRUE(strip.findChildren<QGuiLabel*>().isEmpty());
        click(&strip, Qt::NoModifier);
        EXPECT_TRUE(m_audio->selected()) << skin.toStdString();
    }
}

TEST_F(ChannelStripsTest, PanelCentredInATallerStrip)
{
    QWidget parent;
    ZuAudioTrackChannelView audio(m_audio->audioTrackChannel(), &parent);
    ZuMidiTrackChannelView midi(m_midi->midiTrackChannel(), &parent);
    const int audioHeight = audio.panel()->height();
    const int midiHeight = midi.panel()->height();
    const struct
    {
        // An even and an odd height, a low one, and the audio panel's own height, where the panel
        // must stay at the top.
        int height;
    } cases[] = {{60}, {61}, {20}, {audioHeight}};
    for (const auto& c : cases) {
        audio.resize(kStripWidth, c.height);
        midi.resize(kStripWidth, c.height);
        // Qt holds back the resize event of a widget that is not shown, so resize() alone would
        // not move the panels; the event is sent by hand.
        QResizeEvent resize(QSize(kStripWidth, c.height), QSize());
        QApplication::sendEvent(&audio, &resize);
        QApplication::sendEvent(&midi, &resize);
        // Both halves are rounded down before the subtraction. A panel 45 high in a strip of 60
        // would go to 30 - 22 = 8, whereas halving the difference would give 7. A strip no taller
        // than its panel keeps it at y 0.
        EXPECT_EQ(audio.panel()->pos(), QPoint(0, audioHeight < c.height ? c.height / 2 - audioHeight / 2 : 0))
            << c.height;
        EXPECT_EQ(midi.panel()->pos(), QPoint(4, midiHeight < c.height ? c.height / 2 - midiHeight / 2 : 0))
            << c.height;
    }
}

TEST_F(ChannelStripsTest, MediaDragsSelectAndDropsImportAtZero)
{
    const QString wave = m_dir.filePath("take.wav");
    ASSERT_TRUE(orvanta::test::writeCodedWave(wave, 1, 48000));
    QWidget parent;
    ZuAudioTrackChannelView audio(m_audio->audioTrackChannel(), &parent);
    ZuMidiTrackChannelView midi(m_midi->midiTrackChannel(), &parent);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(wave)});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event afterwards can only be the strip's answer.
    enter.setAccepted(false);
    QApplication::sendEvent(&audio, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(m_audio->audioTrackChannel()->selected());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&audio, &leave);
    // Leaving takes back the selection that entering made.
    EXPECT_FALSE(m_audio->audioTrackChannel()->selected());

    // Data without media is refused.
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(&audio, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(m_audio->audioTrackChannel()->selected());

    // The leave above ended the first drag, and Qt passes a drop on only after an accepted enter,
    // so the drag enters again.
    QApplication::sendEvent(&audio, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&audio, &drop);
    ASSERT_EQ(m_audio->clips().size(), 1);
    // The drop lies at x 10, yet the clip starts at 0: the place within the strip has no bearing
    // on the time.
    EXPECT_EQ(m_audio->clips().first()->time(), 0.0);
    EXPECT_TRUE(m_audio->audioTrackChannel()->selected()) << "the selection made on entering stays";

    // A MIDI strip takes no drags.
    QDragEnterEvent midiEnter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    midiEnter.setAccepted(false);
    // The strip does not accept drops, so Qt does not hand it the event and the cleared flag stays
    // as it was.
    QApplication::sendEvent(&midi, &midiEnter);
    EXPECT_FALSE(midiEnter.isAccepted());
    EXPECT_FALSE(m_midi->midiTrackChannel()->selected());
}

TEST_F(ChannelStripsTest, GroundShowsTheSelection)
{
    QWidget parent;
    ZuAudioTrackChannelView audio(m_audio->audioTrackChannel(), &parent);
    ZuMidiTrackChannelView midi(m_midi->midiTrackChannel(), &parent);
    for (QWidget* strip : {static_cast<QWidget*>(&audio), static_cast<QWidget*>(&midi)}) {
        strip->resize(kStripWidth, 60);
        // A hidden child is left out by grab(), so the probes below see the strip's own painting.
        strip->findChild<ZuGuiPanel*>()->hide();
    }
    // Right of the panels.
    const QPoint ground(kStripWidth - 2, 58);
    EXPECT_EQ(audio.grab().toImage().pixelColor(ground), QColor("#373A3A"));
    // Column 1 lies left of the MIDI panel, which begins at x 4; red there marks a selected MIDI
    // strip.
    EXPECT_NE(midi.grab().toImage().pixelColor(1, 30), QColor(Qt::red));
    m_handler->selectMediaTrack(m_audio);
    // The second argument adds to the selection; the audio strip has to show as selected too.
    m_handler->selectMediaTrack(m_midi, true);
    EXPECT_EQ(audio.grab().toImage().pixelColor(ground), QColor("#737475"));
    EXPECT_EQ(midi.grab().toImage().pixelColor(1, 30), QColor(Qt::red));
}

// A strip may be painted after its track went (a removal, an undo) and
// before it is rebuilt: its colour swatch holds the channel guarded.
TEST_F(ChannelStripsTest, ColourSwatchLetsGoOfAGoneChannel)
{
    struct Case
    {
        const char* name;
        // Makes a strip owned by the given parent. A function per row lets strips of two classes
        // share one loop.
        std::function<QWidget*(QWidget*)> strip;
        ZuMediaTrack* track;
    };
    const Case cases[] = {
        {"audio", [this](QWidget* parent) { return new ZuAudioTrackChannelView(m_audio->audioTrackChannel(), parent); },
         m_audio},
        {"midi", [this](QWidget* parent) { return new ZuMidiTrackChannelView(m_midi->midiTrackChannel(), parent); },
         m_midi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each round's strip is deleted with it, after its track has
        // gone.
        QWidget parent;
        QWidget* strip = c.strip(&parent);
        QGuiColorPicker* swatch = strip->findChild<QGuiColorPicker*>();
        ASSERT_NE(swatch, nullptr);
        ASSERT_NE(swatch->colorHandler(), nullptr);
        m_project->removeTrack(c.track);
        EXPECT_EQ(swatch->colorHandler(), nullptr);
        // Painting the parent paints the strip and its swatch as well, now with no channel behind
        // them.
        EXPECT_FALSE(parent.grab().isNull());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), swatch->mapToGlobal(QPoint(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Nothing is checked after the press: the swatch just has to get through it without a
        // channel.
        QApplication::sendEvent(swatch, &press);
    }
}
