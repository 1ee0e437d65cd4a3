// The audio track channel: routing of the input and the player, takes
// written from the record ring (whole chunks by the idle pass, the rest at
// stop), short and empty takes, ring overruns, live peaks, names that could
// leave the media folder, removal from the mixer, and recordings through
// the manual driver and under a concurrent stop.
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zulumo.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/zumediafile.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "audio/zuclock.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zumenufactory.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zuregistry.h"
#include "support/testaudiotrack.h"
#include "support/testenv.h"
#include "support/testmenus.h"
#include "support/testnodes.h"
#include "support/testwait.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>

using namespace orvanta::test;

namespace {

constexpr double kRate = 48000.0;
constexpr int kChunk = ZuAudioTrackChannel::kDrainChunkFrames;
constexpr int kStereo = 2;
constexpr int kCodeBits = 13;
constexpr qint64 kCodeMask = (1 << kCodeBits) - 1;
constexpr int kCodeOffset = 1 << kCodeBits;
constexpr float kFullScale = 32768.0f;

// The test signal: frame n carries n's low 13 bits on channel 0 and the next
// 13 on channel 1, each as a value in [0.25, 0.5), so every sample is exact
// and its 16-bit form gives n back.
float codedSample(qint64 n, int channel)
{
    const qint64 bits = (n >> (channel * kCodeBits)) & kCodeMask;
    return float(bits + kCodeOffset) / kFullScale;
}

// A saw from -1 to nearly 1 and back, for the peaks.
float sawSample(qint64 n, int channel)
{
    constexpr int kPeriod = 600;
    const float x = float(n % kPeriod) / float(kPeriod / 2) - 1.0f;
    return channel == 0 ? x : -0.5f * x;
}

using Signal = float (*)(qint64 n, int channel);

// A stereo source that plays a signal from frame 0 on, one block per cycle.
class SignalSource : public ZuAudioProcess
{
public:
    explicit SignalSource(Signal signal = codedSample)
        : m_signal(signal)
    {
        setBusType(kBusTypeStereo, kStereo);
    }

    // Audio thread.
    bool process() override
    {
        if (!needsProcessing())
            return hasOutput();
        ZuAudioBuffer* out = output();
        const qint64 first = m_next.load();
        for (int c = 0; c < out->channelCount(); ++c) {
            float* samples = out->channel(c);
            for (int i = 0; i < out->frameCount(); ++i)
                samples[i] = m_signal(first + i, c);
        }
        m_next.store(first + out->frameCount());
        return finishProcessing(true);
    }

    // The frame the next block begins with.
    qint64 next() const { return m_next.load(); }

private:
    Signal m_signal;
    std::atomic<qint64> m_next{0};
};

// A player that counts its refills.
class CountingPlayer : public ZuAudioProcess
{
public:
    void idleWork() override { refills.fetch_add(1); }
    std::atomic<int> refills{0};
};

// Resolves "AudioRecord" to the test's media folder.
class RecordFolderApplication : public ZuApplication
{
public:
    QString pathFor(const QString& name, const QString& text) override
    {
        if (name != QLatin1String("AudioRecord"))
            return ZuApplication::pathFor(name, text);
        lastText = text;
        return folder;
    }
    QString folder;
    QString lastText;
};

// Keeps the names of its undo points.
class UndoProject : public ZuMediaProject
{
public:
    void addUndoPoint(const QString& name) override { undoPoints << name; }
    QStringList undoPoints;
};

// What a WAV file holds, read without the program's reader.
struct Wave
{
    bool ok = false;
    int format = 0;
    int channels = 0;
    int bits = 0;
    quint32 rate = 0;
    QByteArray data;
    qint64 frames() const { return channels > 0 && bits > 0 ? data.size() / (channels * bits / 8) : 0; }
};

quint32 le32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

Wave readWave(const QString& path)
{
    Wave wave;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wave;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wave;
    bool haveFormat = false;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = le32(bytes, at + 4);
        if (at + 8 + size > bytes.size())
            return wave;
        if (id == "fmt ") {
            wave.format = le16(bytes, at + 8);
            wave.channels = le16(bytes, at + 10);
            wave.rate = le32(bytes, at + 12);
            wave.bits = le16(bytes, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            wave.data = bytes.mid(at + 8, int(size));
            wave.ok = haveFormat;
            return wave;
        }
        at += 8 + int(size + (size & 1));
    }
    return wave;
}

// The 16-bit WAV samples of frames [first, first + count) of a signal.
QByteArray sixteenBit(Signal signal, qint64 first, qint64 count)
{
    std::vector<std::vector<float>> planes(kStereo, std::vector<float>(size_t(count)));
    for (int c = 0; c < kStereo; ++c)
        for (qint64 i = 0; i < count; ++i)
            planes[size_t(c)][size_t(i)] = signal(first + i, c);
    float* pointers[kStereo] = {planes[0].data(), planes[1].data()};
    QByteArray bytes(int(count * kStereo * 2), '\0');
    ZuAudioFile::writeConverter(ZuAudioFile::kSample16, false)(bytes.data(), pointers, count, kStereo, 0);
    return bytes;
}

qint16 sampleAt(const QByteArray& data, qint64 frame, int channel)
{
    return qint16(le16(data, int((frame * kStereo + channel) * 2)));
}

// The frame of coded-signal samples as the 16-bit writer left them.
qint64 codedFrame(const QByteArray& data, qint64 frame)
{
    qint64 n = 0;
    for (int c = kStereo - 1; c >= 0; --c) {
        // The writer scales by 32767 and truncates: code k became k - 1.
        const qint64 code = sampleAt(data, frame, c) + 1 - kCodeOffset;
        n = (n << kCodeBits) | (code & kCodeMask);
    }
    return n;
}

// The files below the folder that are not among those of before.
QStringList filesAddedBelow(const QString& folder, const QStringList& before)
{
    QStringList added = filesBelow(folder);
    for (const QString& old : before)
        added.removeAll(old);
    return added;
}

// A project with one audio track whose channel is realised into the mixer,
// and a media folder for its takes. The owner makes the engine around it.
struct RecordingProject
{
    void build(const QString& mediaFolder)
    {
        application = std::make_unique<RecordFolderApplication>();
        application->folder = mediaFolder;
        handler = new ZuMediaProjectHandler(nullptr, nullptr);
        project = new UndoProject;
        project->mediaIds().projectID = kProjectId;
        project->retain();
        handler->setProject(project);
        root = new ZuMediaTrack(ZuMediaTrack::kFolder);
        project->addChild(root);
        track = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        channel = track->audioTrackChannel();
    }

