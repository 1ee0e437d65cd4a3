// Media clips: the signal rule of the setters, clamping to the media, fades,
// overlaps, project-relative paths, media opened on demand, document
// attributes and copies.
#include "mediafixtures.h"
#include "support/testnodes.h"

#include "audio/files/zumediafile.h"
#include "audio/files/zumediapool.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"
#include "midi/zumidifileloader.h"
#include "midi/zumidifilereader.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDomDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace orvanta::test;

namespace {

using ClipPtr = NodePtr<ZuMediaClip>;
using ProjectPtr = NodePtr<ZuMediaProject>;

// The returned pointer owns the clip. A clip that is to become a child of another node must be
// created bare or released from its pointer first.
ClipPtr makeClip(int mediaType = ZuMediaFile::kAudio)
{
    return ClipPtr(new ZuMediaClip(mediaType));
}

// What one setter call emitted.
struct Emitted
{
    // These are counts and not flags, so a signal sent twice fails as well.
    int changed = 0;
    int parameters = 0;
    int color = 0;
};

class MediaClipTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Runs after the test body, when the clips held there are already gone. The pool is one shared
    // instance that would outlast the test, so it is released here to keep its files from reaching
    // the next one. Deleting a null handler does nothing.
    void TearDown() override
    {
        delete m_handler;
        if (ZuMediaPool::instance())
            ZuMediaPool::instance()->release();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A folder below the temporary folder, made on first use.
    QString folder(const QString& name) const
    {
        // mkpath() creates missing parents and succeeds when the folder is already there, so a
        // test may ask for the same folder again.
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }
    // Opens a project with the folder in a new controller.
    ZuMediaProject* openProject(const QString& projectFolder)
    {
        // The handler is made on the first call and kept for later ones. A test that does not call
        // this function therefore runs without an open project.
        if (!m_handler)
            m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        auto* project = new ZuMediaProject;
        // The folder is set before the project is opened, so the project is complete when the
        // handler gets it. The caller receives a borrowed pointer and must not delete it.
        project->setProjectFolder(projectFolder);
        m_handler->setProject(project);
        return project;
    }

    QTemporaryDir m_dir;
    ZuMediaProjectHandler* m_handler = nullptr;
};

Emitted emittedBy(ZuMediaClip& clip, const std::function<void(ZuMediaClip&)>& action)
{
    // The spies are connected here, so signals from preparing the clip are not counted, only those
    // sent while the action runs.
    QSignalSpy changed(&clip, &ZuMediaClip::clipChanged);
    QSignalSpy parameters(&clip, &ZuMediaClip::clipParamtersChanged);
    QSignalSpy color(&clip, &ZuMediaClip::clipColorChanged);
    action(clip);
    // The casts are needed where count() returns a type wider than int, because braces do not
    // allow narrowing.
    return {int(changed.count()), int(parameters.count()), int(color.count())};
}

TEST_F(MediaClipTest, NewClipHasTheDocumentedDefaults)
{
    ClipPtr clip = makeClip(ZuMediaFile::kMidi);
    // A clip without a name of its own shows its type name through name(), while nodeName() stays
    // empty.
    EXPECT_EQ(clip->name(), QStringLiteral("ZuMediaClip"));
    EXPECT_TRUE(clip->nodeName().isEmpty());
    EXPECT_EQ(clip->mediaType(), ZuMediaFile::kMidi);
    EXPECT_EQ(clip->intensity(), 1.0);
    EXPECT_EQ(clip->color(), QColor(143, 161, 179));
    EXPECT_EQ(clip->mediaIds(), ZuMediaId());
    EXPECT_FALSE(clip->isProjectRelative());
    // Without a media object the media length is the clip's own duration, which is still zero
    // here.
    EXPECT_EQ(clip->mediaLength(), 0.0);
}

TEST_F(MediaClipTest, SettersFollowTheSignalRule)
{
    struct Case
    {
        const char* name;
        std::function<void(ZuMediaClip&)> action;
        Emitted expected;
        // Null where the signal counts say enough.
        std::function<bool(ZuMediaClip&)> holds;
    };
    // Values that place or shape the clip in time send both signals, and so does z. Intensity,
    // transparency, file and selection send clipChanged alone, and colour has a signal of its own.
    // An unchanged or refused value is silent, except that setTimes() and setColor() report even
    // the same values. setOffset() refuses zero, so going back to offset 0 takes setTimes().
    // Setting end time 8 on a clip that starts at 1 gives duration 7.
    const Case cases[] = {
        {"time moves", [](ZuMediaClip& c) { c.setTime(2.5); }, {1, 1, 0}, [](ZuMediaClip& c) { return c.time() == 2.5; }},
        {"same time", [](ZuMediaClip& c) { c.setTime(1); }, {0, 0, 0}, nullptr},
        {"negative time stored", [](ZuMediaClip& c) { c.setTime(-1); }, {1, 1, 0}, [](ZuMediaClip& c) { return c.time() == -1; }},
        {"stored time is silent", [](ZuMediaClip& c) { c.storeTime(7); }, {0, 0, 0}, [](ZuMediaClip& c) { return c.time() == 7; }},
        {"duration", [](ZuMediaClip& c) { c.setDuration(6); }, {1, 1, 0}, [](ZuMediaClip& c) { return c.duration() == 6; }},
        {"same duration", [](ZuMediaClip& c) { c.setDuration(4); }, {0, 0, 0}, nullptr},
        {"zero duration ignored", [](ZuMediaClip& c) { c.setDuration(0); }, {0, 0, 0}, [](ZuMediaClip& c) { return c.duration() == 4; }},
        {"negative duration ignored", [](ZuMediaClip& c) { c.setDuration(-2); }, {0, 0, 0}, [](ZuMediaClip& c) { return c.duration() == 4; }},
        {"end time", [](ZuMediaClip& c) { c.setEndTime(8); }, {1, 1, 0}, [](ZuMediaClip& c) { return c.duration() == 7; }},
        {"offset", [](ZuMediaClip& c) { c.setOffset(2); }, {1, 1, 0}, [](ZuMediaClip& c) { return c.offset() == 2; }},
        {"zero offset ignored", [](ZuMediaClip& c) { c.setOffset(0); }, {0, 0, 0}, [](ZuMediaClip& c) { return c.offset() == 1.5; }},
        {"times set zero offset", [](ZuMediaClip& c) { c.setTimes(3, 2, 0); }, {1, 1, 0},
         [](ZuMediaClip& c) { return c.time() == 3 && c.duration() == 2 && c.offset() == 0; }},
        {"same times still emit", [](ZuMediaClip& c) { c.setTimes(1, 4, 1.5); }, {1, 1, 0}, nullptr},
        {"z", [](ZuMediaClip& c) { c.setZ(1); }, {1, 1, 0}, nullptr},
        {"same z", [](ZuMediaClip& c) { c.setZ(0); }, {0, 0, 0}, nullptr},
        {"fade in", [](ZuMediaClip& c) { c.setFadeIn(1); }, {1, 1, 0}, nullptr},
        {"same fade out", [](ZuMediaClip& c) { c.setFadeOut(0); }, {0, 0, 0}, nullptr},
        {"intensity", [](ZuMediaClip& c) { c.setIntensity(0.5); }, {1, 0, 0}, nullptr},
        {"same intensity", [](ZuMediaClip& c) { c.setIntensity(1); }, {0, 0, 0}, nullptr},
        {"transparency", [](ZuMediaClip& c) { c.setTransparency(0.3); }, {1, 0, 0}, nullptr},
        {"same transparency", [](ZuMediaClip& c) { c.setTransparency(0); }, {0, 0, 0}, nullptr},
        {"media file", [](ZuMediaClip& c) { c.setMediaFile("/x/a.wav"); }, {1, 0, 0}, nullptr},
        {"same media file", [](ZuMediaClip& c) { c.setMediaFile("/m/take.wav"); }, {0, 0, 0}, nullptr},
        {"selection", [](ZuMediaClip& c) { c.setSelected(true); }, {1, 0, 0}, nullptr},
        {"same selection", [](ZuMediaClip& c) { c.setSelected(false); }, {0, 0, 0}, nullptr},
        {"colour, even the same", [](ZuMediaClip& c) { c.setColor(c.color()); }, {0, 0, 1}, nullptr},
        {"ids are silent", [](ZuMediaClip& c) { c.setMediaIds({1, 2, 3}); }, {0, 0, 0},
         [](ZuMediaClip& c) { return c.mediaIds() == ZuMediaId{1, 2, 3}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = makeClip();
        // The starting state that the "same" cases repeat: time 1, duration 4, offset 1.5 and this
        // path. Each case gets a new clip, so none depends on the one before.
        clip->setTimes(1, 4, 1.5);
        clip->setMediaFile("/m/take.wav");
        const Emitted e = emittedBy(*clip, c.action);
        EXPECT_EQ(e.changed, c.expected.changed);
        EXPECT_EQ(e.parameters, c.expected.parameters);
        EXPECT_EQ(e.color, c.expected.color);
        if (c.holds) {
            EXPECT_TRUE(c.holds(*clip));
        }
    }
}

TEST_F(MediaClipTest, ChangedComesBeforeParametersChanged)
{
    ClipPtr clip = makeClip();
    QStringList order;
    // Both lambdas run directly inside setTime(), so the list holds the order in which the signals
    // were sent.
    QObject::connect(clip.get(), &ZuMediaClip::clipChanged, [&] { order << "changed"; });
    QObject::connect(clip.get(), &ZuMediaClip::clipParamtersChanged, [&] { order << "parameters"; });
    clip->setTime(3);
    EXPECT_EQ(order, (QStringList{"changed", "parameters"}));
}

TEST_F(MediaClipTest, ValidateClampsToTheMedia)
{
    ASSERT_TRUE(writeSilentWave(path("short.wav"), 8));
    ASSERT_TRUE(writeSilentWave(path("long.wav"), 30));
    struct Case
    {
        const char* name;
        const char* file; // null: no media file object
        double time, duration, offset;
        std::function<void(ZuMediaClip&)> action;
        double expectTime, expectDuration, expectOffset;
    };
    // A clip may not run past its media: with offset 2 in 8 s of media, 10 is cut to 8 - 2 = 6. An
    // offset at or beyond the media's end goes back to 0, and the clip then takes the full 8 s.
    // Negative times and offsets become 0, but a negative duration becomes 0 and ends the
    // validation there, so the offset -3 stays.
    const Case cases[] = {
        {"no media keeps length", nullptr, 0, 5, 2, [](ZuMediaClip& c) { c.setDuration(10); }, 0, 10, 2},
        {"8 s media shortens", "short.wav", 0, 5, 2, [](ZuMediaClip& c) { c.setDuration(10); }, 0, 6, 2},
        {"30 s media allows", "long.wav", 0, 5, 2, [](ZuMediaClip& c) { c.setDuration(10); }, 0, 10, 2},
        {"offset past media end", "short.wav", 0, 3, 0, [](ZuMediaClip& c) { c.setOffset(9); }, 0, 8, 0},
        {"offset at media end", "short.wav", 0, 3, 0, [](ZuMediaClip& c) { c.setOffset(8); }, 0, 8, 0},
        {"negatives without media", nullptr, 0, 1, 0, [](ZuMediaClip& c) { c.setTimes(-1, 2, -3); }, 0, 2, 0},
        {"negative duration stops early", nullptr, 0, 1, 0, [](ZuMediaClip& c) { c.setTimes(-1, -2, -3); }, 0, 0, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = makeClip();
        clip->setTimes(c.time, c.duration, c.offset);
        if (c.file) {
            clip->setMediaFile(path(c.file));
            // This call opens the file. Until then the clip does not know how long its media is
            // and cannot be clamped to it.
            ASSERT_NE(clip->mediaFileObject(), nullptr);
            // Opening the media may itself change the times, so the case's starting values are set
            // once more.
            clip->setTimes(c.time, c.duration, c.offset);
        }
        c.action(*clip);
        EXPECT_EQ(clip->time(), c.expectTime);
        EXPECT_EQ(clip->duration(), c.expectDuration);
        EXPECT_EQ(clip->offset(), c.expectOffset);
    }
}

TEST_F(MediaClipTest, FadesAreClampedIntoTheClip)
{
    struct Case
    {
        const char* name;
        double duration, fadeIn, fadeOut;
        bool setIn; // else the fade-out is set
        double value, expected;
    };
    // A fade has the room that the other one leaves: in a clip of 4 with a fade-out of 1, a
    // fade-in of 10 becomes 3, and beside a fade-in of 1.5 a fade-out of 3 becomes 2.5. Below zero
    // the value is 0.
    const Case cases[] = {
        {"negative fade-in", 4, 0, 0, true, -1, 0},
        {"fade-in beside fade-out", 4, 0, 1, true, 10, 3},
        {"fade-in longer than clip", 4, 0, 0, true, 10, 4},
        {"fade-out beside fade-in", 4, 1.5, 0, false, 3, 2.5},
        {"negative fade-out", 4, 0, 0, false, -0.5, 0},
        {"fits", 4, 1, 0, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = makeClip();
        clip->setTimes(0, c.duration, 0);
        // These starting fades pass through the same clamp, so the table has to give values that
        // fit the clip.
        clip->setFadeIn(c.fadeIn);
        clip->setFadeOut(c.fadeOut);
        if (c.setIn) {
            clip->setFadeIn(c.value);
            EXPECT_EQ(clip->fadeIn(), c.expected);
        } else {
            clip->setFadeOut(c.value);
            EXPECT_EQ(clip->fadeOut(), c.expected);
        }
    }
}

TEST_F(MediaClipTest, FadeNeverNegativeAfterTheClipShrank)
{
    ClipPtr clip = makeClip();
    clip->setTimes(0, 5, 0);
    clip->setFadeOut(4);
    clip->setDuration(2); // fades are not re-clamped
    EXPECT_EQ(clip->fadeOut(), 4);
    // The room is 2 - 4 = -2 here. The lower limit must win, or the fade-in would be stored as a
    // negative length.
    clip->setFadeIn(1);
    EXPECT_EQ(clip->fadeIn(), 0);
}

// Clips that merely touch share no time: one that ends at 2 does not overlap one that starts at 2.
// A null clip overlaps nothing.
TEST_F(MediaClipTest, OverlapsOnlyWhenSharingTime)
{
    struct Case
    {
        const char* name;
        double otherTime, otherDuration;
        bool overlaps;
    };
    // This clip spans 2 to 6.
    const Case cases[] = {
        {"ends where this starts", 0, 2, false},
        {"starts where this ends", 6, 1, false},
        {"disjoint", 8, 1, false},
        {"nested inside", 3, 1, true},
        {"contains this", 0, 10, true},
        {"partly before", 1, 2, true},
        {"partly after", 5, 3, true},
    };
    ClipPtr clip = makeClip();
    clip->setTimes(2, 4, 0);
    EXPECT_FALSE(clip->overlaps(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr other = makeClip();
        other->setTimes(c.otherTime, c.otherDuration, 0);
        // The relation is checked both ways round. Nesting shows why: the outer clip has no end
        // inside the inner one, so looking for one clip's ends within the other would miss it from
        // one side.
        EXPECT_EQ(clip->overlaps(other.get()), c.overlaps);
        EXPECT_EQ(other->overlaps(clip.get()), c.overlaps);
    }
}

TEST_F(MediaClipTest, PathsInsideTheProjectFolderAreStoredRelative)
{
    const QString p = folder("p");
    folder("p/audio");
    folder("p2");
    folder("q");
    ASSERT_TRUE(writeSilentWave(p + "/audio/a.wav", 1));
    ASSERT_TRUE(writeSilentWave(m_dir.filePath("q/a.wav"), 1));
    struct Case
    {
        const char* name;
        QString projectFolder;
        QString path;
        QString stored;
        bool relative;
        QString absolute;
    };
    const QString root = m_dir.path();
    // An absolute path is stored relative when it lies below the folder once .. and doubled
    // separators are resolved. The match must end at a separator, so p2 is not inside p, and
    // letter case counts. A path that stays outside is kept exactly as given. A relative path
    // counts as the project's only if the file exists below the folder, which is why audio/b.wav
    // does not.
    const Case cases[] = {
        {"inside", p, p + "/audio/a.wav", "audio/a.wav", true, p + "/audio/a.wav"},
        {"folder with trailing separator", p + "/", p + "/audio/a.wav", "audio/a.wav", true, p + "/audio/a.wav"},
        {"folder with doubled separators", p + "//", p + "//audio/a.wav", "audio/a.wav", true, p + "/audio/a.wav"},
        {"sibling with the folder as prefix", p, root + "/p2/a.wav", root + "/p2/a.wav", false, root + "/p2/a.wav"},
        {"absolute outside", p, root + "/q/a.wav", root + "/q/a.wav", false, root + "/q/a.wav"},
        {"other letter case is another folder", p, root + "/P/audio/a.wav", root + "/P/audio/a.wav", false,
         root + "/P/audio/a.wav"},
        {"climbs out through ..", p, p + "/../q/a.wav", p + "/../q/a.wav", false, p + "/../q/a.wav"},
        {"climbs back in through ..", p, p + "/audio/../audio/a.wav", "audio/a.wav", true, p + "/audio/a.wav"},
        {"relative existing", p, "audio/a.wav", "audio/a.wav", true, p + "/audio/a.wav"},
        {"relative missing", p, "audio/b.wav", "audio/b.wav", false, "audio/b.wav"},
        {"relative climbing out", p, "../q/a.wav", "../q/a.wav", false, "../q/a.wav"},
        {"no project folder", QString(), p + "/audio/a.wav", p + "/audio/a.wav", false, p + "/audio/a.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The project is opened before the clip gets its path, because setMediaFile() decides
        // between relative and absolute at that moment.
        openProject(c.projectFolder);
        ClipPtr clip = makeClip();
        clip->setMediaFile(c.path);
        EXPECT_EQ(clip->mediaFile(), c.stored);
        EXPECT_EQ(clip->isProjectRelative(), c.relative);
        EXPECT_EQ(clip->absoluteMediaFilePath(), c.absolute);
    }
}

TEST_F(MediaClipTest, ClipsResolveAgainstTheirOwnProjectFirst)
{
    const QString own = folder("own");
    const QString open = folder("open");
    openProject(open);

    ProjectPtr project(new ZuMediaProject);
    project->setProjectFolder(own);
    auto* inProject = new ZuMediaClip(ZuMediaFile::kAudio);
    // The clip joins the project before it gets its path, so that the project's own folder is used
    // and not that of the open one. The project owns the clip from here on. The file does not
    // exist, and an absolute path does not need it to.
    project->addChild(inProject);
    inProject->setMediaFile(own + "/a.wav");
    EXPECT_EQ(inProject->mediaFile(), QStringLiteral("a.wav"));
    EXPECT_EQ(inProject->absoluteMediaFilePath(), own + "/a.wav");

    // Before its folder is known, a project's clip keeps its absolute path.
    ProjectPtr unsaved(new ZuMediaProject);
    auto* inUnsaved = new ZuMediaClip(ZuMediaFile::kAudio);
    unsaved->addChild(inUnsaved);
    // The path lies inside the open project's folder and still stays absolute: a clip's own
    // project comes first even when it has no folder yet.
    inUnsaved->setMediaFile(open + "/a.wav");
    EXPECT_EQ(inUnsaved->mediaFile(), open + "/a.wav");

    // A detached clip uses the open project.
    ClipPtr detached = makeClip();
    // Without a parent the clip falls back on the open project, so the same path is now stored
    // relative.
    detached->setMediaFile(open + "/a.wav");
    EXPECT_EQ(detached->mediaFile(), QStringLiteral("a.wav"));
}

TEST_F(MediaClipTest, CopiesKeepTheFolderTheirOriginalUsed)
{
    const QString own = folder("own");
    ProjectPtr project(new ZuMediaProject);
    project->setProjectFolder(own);
    auto* clip = new ZuMediaClip(ZuMediaFile::kAudio);
    project->addChild(clip);
    clip->setMediaFile(own + "/a.wav");

    // The open project (another one, or none) plays no part for the copy.
    openProject(folder("open"));
    // The clone has no parent, and what it stores is just a.wav. It must therefore carry the
    // folder along, or the path would resolve against the open project.
    ClipPtr copy(clip->clone());
    EXPECT_EQ(copy->absoluteMediaFilePath(), own + "/a.wav");
    m_handler->closeProject();
    EXPECT_EQ(copy->absoluteMediaFilePath(), own + "/a.wav");

    // Taken into a project, the copy follows that project.
    ProjectPtr other(new ZuMediaProject);
    const QString otherFolder = folder("other");
    other->setProjectFolder(otherFolder);
    // The smart pointer has to let go before the project takes the clip, otherwise both would
    // delete it.
    ZuMediaClip* moved = copy.release();
    other->addChild(moved);
    // The stored relative path is unchanged. It is now joined to the new project's folder, and the
    // folder carried along by the clone no longer counts.
    EXPECT_EQ(moved->absoluteMediaFilePath(), otherFolder + "/a.wav");
}

TEST_F(MediaClipTest, OpensAudioOnDemandAndKeepsNoFileOpen)
{
    ASSERT_TRUE(writeSilentWave(path("a.wav"), 3));
    ClipPtr clip = makeClip();
    clip->setMediaFile(path("a.wav"));
    // The media is not open yet, so a duration of 10 is accepted for a file of 3 s.
    clip->setTimes(0, 10, 0);
    QSignalSpy changed(clip.get(), &ZuMediaClip::clipChanged);
    // The first request opens the file and cuts the duration from 10 to 3, which is the one
    // clipChanged counted below. The second request returns the same object.
    ZuMediaFile* file = clip->mediaFileObject();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clip->mediaFileObject(), file);
    EXPECT_EQ(clip->mediaLength(), 3.0);
    EXPECT_EQ(clip->duration(), 3.0);
    // The qualified call asks the QFile base itself whether the file is held open.
    EXPECT_FALSE(file->QFile::isOpen());
    clip->refreshMedia();
    EXPECT_FALSE(file->QFile::isOpen());
    EXPECT_EQ(clip->mediaLength(), 3.0);
}

TEST_F(MediaClipTest, ManyClipsOfOneFileHoldNoDescriptors)
{
    ASSERT_TRUE(writeSilentWave(path("a.wav"), 1));
    // The pool makes itself known through ZuMediaPool::instance(), so no pointer is kept here, and
    // TearDown() releases it.
    new ZuMediaPool(nullptr);
    // On Linux this folder has one entry for each open descriptor. The entries are links, and
    // QDir::System also lists those that lead to pipes and sockets.
    const int descriptorsBefore = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size();
    // More clips than the 1024 descriptors a process is commonly allowed, so one held open per
    // clip would already make opening fail.
    constexpr int kClips = 2000;
    std::vector<ClipPtr> clips;
    for (int i = 0; i < kClips; ++i) {
        clips.push_back(makeClip());
        clips.back()->setMediaFile(path("a.wav"));
        ASSERT_NE(clips.back()->mediaFileObject(), nullptr) << i;
    }
    const int descriptorsAfter = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size();
    // A few descriptors may be opened for other reasons, so the check leaves some slack. What it
    // rules out is growth with the number of clips.
    EXPECT_LT(descriptorsAfter - descriptorsBefore, 10);
}

TEST_F(MediaClipTest, MediaThatCannotBeReadLeavesNoObject)
{
    ASSERT_TRUE(writeBytes(path("broken.wav"), "RIFF not really"));
    ASSERT_TRUE(writeBytes(path("broken.mid"), "MThd"));
    // The content is a valid wave file, so the suffix alone must lead to its refusal.
    ASSERT_TRUE(writeSilentWave(path("a.mp3"), 1));
    struct Case
    {
        const char* name;
        int mediaType;
        QString file;
    };
    const Case cases[] = {
        {"missing audio", ZuMediaFile::kAudio, path("none.wav")},
        {"broken audio", ZuMediaFile::kAudio, path("broken.wav")},
        {"unknown suffix", ZuMediaFile::kAudio, path("a.mp3")},
        {"empty path", ZuMediaFile::kAudio, QString()},
        {"broken MIDI", ZuMediaFile::kMidi, path("broken.mid")},
        {"video has no object", ZuMediaFile::kVideo, path("a.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = makeClip(c.mediaType);
        clip->setMediaFile(c.file);
        clip->setTimes(0, 5, 1);
        QSignalSpy changed(clip.get(), &ZuMediaClip::clipChanged);
        EXPECT_EQ(clip->mediaFileObject(), nullptr);
        // A failed opening must leave the clip as it was: no signal, and no clamping of the
        // duration to a media length that is not known.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(clip->duration(), 5);
        // reloadMedia() returns true here too, so its result does not tell whether there is a
        // media object.
        EXPECT_TRUE(clip->reloadMedia());
    }
}

TEST_F(MediaClipTest, MidiClipTakesTheFileEventsAndEndsAtTheLastOne)
{
    ASSERT_TRUE(writeBytes(path("a.mid"), midiFileBytes({0.5, 5.0}, 6.0)));
    ClipPtr clip = makeClip(ZuMediaFile::kMidi);
    clip->setMediaFile(path("a.mid"));
    clip->setTimes(0, 2, 0);
    ASSERT_NE(clip->mediaFileObject(), nullptr);
    // The media length is the file's end at 6 s, but the clip is lengthened from 2 only to its
    // last event at 5 s.
    EXPECT_EQ(clip->mediaLength(), 6.0);
    ASSERT_EQ(clip->midiEvents().size(), 2);
    EXPECT_EQ(clip->midiEvents().at(1)->time(), 5.0);
    EXPECT_EQ(clip->duration(), 5.0);
    clip->refreshMedia();
    // Refreshing has to replace the events. Adding them again would leave four.
    EXPECT_EQ(clip->midiEvents().size(), 2);
    clip->clearMidiEvents();
    EXPECT_TRUE(clip->midiEvents().isEmpty());
}

TEST_F(MediaClipTest, AMidiClipEndsNoEarlierThanItsLatestEventWhereverItStarts)
{
    // Event times count from the media's start: on the timeline an event
    // lies at the clip's time, less its offset, plus its own time.
    const struct
    {
        const char* name;
        double time, duration, offset;
        std::vector<double> events;
        // The expected end is the later of the clip's own end and its last event. With time 10,
        // offset 1 and an event at 5 that event lies at 10 - 1 + 5 = 14, past the clip's own end
        // of 12. A clip from 10 to 18 with its last event at 15 keeps its end.
        double end;
    } cases[] = {
        {"at 0, lengthened", 0.0, 2.0, 0.0, {0.5, 5.0}, 5.0},
        {"later, lengthened to the event", 10.0, 2.0, 0.0, {0.5, 5.0}, 15.0},
        {"later, the event past the clip's own end", 3.0, 1.0, 0.0, {1.5}, 4.5},
        {"later, the events inside", 10.0, 8.0, 0.0, {1.0, 5.0}, 18.0},
        {"later, the event at the end", 10.0, 5.0, 0.0, {5.0}, 15.0},
        {"media skipped at the head", 10.0, 2.0, 1.0, {0.5, 5.0}, 14.0},
        {"media skipped, the events inside", 10.0, 4.0, 1.0, {5.0}, 14.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ZuMidiEvent*> events;
        for (double time : c.events)
            events.append(new ZuMidiEvent(0x90, 60, 100, time, 0));
        ClipPtr one = makeClip(ZuMediaFile::kMidi);
        // One clip gets the events singly and the other gets them as a list. Both ways have to
        // give the same end.
        ClipPtr all = makeClip(ZuMediaFile::kMidi);
        for (ZuMediaClip* clip : {one.get(), all.get()}) {
            clip->setTimes(c.time, c.duration, c.offset);
            ASSERT_EQ(clip->offset(), c.offset);
        }
        for (const ZuMidiEvent* event : events)
            one->addMidiEvent(*event);
        all->appendMidiEvents(events);
        // The originals are deleted before the checks, so the clips must have made copies of their
        // own.
        qDeleteAll(events);
        for (ZuMediaClip* clip : {one.get(), all.get()}) {
            // Lengthening moves the end alone. Moving the time or the offset would shift the
            // events on the timeline.
            EXPECT_EQ(clip->time(), c.time);
            EXPECT_EQ(clip->offset(), c.offset);
            EXPECT_DOUBLE_EQ(clip->endTime(), c.end);
            EXPECT_EQ(clip->midiEvents().size(), int(c.events.size()));
        }
    }
}

// A note every tick: four bytes each, too many to read at once.
constexpr int kLargeFileNotes = 100000;

QByteArray largeMidiFileBytes()
{
    QList<double> seconds;
    // 1/960 s is one tick at 120 bpm and 480 ticks per quarter. The last note comes at about 104.2
    // s, before the file's end at 110 s.
    for (int i = 0; i < kLargeFileNotes; ++i)
        seconds.append(i / 960.0);
    return midiFileBytes(seconds, 110.0);
}

// A reader that notes where and how often it reads.
class NotingReader : public ZuMidiFileReader
{
public:
    // The loader creates and destroys the readers, so they write their notes through pointers to
    // values that outlive them. The values are atomic because they are written on the reading
    // thread and looked at on the test's.
    NotingReader(std::atomic<QThread*>* thread, std::atomic<int>* reads)
        : m_thread(thread)
        , m_reads(reads)
    {
    }
    bool read(const QString& path) override
    {
        *m_thread = QThread::currentThread();
        ++*m_reads;
        return ZuMidiFileReader::read(path);
    }

private:
    std::atomic<QThread*>* m_thread;
    std::atomic<int>* m_reads;
};

TEST_F(MediaClipTest, LargeMidiFilesAreReadOffTheGuiThread)
{
    constexpr int kNotes = kLargeFileNotes;
    const QByteArray bytes = largeMidiFileBytes();
    // If the limit were raised above this size, the file would be read at once and the test would
    // no longer reach the background path.
    ASSERT_GT(bytes.size(), ZuMidiFileLoader::kReadAtOnceBytes);
    ASSERT_TRUE(writeBytes(path("large.mid"), bytes));
    ASSERT_TRUE(writeBytes(path("other.mid"), bytes));
    std::atomic<QThread*> thread{nullptr};
    std::atomic<int> reads{0};
    // The factory is shared by the whole process and holds references to locals of this test. It
    // is taken back below with no ASSERT in between, since an early return would leave it pointing
    // at dead variables.
    ZuMidiFileLoader::setReaderFactory([&] { return std::make_unique<NotingReader>(&thread, &reads); });

    // Two clips of each file wait for one read of it; one goes before its
    // read ends.
    ClipPtr first = makeClip(ZuMediaFile::kMidi);
    ClipPtr second = makeClip(ZuMediaFile::kMidi);
    ClipPtr gone = makeClip(ZuMediaFile::kMidi);
    ClipPtr stays = makeClip(ZuMediaFile::kMidi);
    for (ZuMediaClip* clip : {first.get(), second.get(), gone.get(), stays.get()}) {
        clip->setMediaFile(path(clip == gone.get() || clip == stays.get() ? "other.mid" : "large.mid"));
        clip->setTimes(0, 2, 0);
        // This request starts the read and has nothing to return yet.
        EXPECT_EQ(clip->mediaFileObject(), nullptr);
    }
    // Connected after setTimes(), so only the change made when the events arrive is counted.
    QSignalSpy lengthened(first.get(), &ZuMediaClip::clipParamtersChanged);
    // The other clip still waits for the same file, so dropping this one must not end the shared
    // read.
    gone.reset();
    // The results reach the clips while this thread handles its events, so the test has to keep
    // the event loop turning and cannot simply block.
    EXPECT_TRUE(spinUntil([&] {
        return first->midiEvents().size() == kNotes && second->midiEvents().size() == kNotes
               && stays->midiEvents().size() == kNotes;
    }));
    ZuMidiFileLoader::setReaderFactory({});

    // Two files and four clips: clips that ask for the same file share one read.
    EXPECT_EQ(reads, 2);
    EXPECT_NE(thread.load(), nullptr);
    EXPECT_NE(thread.load(), QThread::currentThread());
    ASSERT_NE(first->mediaFileObject(), nullptr);
    // The clips share the file object, but each has its own copies of the events.
    EXPECT_EQ(first->mediaFileObject(), second->mediaFileObject());
    EXPECT_EQ(first->mediaLength(), 110.0);
    // Lengthened to its last event in one change, not one per event.
    EXPECT_DOUBLE_EQ(first->duration(), (kNotes - 1) / 960.0);
    EXPECT_EQ(lengthened.count(), 1);
}

// The events of a large file are copied beside its read; whichever clips
// wait for it, each ends up with copies of its own, in the file's order,
// that outlive the file and the other clips.
TEST_F(MediaClipTest, EveryClipWaitingForALargeMidiFileOwnsItsEvents)
{
    constexpr int kNotes = kLargeFileNotes;
    const QByteArray bytes = largeMidiFileBytes();
    ASSERT_GT(bytes.size(), ZuMidiFileLoader::kReadAtOnceBytes);
    const struct
    {
        const char* name;
        // With three clips, the first one that goes is the one whose request began the read, and
        // the last is one that joined it. Both must leave the remaining two served.
        int clips;
        // The clip that goes before the read ends, -1 for none.
        int gone;
    } cases[] = {
        {"one.mid", 1, -1},
        {"three.mid", 3, -1},
        {"first gone.mid", 3, 0},
        {"last gone.mid", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeBytes(file, bytes));
        // The same file read directly on this thread, as the measure for content and order.
        ZuMidiFileReader reference;
        ASSERT_TRUE(reference.read(file));
        std::vector<ClipPtr> clips;
        for (int i = 0; i < c.clips; ++i) {
            clips.push_back(makeClip(ZuMediaFile::kMidi));
            clips.back()->setMediaFile(file);
            clips.back()->setTimes(1.0, 2, 0);
            EXPECT_EQ(clips.back()->mediaFileObject(), nullptr);
        }
        if (c.gone >= 0)
            clips[size_t(c.gone)].reset();
        // Borrowed pointers to the clips still alive. The owning vector stays in place until the
        // case ends.
        std::vector<ZuMediaClip*> left;
        for (const ClipPtr& clip : clips) {
            if (clip)
                left.push_back(clip.get());
        }
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(left.begin(), left.end(),
                               [](ZuMediaClip* clip) { return clip->midiEvents().size() == kNotes; });
        }));
        // Holds addresses, so an event found in two places is counted once. With three clips left,
        // the file's own events and three sets of copies must give 400000 entries.
        QSet<const ZuMidiEvent*> seen;
        auto* midi = qobject_cast<ZuMidiFile*>(left.front()->mediaFileObject());
        ASSERT_NE(midi, nullptr);
        for (const ZuMidiEvent* event : midi->events())
            seen.insert(event);
        for (ZuMediaClip* clip : left) {
            EXPECT_DOUBLE_EQ(clip->endTime(), 1.0 + (kNotes - 1) / 960.0);
            for (const ZuMidiEvent* event : clip->midiEvents())
                seen.insert(event);
        }
        EXPECT_EQ(seen.size(), kNotes * (int(left.size()) + 1)) << "no event is shared";
        // The file goes with the clips' references; their events stay.
        for (ZuMediaClip* clip : left)
            clip->releaseMediaFileObject();
        // Takes one clip's events away so that the others can be shown not to depend on them. The
        // comparison starts at the second clip and has nothing to do when just one is left.
        left.front()->clearMidiEvents();
        for (size_t i = 1; i < left.size(); ++i) {
            const QList<ZuMidiEvent*> events = left[i]->midiEvents();
            bool same = true;
            // Stops at the first difference, so a mismatch does not print up to 100000 messages.
            for (int e = 0; e < kNotes && same; ++e) {
                const ZuMidiEvent& want = *reference.events().at(e);
                same = events.at(e)->statusByte() == want.statusByte() && events.at(e)->data1() == want.data1()
                       && events.at(e)->data2() == want.data2() && events.at(e)->time() == want.time();
                EXPECT_TRUE(same) << "event " << e;
            }
        }
    }
}

TEST_F(MediaClipTest, ARefusedMidiFileSaysWhyOnTheStatusLine)
{
    // Read at once and read aside: no header, and notes cut off mid-event.
    const QByteArray large = largeMidiFileBytes();
    ASSERT_GT(large.size(), ZuMidiFileLoader::kReadAtOnceBytes);
    const struct
    {
        // The message starts with this bare file name, without its folder.
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"header.mid", "MThd"},
        {"cut.mid", midiFileBytes({0.5, 1.0}, 2.0).chopped(2)},
        {"large cut.mid", large.chopped(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        // Supplies the expected text: the clip must pass on the reader's own reason, whichever way
        // the file was read.
        ZuMidiFileReader reader;
        ASSERT_FALSE(reader.read(file));
        const QString expected = QStringLiteral("%1: %2").arg(QString::fromUtf8(c.name), reader.errorString());
        // The application is made before the clip opens its file, as the message goes to its
        // status line. A new one for each case keeps an earlier message from being taken for this
        // one.
        auto* application = new ZuApplication;
        ClipPtr clip = makeClip(ZuMediaFile::kMidi);
        clip->setMediaFile(file);
        EXPECT_EQ(clip->mediaFileObject(), nullptr);
        // For the large file the refusal comes after mediaFileObject() has returned, so the text
        // is waited for.
        EXPECT_TRUE(spinUntil([&] { return application->statusText() == expected; }))
            << application->statusText().toStdString();
        EXPECT_TRUE(clip->midiEvents().isEmpty());
        application->release();
    }
}

TEST_F(MediaClipTest, MediaFileListsFollowChildClipsAndExistence)
{
    ASSERT_TRUE(writeSilentWave(path("here.wav"), 1));
    ClipPtr clip = makeClip();
    clip->setMediaFile(path("here.wav"));
    auto* child = new ZuMediaClip(ZuMediaFile::kAudio);
    child->setMediaFile(path("gone.wav"));
    // The parent owns the child from here on, so it is held by a bare pointer.
    clip->addChild(child);
    clip->addChild(new ZuMediaClip(ZuMediaFile::kAudio)); // no path: listed nowhere
    // The child without a path counts as a clip even though it adds nothing to the file lists.
    EXPECT_EQ(clip->childClips().size(), 2);
    EXPECT_EQ(clip->mediaFiles(), (QStringList{path("gone.wav"), path("here.wav")}));
    EXPECT_EQ(clip->existingMediaFiles(), QStringList{path("here.wav")});
    EXPECT_EQ(clip->missingMediaFiles(), QStringList{path("gone.wav")});
}

TEST_F(MediaClipTest, AttributesTakeDefaultsAndRoundTripExactly)
{
    QDomDocument document;
    QDomElement element = document.createElement("ZuMediaClip");
    QDomElement properties = document.createElement("properties");

    ClipPtr read = makeClip();
    read->setName("kept");
    read->setTimes(3, 3, 3);
    // The elements have no attributes yet. Reading must put the defaults in place of the old
    // values and not keep them: the times go from 3 to 0. The name stays, since there is no media
    // file to take one from.
    read->readProperties(element, properties);
    EXPECT_EQ(read->time(), 0);
    EXPECT_EQ(read->duration(), 0);
    EXPECT_EQ(read->intensity(), 1);
    EXPECT_EQ(read->mediaType(), 0);
    EXPECT_EQ(read->color(), QColor(143, 161, 179));
    EXPECT_EQ(read->nodeName(), QStringLiteral("kept"));

    ClipPtr clip = makeClip(ZuMediaFile::kMidi);
    // These values have no short decimal form: 0.1 + 0.2 is not the same double as 0.3. They
    // compare equal afterwards only if enough digits are written.
    clip->setTimes(1.0 / 3.0, 0.1 + 0.2, 123456.789012345);
    clip->setIntensity(0.707106781186547);
    clip->setTransparency(0.25);
    clip->setZ(2);
    // Both fades fit into the duration of about 0.3, so the clamp does not touch them.
    clip->setFadeIn(0.1);
    clip->setFadeOut(0.07);
    clip->setMediaFile("/m/take.01.mid");
    clip->setColor(QColor(1, 2, 3));
    // The largest unsigned 64-bit number, which would be lost on the way through a signed integer
    // or a double.
    clip->setMediaIds({18446744073709551615ULL, 2, 3});
    clip->writeProperties(element, properties);
    EXPECT_EQ(properties.attribute("projectRelativePath"), QStringLiteral("false"));

    // Created as an audio clip on purpose: the MIDI type checked below has to come from the
    // attributes.
    ClipPtr back = makeClip();
    back->readProperties(element, properties);
    EXPECT_EQ(back->time(), 1.0 / 3.0);
    EXPECT_EQ(back->duration(), 0.1 + 0.2);
    EXPECT_EQ(back->offset(), 123456.789012345);
    EXPECT_EQ(back->intensity(), 0.707106781186547);
    EXPECT_EQ(back->transparency(), 0.25);
    EXPECT_EQ(back->z(), 2);
    EXPECT_EQ(back->fadeIn(), 0.1);
    EXPECT_EQ(back->fadeOut(), 0.07);
    EXPECT_EQ(back->mediaFile(), QStringLiteral("/m/take.01.mid"));
    EXPECT_EQ(back->mediaType(), ZuMediaFile::kMidi);
    EXPECT_EQ(back->color(), QColor(1, 2, 3));
    EXPECT_EQ(back->mediaIds(), (ZuMediaId{18446744073709551615ULL, 2, 3}));
    // The name comes from the file name with just the last suffix removed, so the dot in take.01
    // stays.
    EXPECT_EQ(back->nodeName(), QStringLiteral("take.01"));
}

TEST_F(MediaClipTest, OlderAndDamagedAttributesStillRead)
{
    QDomDocument document;
    QDomElement element = document.createElement("ZuMediaClip");
    QDomElement properties = document.createElement("properties");
    properties.setAttribute("time", "0.333333");          // six digits
    properties.setAttribute("intensity", "loud");         // no number: default
    properties.setAttribute("red", "300");                // out of range
    properties.setAttribute("green", "x");
    properties.setAttribute("projectRelativePath", "true"); // decided after loading
    properties.setAttribute("mediaFile", "audio/take.01.wav");
    ClipPtr clip = makeClip();
    // A bad attribute must not spoil the others, and each one is judged alone.
    clip->readProperties(element, properties);
    EXPECT_EQ(clip->time(), 0.333333);
    EXPECT_EQ(clip->intensity(), 1.0);
    // 300 is cut to 255, the unreadable green falls back to its default 161, and the missing blue
    // to 179.
    EXPECT_EQ(clip->color(), QColor(255, 161, 179));
    // The stored true is not simply taken over. No project is open here, so there is no folder the
    // path could be relative to.
    EXPECT_FALSE(clip->isProjectRelative());
    EXPECT_EQ(clip->nodeName(), QStringLiteral("take.01"));
}

TEST_F(MediaClipTest, CloneCopiesTheClipButNotItsMediaObject)
{
    ASSERT_TRUE(writeSilentWave(path("a.wav"), 4));
    ClipPtr clip = makeClip();
    clip->setName("take");
    clip->claimOwner("anna", 7);
    clip->setMediaFile(path("a.wav"));
    clip->setTimes(1, 2, 0.5);
    clip->setZ(3);
    clip->setIntensity(0.5);
    clip->setTransparency(0.1);
    clip->setFadeIn(0.25);
    clip->setFadeOut(0.5);
    clip->setColor(Qt::red);
    clip->setMediaIds({4, 5, 6});
    // On the timeline this event lies at 1 - 0.5 + 1.5 = 2, before the clip's end at 3, so adding
    // it does not lengthen the clip.
    clip->addMidiEvent(ZuMidiEvent(0x90, 60, 100, 1.5, 0));
    ASSERT_NE(clip->mediaFileObject(), nullptr);

    ClipPtr copy(clip->clone());
    EXPECT_EQ(copy->nodeName(), QStringLiteral("take"));
    EXPECT_EQ(copy->owner(), QStringLiteral("anna"));
    EXPECT_EQ(copy->ownerId(), 7u);
    // The copy is a node of its own and needs a new id, although the owner is carried over.
    EXPECT_NE(copy->nodeId(), clip->nodeId());
    EXPECT_EQ(copy->mediaFile(), clip->mediaFile());
    EXPECT_EQ(copy->time(), 1);
    EXPECT_EQ(copy->duration(), 2);
    EXPECT_EQ(copy->offset(), 0.5);
    EXPECT_EQ(copy->z(), 3);
    EXPECT_EQ(copy->intensity(), 0.5);
    EXPECT_EQ(copy->transparency(), 0.1);
    EXPECT_EQ(copy->fadeIn(), 0.25);
    EXPECT_EQ(copy->fadeOut(), 0.5);
    EXPECT_EQ(copy->color(), QColor(Qt::red));
    EXPECT_EQ(copy->mediaIds(), (ZuMediaId{4, 5, 6}));
    ASSERT_EQ(copy->midiEvents().size(), 1);
    // The events are copied one by one. With shared pointers, clearing one clip would take the
    // events from the other.
    EXPECT_NE(copy->midiEvents().first(), clip->midiEvents().first());
    EXPECT_EQ(copy->midiEvents().first()->data1(), 60);
    EXPECT_EQ(copy->mediaLength(), copy->duration()); // no media object attached
}

TEST_F(MediaClipTest, OwnerIsClaimedOnlyOnce)
{
    ClipPtr clip = makeClip();
    clip->claimOwner("anna", 7);
    // The first claim stands, and a later one changes neither the name nor the id.
    clip->claimOwner("ben", 8);
    EXPECT_EQ(clip->owner(), QStringLiteral("anna"));
    EXPECT_EQ(clip->ownerId(), 7u);
}

TEST_F(MediaClipTest, StaticListsAndViewFactory)
{
    EXPECT_EQ(ZuMediaClip::supportedSuffixes(), (QStringList{"wav", "aif", "mid"}));
    EXPECT_EQ(ZuMediaClip::mediaFolderNames(), (QStringList{"audio", "midi", "video", "instruments"}));

    ClipPtr clip = makeClip();
    // With no factory set, a clip has no view to offer and returns null.
    EXPECT_EQ(clip->createView(nullptr, nullptr), nullptr);
    ZuMediaClip* seen = nullptr;
    ZuObject* seenOwner = nullptr;
    // The factory is static and serves all clips, and this one refers to locals of the test. It
    // must be cleared before they go out of scope.
    ZuMediaClip::setViewFactory([&](ZuObject* owner, QWidget*, ZuMediaClip* c, ZuTimelineView*) {
        seenOwner = owner;
        seen = c;
        return nullptr;
    });
    clip->createView(nullptr, nullptr);
    ZuMediaClip::setViewFactory({});
    EXPECT_EQ(seen, clip.get());
    // The clip passes itself as the owner. The cast makes the comparison between pointers of the
    // same base type.
    EXPECT_EQ(seenOwner, static_cast<ZuObject*>(clip.get()));
}

} // namespace
