// A take through the stand-alone program's own controls, on the drivers
// the program runs on: the software driver of a machine without sound
// (whose silent input still makes a take) and the manual test driver. A
// logged-in main view with a cloud project, a track added with the
// editor's "+" button, the track's "Input", "Record" and the transport's
// "Record", "Play" and "Stop" values as their buttons set them. Where no
// take can start, the status line says why.
#include "audio/zumanualaudiorig.h"
#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"
#include "support/testboxes.h"
#include "support/testmenus.h"
#include "support/testwait.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/covaplugview.h"
#include "cova/shell/covaworkspacetabview.h"
#include "framework/qguivalue.h"
#include "framework/zumenufactory.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "platform/zulumomanualdriver.h"
#include "views/zumediaedittoolbar.h"
#include "views/zuguimovie.h"
#include "views/zumediaprojectview.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace orvanta::test;
using Driver = ZuManualAudioRig::Driver;

namespace {

constexpr int kWorkspaceTab = 3;
// Frames a take runs for: some blocks beyond one drain chunk.
constexpr double kTakeSeconds = 0.5;

class RecordingTest : public ::testing::TestWithParam<Driver>
{
protected:
    static void SetUpTestSuite()
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->writeServiceKey());
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
    }

    void SetUp() override
    {
        ZuSettingsStore::open()->clear();
        ZuCredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());
        m_rig = std::make_unique<ZuManualAudioRig>(0, GetParam());
        ASSERT_TRUE(m_rig->isRunning());
        m_mixer = new ZuAudioMixer(nullptr);
        m_view = std::make_unique<CovaPlugView>(nullptr, true);
        ASSERT_TRUE(logIn(client(), QLatin1String(CloudSession::kAlice)));
        m_view->show();
        m_view->tabStrip()->setCurrentIndex(kWorkspaceTab);
        // A cloud project name is the owner's once.
        static int projects = 0;
        const QString name = QStringLiteral("%1Takes%2")
                                 .arg(GetParam() == Driver::Software ? QStringLiteral("Soft") : QStringLiteral("Hand"))
                                 .arg(++projects);
        ASSERT_NE(client()->createProject(name), nullptr);
        m_project = ZuMediaProjectHandler::instance()->currentProject();
        ASSERT_NE(m_project, nullptr);
        ASSERT_EQ(m_project->nodeName(), name);
    }

    void TearDown() override
    {
        ZuMenuFactory::setRunner({});
        m_view.reset();
        if (m_mixer)
            m_mixer->release();
        m_rig.reset();
        ZuCredentialStore::setInstance(nullptr);
    }

    ZuMediaProjectClient* client() const { return m_view->processObject()->client(); }
    ZuTransport* transport() const { return m_rig->transport(); }

    // A track made as the user makes one: "+", then "Audio".
    ZuMediaTrack* addTrackWithThePlusButton()
    {
        auto* page = qobject_cast<CovaWorkspaceTabView*>(m_view->pages().value(kWorkspaceTab));
        if (!page || !page->projectView())
            return nullptr;
        const QList<ZuMediaTrack*> before = m_project->tracksOfType(ZuMediaTrack::kAudio);
        answerNextBoxWithButton(QStringLiteral("Audio"));
        page->projectView()->toolbar()->addButton()->click();
        const QList<ZuMediaTrack*> after = m_project->tracksOfType(ZuMediaTrack::kAudio);
        return after.size() == before.size() + 1 ? after.last() : nullptr;
    }

    // The track's "Input" button and the entry picked in its menu.
    static void chooseFirstInput(ZuAudioTrackChannel* channel)
    {
        const QStringList entries = ZuMediaDevices::instance()->inputBusEntries(kMediaDeviceAudio, {});
        ASSERT_FALSE(entries.isEmpty());
        const QString entry = entries.first();
        ZuMenuFactory::setRunner([entry](QMenu* menu, const QPoint&) { return findAction(menu, entry); });
        channel->valueByName(QStringLiteral("Input"))->setValue(1.0);
        ZuMenuFactory::setRunner({});
    }

    // A track added with "+", its input chosen and its record button on;
    // null where a step failed.
    ZuMediaTrack* addArmedTrack()
    {
        ZuMediaTrack* track = addTrackWithThePlusButton();
        ZuAudioTrackChannel* channel = track ? track->audioTrackChannel() : nullptr;
        if (!channel)
            return nullptr;
        chooseFirstInput(channel);
        channel->valueByName(QStringLiteral("Record"))->setValue(1.0);
        return track;
    }

    // Record, Play (or Play, Record), a while of audio, Stop: as the
    // transport's buttons do.
    void recordATake(ZuAudioTrackChannel* channel, bool playFirst = false)
    {
        QStringList presses{QStringLiteral("Record"), QStringLiteral("Play")};
        if (playFirst)
            std::swap(presses[0], presses[1]);
        for (const QString& press : presses)
            transport()->valueByName(press)->setValue(1.0);
        if (GetParam() == Driver::Manual) {
            const int blocks = int(kTakeSeconds * m_rig->system()->sampleRate()) / m_rig->blockFrames() + 1;
            ASSERT_TRUE(m_rig->pump(blocks));
        } else if (channel->isRecording()) {
            // The software driver's own clock thread runs the blocks.
            ASSERT_TRUE(spinUntil([channel] { return channel->recordedSeconds() >= kTakeSeconds; }));
        }
        transport()->valueByName(QStringLiteral("Stop"))->setValue(1.0);
    }

    QString statusLine() const { return m_view->statusTextLabel() ? m_view->statusTextLabel()->text() : QString(); }

    std::unique_ptr<ZuManualAudioRig> m_rig;
    ZuAudioMixer* m_mixer = nullptr;
    std::unique_ptr<CovaPlugView> m_view;
    ZuMediaProject* m_project = nullptr;
};