    // The project goes first: its channel leaves the mixer's idle thread
    // before the controller takes the media pool with it.
    void release()
    {
        if (handler)
            handler->closeProject();
        if (project)
            NodeDeleter()(project);
        project = nullptr;
        if (handler) {
            handler->release();
            handler = nullptr;
        }
        application.reset();
    }

    static constexpr quint64 kProjectId = 77;
    std::unique_ptr<RecordFolderApplication> application;
    ZuMediaProjectHandler* handler = nullptr;
    UndoProject* project = nullptr;
    ZuMediaTrack* root = nullptr;
    ZuMediaTrack* track = nullptr;
    ZuAudioTrackChannel* channel = nullptr;
};

// The engine over the test driver; blocks run on the test's thread. Takes
// are recorded as an offline render does, with the export mark set, so the
// mixer thread leaves the ring alone and the test drains it itself.
class TrackChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.isValid());
        m_folder = m_sandbox.filePath(QStringLiteral("project/audio"));
        system = std::make_unique<ZuTestAudioSys>();
        system->start();
        transport = new ZuTransport;
        mixer = new ZuAudioMixer(nullptr);
        mixer->createDefaultOutput();
        m_project.build(m_folder);
        channel = m_project.channel;
        track = m_project.track;
        ASSERT_NE(channel, nullptr);
        source = new SignalSource;
        channel->setInputSource(source);
    }

    void TearDown() override
    {
        if (transport)
            transport->stopAndRewind();
        delete source;
        m_project.release();
        mixer->release();
        transport->release();
        system.reset();
    }

    QGuiValue* value(int id) { return channel->valueById(id); }
    void arm(bool on) { value(ZuAudioTrackChannel::RecordId)->setValue(on ? 1.0 : 0.0); }

    // Arms, switches the transport's recording on and starts an offline
    // render at the given second.
    void startTake(double seconds = 0.0)
    {
        arm(true);
        transport->setRecording(true);
        transport->startAt(seconds);
    }
    void stopTake() { transport->stopAndRewind(); }

    void runBlocks(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(system->testDevice()->runBlock());
    }
    void drain() { mixer->exportIdleWork(); }

    int blockFrames() const { return system->blockSize(); }
    QStringList takes() const { return filesBelow(m_sandbox.path()); }
    // The takes that are not among those of before.
    QStringList takesSince(const QStringList& before) const { return filesAddedBelow(m_sandbox.path(), before); }
    QStringList undoPoints() const { return m_project.project->undoPoints; }

    QTemporaryDir m_sandbox;
    QString m_folder;
    std::unique_ptr<ZuTestAudioSys> system;
    ZuTransport* transport = nullptr;
    ZuAudioMixer* mixer = nullptr;
    RecordingProject m_project;
    ZuAudioTrackChannel* channel = nullptr;
    ZuMediaTrack* track = nullptr;
    SignalSource* source = nullptr;
};

TEST_F(TrackChannelTest, ArmingRoutesTheInputAndOnlyARecordingTransportStartsATake)
{
    ZuAudioProcess* player = channel->trackPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(channel->sources(0), QList<ZuAudioProcess*>{player});
    EXPECT_EQ(value(ZuAudioTrackChannel::InputId)->value(), 1.0);
    EXPECT_EQ(channel->channelType(), ZuAudioChannel::kTypeAudioTrack);
    EXPECT_TRUE(channel->isMetering());

    arm(true);
    EXPECT_TRUE(channel->sources(0).contains(source));
    EXPECT_TRUE(channel->sources(0).contains(player));
    EXPECT_FALSE(channel->isRecording());

    // Recording switched on while stopped starts nothing; starting does.
    transport->setRecording(true);
    EXPECT_FALSE(channel->isRecording());
    transport->startAt(0.0);
    EXPECT_TRUE(channel->isRecording());
    EXPECT_EQ(m_project.application->lastText, QString::number(player->index()));
    stopTake();
    EXPECT_FALSE(channel->isRecording());

    arm(false);
    EXPECT_EQ(channel->sources(0), QList<ZuAudioProcess*>{player});

    // Playing without the transport's recording switch records nothing.
    arm(true);
    transport->startAt(0.0);
    EXPECT_FALSE(channel->isRecording());
    EXPECT_TRUE(takes().isEmpty());
}

TEST_F(TrackChannelTest, TakeIsTheInputInSixteenBitsAndBecomesAClipWhereItBegan)
{
    QSignalSpy added(track, &ZuMediaTrack::trackChanged);
    startTake(2.0);
    const qint64 first = source->next();
    runBlocks(10);
    drain();
    stopTake();
    const qint64 frames = 10 * blockFrames();

    const QStringList files = takes();
    ASSERT_EQ(files.size(), 1);
    const QFileInfo info(files.first());
    EXPECT_EQ(info.absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Track 1_\\d{6}_\\d{6}\\.wav$")).match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    const Wave wave = readWave(files.first());
    ASSERT_TRUE(wave.ok);
    EXPECT_EQ(wave.format, 1);
    EXPECT_EQ(wave.bits, 16);
    EXPECT_EQ(wave.channels, kStereo);
    EXPECT_EQ(wave.rate, quint32(kRate));
    EXPECT_EQ(wave.frames(), frames);
    EXPECT_TRUE(wave.data == sixteenBit(codedSample, first, frames));

    const QList<ZuMediaClip*> clips = track->clips();
    ASSERT_EQ(clips.size(), 1);
    ZuMediaClip* clip = clips.first();
    EXPECT_EQ(clip->mediaType(), ZuMediaFile::kAudio);
    EXPECT_EQ(clip->nodeName(), info.completeBaseName());
    EXPECT_DOUBLE_EQ(clip->time(), 2.0);
    EXPECT_DOUBLE_EQ(clip->duration(), double(frames) / kRate);
    EXPECT_EQ(QFileInfo(clip->absoluteMediaFilePath()).canonicalFilePath(), info.canonicalFilePath());
    EXPECT_TRUE(clip->selected());
    EXPECT_EQ(clip->mediaIds().projectID, RecordingProject::kProjectId);
    EXPECT_NE(clip->mediaIds().mediaID, 0u);
    EXPECT_EQ(undoPoints(), QStringList{QStringLiteral("Record clip ") + info.completeBaseName()});
    EXPECT_GE(added.count(), 1);
}

TEST_F(TrackChannelTest, EveryTakeWithFramesKeepsThemAllAndAnEmptyOneLeavesNothing)
{
    // Frames are counted in chunks of the drain and blocks of the device.
    struct Case
    {
        const char* name;
        int blocks;
        int drainsBetween;
    };
    const Case cases[] = {
        {"no frames", 0, 0},
        {"one block, shorter than a chunk", 1, 0},
        {"short take with a drain that finds no whole chunk", 3, 1},
        {"one chunk, written by the stop", kChunk / 1024, 0},
        {"one chunk drained, then a tail", kChunk / 1024 + 2, 1},
        {"two chunks drained one by one", 2 * kChunk / 1024, 2},
    };
    ASSERT_EQ(blockFrames(), 1024);
    int clips = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = takes();
        startTake();
        const qint64 first = source->next();
        for (int d = 0; d < c.drainsBetween; ++d) {
            runBlocks(c.blocks / c.drainsBetween);
            drain();
        }
        runBlocks(c.blocks - (c.drainsBetween ? c.drainsBetween * (c.blocks / c.drainsBetween) : 0));
        stopTake();
        const qint64 frames = qint64(c.blocks) * blockFrames();
        const QStringList added = takesSince(before);
        if (frames == 0) {
            EXPECT_TRUE(added.isEmpty());
            EXPECT_EQ(track->clips().size(), clips);
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        const Wave wave = readWave(added.first());
        ASSERT_TRUE(wave.ok);
        EXPECT_EQ(wave.frames(), frames);
        EXPECT_TRUE(wave.data == sixteenBit(codedSample, first, frames));
        ASSERT_EQ(track->clips().size(), ++clips);
        EXPECT_DOUBLE_EQ(track->clips().last()->duration(), double(frames) / kRate);
    }
    EXPECT_EQ(undoPoints().size(), clips);
}

TEST_F(TrackChannelTest, LivePeaksGrowWithEveryWrittenChunkAndTellTheTrack)
{
    delete source;
    source = new SignalSource(sawSample);
    channel->setInputSource(source);
    QSignalSpy told(track, &ZuMediaTrack::trackChanged);
    startTake(1.0);
    EXPECT_EQ(channel->recordStartSeconds(), -1.0);
    EXPECT_EQ(channel->recordedSeconds(), 0.0);
    const qint64 first = source->next();
    runBlocks(2 * kChunk / blockFrames());
    EXPECT_DOUBLE_EQ(channel->recordStartSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(channel->recordedSeconds(), 2.0 * kChunk / kRate);

    // One chunk: 32 groups of 256 frames, two bytes each; the track hears
    // once every ten groups per chunk.
    const auto expectPeaks = [&](int chunks) {
        constexpr int kGroup = ZuAudioTrackChannel::kPeakGroupFrames;
        std::lock_guard<std::mutex> peaks(channel->peakMutex());
        const QList<QByteArray>& live = channel->livePeaks();
        ASSERT_EQ(live.size(), kStereo);
        for (int c = 0; c < kStereo; ++c) {
            QByteArray expected;
            for (qint64 g = 0; g < chunks * kChunk / kGroup; ++g) {
                float low = 0.0f;
                float high = 0.0f;
                for (qint64 n = first + g * kGroup; n < first + (g + 1) * kGroup; ++n) {
                    low = std::min(low, sawSample(n, c));
                    high = std::max(high, sawSample(n, c));
                }
                expected.append(char(int(-low * 255.0f) & 0xFF));
                expected.append(char(int(high * 255.0f) & 0xFF));
            }
            EXPECT_TRUE(live.at(c) == expected) << "channel " << c;
        }
    };
    told.clear();
    drain();
    expectPeaks(2);
    EXPECT_EQ(told.count(), 0);
    // The mixer's meter tick tells the track on the GUI thread.
    channel->meterTick(float(ZuAudioMixer::kMeterFalloff));
    EXPECT_EQ(told.count(), 2);

    stopTake();
    std::lock_guard<std::mutex> peaks(channel->peakMutex());
    EXPECT_TRUE(channel->livePeaks().isEmpty());
    EXPECT_EQ(channel->recordStartSeconds(), -1.0);
    EXPECT_EQ(channel->recordedSeconds(), -1.0);
}

TEST_F(TrackChannelTest, RingOverrunIsCountedAndNoWaitingFrameIsOverwritten)
{
    startTake();
    const qint64 first = source->next();
    // Four seconds at 48000 Hz round up to 24 chunks.
    const qint64 ring = 24 * kChunk;
    const int blocks = int(ring / blockFrames());
    runBlocks(blocks + 5);
    EXPECT_EQ(channel->overrunFrames(), 5 * blockFrames());
    stopTake();
    const QStringList files = takes();
    ASSERT_EQ(files.size(), 1);
    const Wave wave = readWave(files.first());
    EXPECT_EQ(wave.frames(), ring);
    EXPECT_TRUE(wave.data == sixteenBit(codedSample, first, ring));
}

TEST_F(TrackChannelTest, TrackNamesFromADocumentStayInsideTheMediaFolder)
{
    const QString names[] = {
        QStringLiteral("../../escape"), QStringLiteral(".."), QStringLiteral("."),
        QStringLiteral("/tmp/absolute"), QStringLiteral("sub/dir\\name"), QString(),
    };
    QStringList seen;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        channel->setName(name);
        EXPECT_EQ(channel->trackPlayer()->nodeName(), name);
        startTake();
        runBlocks(1);
        stopTake();
        const QStringList files = takesSince(seen);
        ASSERT_EQ(files.size(), 1);
        seen << files;
        EXPECT_EQ(QFileInfo(files.first()).canonicalPath(), QFileInfo(m_folder).canonicalFilePath());
        EXPECT_FALSE(track->clips().last()->nodeName().contains(QLatin1Char('/')));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute")));
}

TEST_F(TrackChannelTest, RemovedTrackLeavesMixerStereoOutIdlePassAndTransport)
{
    ZuAudioChannel* stereoOut = mixer->defaultOutputChannel();
    ASSERT_NE(stereoOut, nullptr);
    EXPECT_TRUE(stereoOut->sources(0).contains(channel));
    EXPECT_TRUE(mixer->idleClients().contains(channel));
    startTake();
    runBlocks(1);

    // Kept alive by a reference, as the mixer's would keep it.
    channel->retain();
    m_project.root->removeSubTrack(track);
    EXPECT_FALSE(channel->isRecording());
    EXPECT_FALSE(mixer->channels().contains(channel));
    EXPECT_FALSE(stereoOut->sources(0).contains(channel));
    EXPECT_FALSE(mixer->idleClients().contains(channel));
    EXPECT_EQ(takes().size(), 1);
    EXPECT_EQ(channel->track(), nullptr);

    // The transport no longer reaches it.
    stopTake();
    arm(true);
    transport->setRecording(true);
    transport->startAt(0.0);
    EXPECT_FALSE(channel->isRecording());
    channel->release();
}

TEST_F(TrackChannelTest, InputIsFoundAgainByNameAndAChoiceReplacesIt)
{
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    const QStringList entries = devices->inputBusEntries(kMediaDeviceAudio, {});
    ASSERT_FALSE(entries.isEmpty());
    const QString entry = entries.first();

    // A choice from the menu.
    ZuMenuFactory::setRunner([&](QMenu* menu, const QPoint&) { return findAction(menu, entry); });
    value(ZuAudioTrackChannel::InputId)->setValue(0.0);
    ZuMenuFactory::setRunner({});
    ZuAudioProcess* bus = channel->inputSource();
    ASSERT_NE(bus, nullptr);
    EXPECT_NE(bus, source);
    EXPECT_EQ(channel->inputSourceName(), entry);
    EXPECT_EQ(value(ZuAudioTrackChannel::InputId)->value(), 1.0);
    EXPECT_FALSE(channel->sources(0).contains(source));

    // The name persists; a new channel finds the bus by it when it attaches.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("node"));
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    channel->writeProperties(element, properties);
    EXPECT_EQ(properties.attribute(QStringLiteral("InputSource")), entry);
    auto* copy = new ZuAudioTrackChannel;
    copy->readProperties(element, properties);
    EXPECT_EQ(copy->inputSourceName(), entry);
    EXPECT_EQ(copy->inputSource(), nullptr);
    copy->attach();
    EXPECT_EQ(copy->inputSource(), bus);
    copy->detach();
    copy->release();

    // The bus goes with its driver; the name stays, and finds the bus of the
    // first driver again when it comes back.
    ASSERT_TRUE(system->selectDriver(1));
    EXPECT_EQ(channel->inputSource(), nullptr);
    EXPECT_EQ(channel->inputSourceName(), entry);
    ASSERT_TRUE(system->selectDriver(0));
    ASSERT_NE(channel->inputSource(), nullptr);
    EXPECT_EQ(channel->inputSource()->displayName(true), entry);
    EXPECT_EQ(value(ZuAudioTrackChannel::InputId)->value(), 1.0);

    // A source that is deleted is forgotten.
    channel->setInputSource(source);
    arm(true);
    EXPECT_TRUE(channel->sources(0).contains(source));
    delete source;
    source = nullptr;
    EXPECT_EQ(channel->inputSource(), nullptr);
    EXPECT_EQ(channel->sources(0), QList<ZuAudioProcess*>{channel->trackPlayer()});
    EXPECT_EQ(value(ZuAudioTrackChannel::InputId)->value(), 0.0);
}

TEST_F(TrackChannelTest, IdlePassRefillsThePlayerAndAnAddedSourceBecomesIt)
{
    auto* player = new CountingPlayer;
    channel->addSource(player, true, 3);
    EXPECT_EQ(channel->trackPlayer(), player);
    EXPECT_EQ(channel->sources(0), QList<ZuAudioProcess*>{player});
    startTake();
    drain();
    // The mixer's own idle thread may have passed as well.
    EXPECT_GE(player->refills.load(), 1);
}

TEST_F(TrackChannelTest, NameSelectionColourAndConditionsReachTheTrack)
{
    track->setOwner(QStringLiteral("ann"));
    m_project.project->setCurrentUserName(QStringLiteral("bob"));
    const struct
    {
        const char* condition;
        bool expected;
    } conditions[] = {{"audioTrackChannel", true}, {"audioTrackChannelAccess", false}, {"other", false}};
    for (const auto& c : conditions)
        EXPECT_EQ(channel->checkCondition(QLatin1String(c.condition)), c.expected) << c.condition;
    EXPECT_FALSE(channel->canEditColor());
    m_project.project->setCurrentUserName(QStringLiteral("ann"));
    EXPECT_TRUE(channel->checkCondition(QStringLiteral("audioTrackChannelAccess")));
    EXPECT_EQ(channel->colorHandler(), static_cast<IZuColorHandler*>(channel));

    auto* clip = new ZuMediaClip(ZuMediaFile::kAudio);
    track->addClip(clip);
    channel->setColor(Qt::green);
    EXPECT_EQ(track->color(), QColor(Qt::green));
    EXPECT_EQ(clip->color(), QColor(Qt::green));
    EXPECT_EQ(channel->color(), QColor(Qt::green));

    QGuiValue* name = value(ZuAudioChannel::NameId);
    name->setText(QStringLiteral("Vocals"));
    name->setValue(1.0);
    EXPECT_EQ(name->value(), 0.0);
    EXPECT_EQ(channel->nodeName(), QStringLiteral("Vocals"));
    EXPECT_EQ(track->nodeName(), QStringLiteral("Vocals"));
    EXPECT_EQ(channel->trackPlayer()->nodeName(), QStringLiteral("Vocals"));
    // Naming the channel after its track again is no edit.
    channel->setName(QStringLiteral("Vocals"));
    EXPECT_EQ(undoPoints(), (QStringList{QStringLiteral("Color changed"), QStringLiteral("Track Name Changed")}));

    channel->setSelected(true);
    EXPECT_TRUE(track->selected());

    // Without a track: red, and nothing to colour.
    ZuAudioTrackChannel bare;
    EXPECT_EQ(bare.color(), QColor(255, 0, 0));
    EXPECT_FALSE(bare.canEditColor());
}

// The strip over a fake audio track: no project, no track, no clip. Takes
// are recorded as in TrackChannelTest.
class FakeTrackChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.isValid());
        m_application = std::make_unique<RecordFolderApplication>();
        m_application->folder = m_sandbox.filePath(QStringLiteral("takes"));
        system = std::make_unique<ZuTestAudioSys>();
        system->start();
        transport = new ZuTransport;
        mixer = new ZuAudioMixer(nullptr);
        mixer->createDefaultOutput();
        channel = new ZuAudioTrackChannel;
        channel->setTrackPlayer(new ZuAudioTrackPlayer(&track));
        channel->attach();
        source = new SignalSource;
        channel->setInputSource(source);
    }

    void TearDown() override
    {
        transport->stopAndRewind();
        delete source;
        channel->release();
        mixer->release();
        transport->release();
        system.reset();
        m_application.reset();
    }

    QTemporaryDir m_sandbox;
    std::unique_ptr<RecordFolderApplication> m_application;
    std::unique_ptr<ZuTestAudioSys> system;
    ZuTransport* transport = nullptr;
    ZuAudioMixer* mixer = nullptr;
    ZuAudioTrackChannel* channel = nullptr;
    SignalSource* source = nullptr;
    FakeAudioTrack track;
};