TEST_P(RecordingTest, ArmedTrackRecordPlayStopLeavesAClipItsFileAndOneUndoPoint)
{
    ZuMediaTrack* track = addArmedTrack();
    ASSERT_NE(track, nullptr);
    ZuAudioTrackChannel* channel = track->audioTrackChannel();
    EXPECT_EQ(channel->valueByName(QStringLiteral("Input"))->value(), 1.0);
    const QStringList pointsBefore = m_project->undoPointNames();
    const int indexBefore = m_project->undoIndex();

    recordATake(channel);
    EXPECT_FALSE(channel->isRecording());
    ASSERT_EQ(track->clips().size(), 1);
    ZuMediaClip* clip = track->clips().first();
    EXPECT_GT(clip->duration(), 0.0);
    const QString file = clip->absoluteMediaFilePath();
    EXPECT_TRUE(file.startsWith(m_project->mediaFilePath(1, QString()))) << file.toStdString();
    EXPECT_EQ(QFileInfo(file).completeBaseName(), clip->nodeName());
    // The program reads its take back: a WAV of the input's channels.
    ZuAudioFile* take = ZuMediaProjectHandler::instance()->openAudioFile(file);
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->load());
    EXPECT_EQ(take->channels(), 2);
    EXPECT_GT(take->frameCount(), 0);
    // The clip skips the driver latencies at the take's start.
    EXPECT_NEAR(double(take->frameCount()) / take->sampleRate(), clip->offset() + clip->duration(), 1e-3);
    take->release();
    EXPECT_EQ(m_project->undoPointNames(), pointsBefore + QStringList{QStringLiteral("Record clip ") + clip->nodeName()});
    EXPECT_EQ(m_project->undoIndex(), indexBefore + 1);
}

// Recording switched on while the transport already plays starts the take
// there.
TEST_P(RecordingTest, PlayThenRecordAlsoLeavesAClip)
{
    ZuMediaTrack* track = addArmedTrack();
    ASSERT_NE(track, nullptr);
    const QStringList pointsBefore = m_project->undoPointNames();
    recordATake(track->audioTrackChannel(), true);
    ASSERT_EQ(track->clips().size(), 1);
    EXPECT_TRUE(QFileInfo(track->clips().first()->absoluteMediaFilePath()).isFile());
    EXPECT_EQ(m_project->undoPointNames().size(), pointsBefore.size() + 1);
}

// No input chosen: the transport records, the track does not, and the
// status line tells why instead of nothing.
TEST_P(RecordingTest, WithoutAnInputTheStatusLineSaysWhy)
{
    ZuMediaTrack* track = addTrackWithThePlusButton();
    ASSERT_NE(track, nullptr);
    ZuAudioTrackChannel* channel = track->audioTrackChannel();
    ASSERT_NE(channel, nullptr);
    // A menu left without a pick leaves the button unlit: the button that
    // lit on the press is told of the value going back.
    QGuiValue* input = channel->valueByName(QStringLiteral("Input"));
    QSignalSpy told(input, &QGuiValue::valueChangedSignal);
    ZuMenuFactory::setRunner([](QMenu*, const QPoint&) { return static_cast<QAction*>(nullptr); });
    input->setValue(1.0);
    ZuMenuFactory::setRunner({});
    EXPECT_EQ(input->value(), 0.0);
    EXPECT_EQ(told.count(), 2);

    channel->valueByName(QStringLiteral("Record"))->setValue(1.0);
    const QStringList points = m_project->undoPointNames();
    recordATake(channel);
    EXPECT_TRUE(track->clips().isEmpty());
    EXPECT_EQ(m_project->undoPointNames(), points);
    EXPECT_EQ(statusLine(), QStringLiteral("%1 records nothing: choose its input with the track's Input button.")
                                .arg(channel->nodeName()));

    // With an input the next take runs, and the reason leaves the status line.
    chooseFirstInput(channel);
    recordATake(channel);
    EXPECT_EQ(track->clips().size(), 1);
    EXPECT_TRUE(statusLine().isEmpty()) << statusLine().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordingTest, ::testing::Values(Driver::Software, Driver::Manual),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::Software ? "Software" : "Manual";
                         });

} // namespace