TEST_F(FakeTrackChannelTest, TakesPeaksAndEditsReachTheTrack)
{
    ASSERT_EQ(channel->track(), &track);
    channel->valueById(ZuAudioTrackChannel::RecordId)->setValue(1.0);
    transport->setRecording(true);
    transport->startAt(1.5);
    ASSERT_TRUE(channel->isRecording());
    const qint64 first = source->next();
    const qint64 frames = 2 * kChunk;
    for (qint64 done = 0; done < frames; done += system->blockSize())
        ASSERT_TRUE(system->testDevice()->runBlock());
    mixer->exportIdleWork();
    channel->meterTick(float(ZuAudioMixer::kMeterFalloff));
    EXPECT_EQ(track.peakNotices, 2);
    transport->stopAndRewind();

    ASSERT_EQ(track.takes.size(), 1u);
    const FakeAudioTrack::Take& take = track.takes.front();
    EXPECT_DOUBLE_EQ(take.start, 1.5);
    EXPECT_DOUBLE_EQ(take.duration, double(frames) / kRate);
    EXPECT_EQ(QFileInfo(take.path).absolutePath(), QFileInfo(m_application->folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(take.path).fileName().startsWith(QStringLiteral("Fake_")));
    const Wave wave = readWave(take.path);
    ASSERT_TRUE(wave.ok);
    EXPECT_TRUE(wave.data == sixteenBit(codedSample, first, frames));

    channel->setColor(Qt::green);
    EXPECT_EQ(track.color, QColor(Qt::green));
    EXPECT_EQ(channel->color(), QColor(Qt::green));
    for (bool editable : {true, false}) {
        track.editable = editable;
        EXPECT_EQ(channel->canEditColor(), editable);
        EXPECT_EQ(channel->checkCondition(QStringLiteral("audioTrackChannelAccess")), editable);
    }
    QGuiValue* name = channel->valueById(ZuAudioChannel::NameId);
    name->setText(QStringLiteral("Vocals"));
    name->setValue(1.0);
    EXPECT_EQ(track.renames, QStringList{QStringLiteral("Vocals")});
    EXPECT_EQ(channel->trackPlayer()->nodeName(), QStringLiteral("Vocals"));
    channel->setSelected(true);
    EXPECT_TRUE(track.selected);

    // A track that is gone is no longer reached.
    track.dropOwner();
    EXPECT_EQ(channel->track(), nullptr);
    EXPECT_EQ(channel->color(), QColor(255, 0, 0));
    EXPECT_FALSE(channel->canEditColor());
}

// Threads that repeat a step until stopped, at the latest when it goes.
struct Loops
{
    ~Loops() { stop(); }
    void run(std::function<void()> step)
    {
        threads.emplace_back([this, step] {
            while (!quit.load())
                step();
        });
    }
    void stop()
    {
        quit.store(true);
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }
    std::atomic<bool> quit{false};
    std::vector<std::thread> threads;
};

// The stop races the idle pass's writes: an audio thread renders without a
// pause while the mixer thread and a second thread run idle passes, and the
// test stops each take at a moment of its own.
TEST_F(TrackChannelTest, StopDuringDrainsWritesEveryRecordedFrameExactlyOnce)
{
    constexpr int kTakes = 12;
    Loops loops;
    // Paced, so that the writer mostly keeps up.
    loops.run([this] {
        system->testDevice()->runBlock();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    loops.run([this] { mixer->threadWork(); });
    std::mt19937 random(25);
    std::uniform_int_distribution<int> frames(1, 6 * kChunk);
    arm(true);
    for (int take = 0; take < kTakes; ++take) {
        SCOPED_TRACE(take);
        const QStringList before = takes();
        transport->setRecording(true);
        transport->start(0.0);
        ASSERT_TRUE(channel->isRecording());
        const double wanted = frames(random) / kRate;
        ASSERT_TRUE(spinUntil([&] { return channel->recordedSeconds() >= wanted; }));
        transport->stop();
        ASSERT_FALSE(channel->isRecording());
        const qint64 lost = channel->overrunFrames();

        const QStringList added = takesSince(before);
        ASSERT_EQ(added.size(), 1);
        const Wave wave = readWave(added.first());
        ASSERT_TRUE(wave.ok);
        ASSERT_GE(wave.frames(), qint64(wanted * kRate));
        // Frames in order, each once; only whole blocks the ring had no
        // room for may be missing.
        qint64 gaps = 0;
        for (qint64 i = 1; i < wave.frames(); ++i) {
            const qint64 step = codedFrame(wave.data, i) - codedFrame(wave.data, i - 1);
            ASSERT_GE(step, 1) << "frame " << i;
            gaps += step - 1;
        }
        EXPECT_LE(gaps, lost);
        EXPECT_EQ(gaps % blockFrames(), 0);
        EXPECT_EQ(wave.frames() % blockFrames(), 0);
    }
    loops.stop();
    EXPECT_EQ(track->clips().size(), kTakes);
}

// Takes go where the location "AudioRecord" says, which the main view
// resolves to the open project's audio folder of its owner: whatever the
// owner's name (a document brings it), the take lies in that folder.
TEST_F(TrackChannelTest, TakesStayInsideTheProjectWhateverTheOwnersName)
{
    const QString projectFolder = m_sandbox.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(projectFolder));
    ZuMediaProject* project = m_project.project;
    project->setProjectFolder(projectFolder);
    const QString audio = QFileInfo(projectFolder + QStringLiteral("/audio")).absoluteFilePath();
    for (const char* owner : {"..", "../../x", "/abs", "a/b", "", "Bob"}) {
        SCOPED_TRACE(owner);
        project->setOwner(QString::fromUtf8(owner));
        m_project.application->folder = project->mediaFilePath(ZuMediaFile::kAudio, QString());
        const QStringList before = takes();
        startTake();
        runBlocks(2);
        stopTake();
        const QStringList added = takesSince(before);
        ASSERT_EQ(added.size(), 1);
        const QString place = QFileInfo(added.first()).absolutePath();
        EXPECT_TRUE(place == audio || QFileInfo(place).absolutePath() == audio) << place.toStdString();
    }
}

// The level of levelSample, set by the test before a take.
float g_level = 0.0f;

float levelSample(qint64, int)
{
    return g_level;
}

// Peaks of an input beyond full scale are full scale, as in the peak files;
// they never wrap around to small values.
TEST_F(TrackChannelTest, LivePeaksLimitLoudInputToFullScale)
{
    const struct
    {
        float level;
        int lowByte; // 255 times the group's lowest sample, negated
        int highByte; // 255 times its highest
    } cases[] = {{0.5f, 0, 127}, {1.0f, 0, 255}, {1.5f, 0, 255}, {4.0f, 0, 255}, {-1.5f, 255, 0}, {-0.25f, 63, 0}};
    delete source;
    source = new SignalSource(levelSample);
    channel->setInputSource(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        g_level = c.level;
        startTake();
        runBlocks(kChunk / blockFrames());
        drain();
        {
            std::lock_guard<std::mutex> peaks(channel->peakMutex());
            ASSERT_FALSE(channel->livePeaks().isEmpty());
            const QByteArray& live = channel->livePeaks().first();
            ASSERT_GE(live.size(), 2);
            EXPECT_EQ(quint8(live.at(0)), c.lowByte);
            EXPECT_EQ(quint8(live.at(1)), c.highByte);
        }
        stopTake();
    }
}

// --- A take cut by a crash -------------------------------------------------------

// Set for the child process of the crash test: the folder its take goes to.
const char* const kCrashChildFolder = "ORVANTA_TAKE_CRASH_FOLDER";
const QByteArray kCrashChildReport("take-header ");
constexpr double kCrashChildSeconds = 1.5;

// The child of the crash test: records through the channel's own path (the
// idle passes drain the ring into the take) until 1.5 s are written, tells
// its parent what the take's header says, and waits to be killed.
TEST_F(TrackChannelTest, ChildRecordsUntilKilled)
{
    const QString folder = qEnvironmentVariable(kCrashChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of TakeCutByAKillReadsUpToItsLastHeader";
    m_project.application->folder = folder;
    startTake();
    const qint64 first = source->next();
    while (source->next() - first < qint64(kCrashChildSeconds * kRate)) {
        runBlocks(1);
        drain();
    }
    const QStringList files = filesBelow(folder);
    ASSERT_EQ(files.size(), 1);
    const Wave wave = readWave(files.first());
    std::printf("%s%lld %lld\n", kCrashChildReport.constData(), static_cast<long long>(first),
                static_cast<long long>(wave.frames()));
    std::fflush(stdout);
    // The take stays open until the parent kills the process.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A take whose process is killed: every reader finds the frames up to the
// take's last header update, which came at least once per second of audio.
TEST(TakeCrash, TakeCutByAKillReadsUpToItsLastHeader)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCrashChildFolder), folder.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrackChannelTest.ChildRecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray report;
    QByteArray output;
    ASSERT_TRUE(spinUntil([&] {
        child.waitForReadyRead(10);
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(kCrashChildReport))
                report = line.mid(kCrashChildReport.size());
        }
        return !report.isEmpty() || child.state() == QProcess::NotRunning;
    }, 120000)) << output.constData();
    child.kill();
    child.waitForFinished();
    const QList<QByteArray> numbers = report.split(' ');
    ASSERT_EQ(numbers.size(), 2) << output.constData();
    const qint64 first = numbers.at(0).toLongLong();
    const qint64 header = numbers.at(1).toLongLong();

    const QStringList files = filesBelow(folder.path());
    ASSERT_EQ(files.size(), 1);
    // One update per second of audio: the header counts at least one second.
    EXPECT_GE(header, qint64(kRate));
    EXPECT_LE(header, qint64(kCrashChildSeconds * kRate));
    const Wave wave = readWave(files.first());
    ASSERT_TRUE(wave.ok);
    EXPECT_EQ(wave.frames(), header);
    EXPECT_TRUE(wave.data == sixteenBit(codedSample, first, header));

    std::unique_ptr<ZuAudioFile> ours(ZuAudioFile::create(files.first(), nullptr));
    ASSERT_TRUE(ours && ours->load());
    EXPECT_EQ(ours->frameCount(), header);
    std::vector<std::vector<float>> samples(kStereo, std::vector<float>(size_t(header)));
    float* pointers[kStereo] = {samples[0].data(), samples[1].data()};
    ASSERT_TRUE(ours->readFrames(pointers, 0, header, nullptr));
    for (qint64 i = 0; i < header; i += header / 7)
        EXPECT_EQ(samples[1][size_t(i)], float(qint16(sampleAt(wave.data, i, 1))) / kFullScale) << i;
}

// --- Through the manual driver ------------------------------------------------

std::shared_ptr<const ZuRegistry> g_registry;

ZuAbstractAudio* makeLumo(IAudioClient* client)
{
    return new ZuLumo(client, nullptr, g_registry);
}

// Transport frames as the test sets them, readable from the audio thread.
class SteppedClock : public ZuClock
{
public:
    qint64 clockSamplePosition() override { return position.load(); }
    std::atomic<qint64> position{0};
};

class ManualDriverRecordingTest : public testing::Test
{
protected:
    static constexpr int kInputLatency = 96;
    static constexpr int kOutputLatency = 160;

    void SetUp() override
    {
        ZuLumoStandInDriver::Setup setup = ZuLumoManualDriver::defaults();
        setup.inputLatency = kInputLatency;
        setup.outputLatency = kOutputLatency;
        ZuLumoManualDriver::setNextSetup(setup);
        const QString registry = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile file(registry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Manual]\n"
                   "CLSID={00000000-0000-0000-0000-000000000001}\n"
                   "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32]\n"
                   "@=builtin:manual\n");
        file.close();
        g_registry = std::make_shared<const ZuRegistry>(QStringList{registry});
        ZuAudioSysApp::setDeviceFactory(&makeLumo);
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("orvanta.ini")), QSettings::IniFormat);
        m_settings->setValue(QStringLiteral("audio/driver"), QStringLiteral("Manual"));
        system = ZuAudioSys::create(0, *m_settings, true, nullptr);
        ASSERT_NE(system, nullptr);
        system->resume();
        ASSERT_NE(ZuLumoManualDriver::current(), nullptr);
        // Made after the audio system, so the transport keeps the test's clock.
        transport = new ZuTransport;
        clock = new SteppedClock;
        transport->setClock(clock);
        mixer = new ZuAudioMixer(nullptr);
        mixer->createDefaultOutput();
        m_project.build(m_dir.filePath(QStringLiteral("media")));
    }

    void TearDown() override
    {
        m_project.release();
        if (mixer)
            mixer->release();
        if (transport)
            transport->release();
        if (system) {
            system->saveSettingsAndClose(*m_settings);
            system->release();
        }
        ZuAudioSysApp::setDeviceFactory(nullptr);
        g_registry.reset();
        ZuLumoManualDriver::setNextSetup(ZuLumoManualDriver::defaults());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // The registry the start-up makes before the audio system.
    ZuMediaDevices m_devices;
    ZuAudioSys* system = nullptr;
    ZuTransport* transport = nullptr;
    SteppedClock* clock = nullptr;
    ZuAudioMixer* mixer = nullptr;
    RecordingProject m_project;
};

// Each take is placed where its first frame was heard: the driver
// latencies earlier than the transport frame of the first block. A take
// from the song's start begins before it; its clip starts at 0 and skips
// those frames through its offset.
TEST_F(ManualDriverRecordingTest, RecordsTheDriverInputWithTheLatenciesTakenOff)
{
    ZuAudioTrackChannel* channel = m_project.channel;
    const QStringList inputs = m_devices.inputBusEntries(kMediaDeviceAudio, {});
    ASSERT_FALSE(inputs.isEmpty());
    auto* bus = qobject_cast<ZuAudioProcess*>(m_devices.createInputBus(kMediaDeviceAudio, inputs.first()));
    ASSERT_NE(bus, nullptr);
    channel->setInputSource(bus);
    ASSERT_EQ(bus->outputChannelCount(), kStereo);

    constexpr qint64 kLatency = kInputLatency + kOutputLatency;
    const struct
    {
        qint64 start; // transport frame of the first block
        qint64 clipFrame; // where the clip starts, in frames
        qint64 skipped; // frames of the take before the clip's offset
    } cases[] = {{48000, 48000 - kLatency, 0}, {0, 0, kLatency}};
    const int block = system->blockSize();
    const int blocks = 3 * kChunk / block + 5;
    const double rate = system->sampleRate();
    ZuLumoManualDriver* driver = ZuLumoManualDriver::current();
    QStringList before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        clock->position.store(c.start);
        channel->valueById(ZuAudioTrackChannel::RecordId)->setValue(1.0);
        transport->setRecording(true);
        transport->start(0.0);
        ASSERT_TRUE(channel->isRecording());

        // The driver's own thread: each block carries the coded signal and
        // moves the transport on.
        std::thread audio([&] {
            for (int b = 0; b < blocks; ++b) {
                for (int ch = 0; ch < kStereo; ++ch) {
                    QVector<float> samples(block);
                    for (int i = 0; i < block; ++i)
                        samples[i] = codedSample(qint64(b) * block + i, ch);
                    driver->setInputSamples(ch, samples);
                }
                driver->pump(1);
                clock->position.fetch_add(block);
            }
        });
        audio.join();
        // The mixer thread writes the whole chunks while the take runs.
        ASSERT_TRUE(spinUntil([&] {
            std::lock_guard<std::mutex> peaks(channel->peakMutex());
            return !channel->livePeaks().isEmpty() && channel->livePeaks().first().size() >= 3 * 64;
        }));
        transport->stop();

        const QStringList files = filesAddedBelow(m_dir.filePath(QStringLiteral("media")), before);
        ASSERT_EQ(files.size(), 1);
        before << files;
        const Wave wave = readWave(files.first());
        ASSERT_TRUE(wave.ok);
        EXPECT_EQ(wave.bits, 16);
        EXPECT_EQ(wave.rate, quint32(rate));
        const qint64 frames = qint64(blocks) * block;
        EXPECT_EQ(wave.frames(), frames);
        EXPECT_TRUE(wave.data == sixteenBit(codedSample, 0, frames));

        ZuMediaClip* clip = m_project.track->clips().last();
        EXPECT_EQ(clip->time(), double(c.clipFrame) / rate);
        EXPECT_EQ(clip->offset(), double(c.skipped) / rate);
        EXPECT_EQ(clip->duration(), double(frames - c.skipped) / rate);
        EXPECT_EQ(clip->nodeName(), QFileInfo(files.first()).completeBaseName());
        // The frame the clip plays first is the one heard at its start.
        EXPECT_EQ(codedFrame(wave.data, qint64(clip->offset() * rate + 0.5)), c.skipped);
    }
    EXPECT_EQ(m_project.track->clips().size(), 2);
}

} // namespace
