// Project controller, editing: cuts, the scissors, erasures and their queue,
// region drops, audio imports into the project folder and export without an
// audio system.
#include "mediafixtures.h"
#include "support/testboxes.h"
#include "support/testenv.h"

#include "audio/files/zuaudioformat.h"
#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace orvanta::test;

namespace {

// Length of the test wave in seconds. The clips made by addClip run at most 4 s and the dropped
// regions end at 3 s, so no edit here reaches the end of the media.
constexpr int kClipSeconds = 8;

// Gives each test its own temporary folder, a transport, and a handler that already holds an empty
// project whose audio folder contains take.wav. Tests drive the handler as the user interface
// would, then read the tracks, the undo point names and the recorded message boxes. Queued work
// runs only when a test calls tick() itself, so the state before and after it can both be checked.
class MediaProjectHandlerEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Not passed to the handler here. The tests ask it for quantizeTime() to work out where a
        // cut is expected to land.
        m_transport = new ZuTransport;
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_project = new ZuMediaProject;
        // The project folder has to be set before mediaFilePath() is asked below, because without
        // one that call returns an empty string.
        m_project->setProjectFolder(folder("project"));
        m_handler->setProject(m_project);
        m_wave = m_project->mediaFilePath(ZuMediaFile::kAudio, QString()) + "/take.wav";
        QDir().mkpath(QFileInfo(m_wave).absolutePath());
        ASSERT_TRUE(writeSilentWave(m_wave, kClipSeconds));
    }
    void TearDown() override
    {
        // The handler goes first, while the transport still exists.
        delete m_handler;
        m_transport->release();
    }
    // Returns a path below the temporary folder and creates it on demand. mkpath() also succeeds
    // for an existing folder, so repeated calls with one name give the same place.
    QString folder(const QString& name) const
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }
    ZuMediaTrack* addTrack() { return m_project->createTrack(ZuMediaTrack::kAudio, nullptr, 0); }
    // A clip of the wave file from start to start + duration.
    ZuMediaClip* addClip(ZuMediaTrack* track, double start, double duration, const QString& name)
    {
        ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(m_wave);
        // The second value is a duration, not an end time, and the third is the offset into the
        // media, so the clip plays from the start of the wave.
        clip->setTimes(start, duration, 0.0);
        // The name turns up in the undo points, such as "Cut Clip a", which the tests compare.
        clip->setName(name);
        return clip;
    }
    QStringList undoNames() const { return m_project->undoPointNames(); }

    // Removed from disk with its contents when the fixture is destroyed, which is after TearDown()
    // has deleted the handler.
    QTemporaryDir m_dir;
    ZuTransport* m_transport = nullptr;
    ZuMediaProjectHandler* m_handler = nullptr;
    ZuMediaProject* m_project = nullptr;
    QString m_wave;
};

TEST_F(MediaProjectHandlerEditTest, SplitCutsOnlyInsideTheClip)
{
    // The clip covers 2.0 to 6.0. Both edges and a time before the clip must leave it whole, since
    // a cut there would give an empty or a misplaced piece; 4.0 and 4.1 lie inside.
    const struct
    {
        double time;
        bool cut;
    } cases[] = {{2.0, false}, {6.0, false}, {0.5, false}, {4.0, true}, {4.1, true}};
    for (const auto& c : cases) {
        ZuMediaTrack* track = addTrack();
        ZuMediaClip* clip = addClip(track, 2.0, 4.0, "a");
        // splitClip() quantizes the time it is given, so the expected cut is quantized in the same
        // way.
        const double at = m_transport->quantizeTime(c.time);
        // The edge cases only mean something if quantizing leaves the edges where they are;
        // otherwise 2.0 or 6.0 could move inside or outside the clip.
        ASSERT_EQ(m_transport->quantizeTime(2.0), 2.0);
        ASSERT_EQ(m_transport->quantizeTime(6.0), 6.0);
        m_handler->splitClip(clip, c.time);
        ASSERT_EQ(track->clips().size(), c.cut ? 2 : 1) << c.time;
        if (!c.cut)
            continue;
        // The original clip stays as the left piece and the new clip follows it in the list. If
        // 4.0 quantizes to itself, the left piece lasts 2.0, and the right one runs from 4.0 to
        // 6.0 with offset 2.0, so the sound continues across the cut.
        ZuMediaClip* right = track->clips().at(1);
        EXPECT_DOUBLE_EQ(clip->duration(), at - 2.0);
        EXPECT_DOUBLE_EQ(right->time(), at);
        EXPECT_DOUBLE_EQ(right->endTime(), 6.0);
        EXPECT_DOUBLE_EQ(right->offset(), at - 2.0);
        EXPECT_TRUE(clip->selected());
        EXPECT_EQ(undoNames().last(), "Cut Clip a");
    }
}

// The selection state of the clicked clip decides both how many clips are cut and whether the time
// is quantized.
TEST_F(MediaProjectHandlerEditTest, ScissorsCutSelectedClipsTogetherAndAnUnselectedOneAlone)
{
    ZuMediaTrack* first = addTrack();
    ZuMediaTrack* second = addTrack();
    ZuMediaClip* a = addClip(first, 0.0, 4.0, "a");
    ZuMediaClip* b = addClip(second, 1.0, 4.0, "b");
    m_handler->setScissorsTool();
    EXPECT_EQ(m_handler->getEditTool(), ZuMediaProjectHandler::kScissorsTool);

    // Unselected: only the clicked clip, at the quantized time.
    m_handler->clipClicked(a, 2.1);
    EXPECT_EQ(first->clips().size(), 2);
    // Clip b runs from 1.0 to 5.0 and so also lies under 2.1; it stays whole because it was not
    // the clicked clip.
    EXPECT_EQ(second->clips().size(), 1);
    EXPECT_DOUBLE_EQ(a->endTime(), m_transport->quantizeTime(2.1));

    // Selected: every selected clip at the exact time.
    m_project->deselectSelectedClips();
    // A split leaves the left piece selected, so the selection is cleared first and then holds
    // exactly a and b.
    a->setSelected(true);
    b->setSelected(true);
    // Only b is clicked, yet a is cut as well. The time 1.3 lies inside both: a now ends near 2.1
    // and b starts at 1.0. The first track goes from two clips to three, the second from one to
    // two.
    m_handler->clipClicked(b, 1.3);
    EXPECT_EQ(first->clips().size(), 3);
    EXPECT_EQ(second->clips().size(), 2);
    EXPECT_DOUBLE_EQ(a->endTime(), 1.3);
    EXPECT_DOUBLE_EQ(b->endTime(), 1.3);
    EXPECT_EQ(undoNames().last(), "Split multiple clips");
}

TEST_F(MediaProjectHandlerEditTest, ErasingTwiceRemovesTheClipOnce)
{
    ZuMediaTrack* track = addTrack();
    ZuMediaClip* clip = addClip(track, 0.0, 2.0, "gone");
    addClip(track, 3.0, 2.0, "kept");
    m_handler->setEraserTool();
    // With the eraser active a click only queues the clip. The direct call after it names the same
    // clip and must not add a second entry.
    m_handler->clipClicked(clip, 1.0);
    m_handler->eraseClip(clip, true);
    EXPECT_EQ(m_handler->pendingErasures(), 1);
    EXPECT_EQ(track->clips().size(), 2); // deferred to the timer
    m_handler->tick();
    // Fatal on mismatch, because first() must not be called on an empty list.
    ASSERT_EQ(track->clips().size(), 1);
    EXPECT_EQ(track->clips().first()->nodeName(), "kept");
    // Two requests, one erasure, so one undo step: a second one would make the user undo twice for
    // a single change.
    EXPECT_EQ(undoNames().filter("Erase Clip").size(), 1);
    EXPECT_EQ(undoNames().last(), "Erase Clip gone");
    EXPECT_EQ(m_handler->pendingErasures(), 0);
}

TEST_F(MediaProjectHandlerEditTest, UndoAndCloseDropPendingWork)
{
    ZuMediaTrack* track = addTrack();
    addClip(track, 0.0, 2.0, "a");
    // The two undo points bracket the second clip: "Start" holds only a, "Added" holds a and b.
    // One undo therefore returns to a single clip.
    m_project->addUndoPoint("Start");
    ZuMediaClip* second = addClip(track, 3.0, 2.0, "b");
    m_project->addUndoPoint("Added");

    // Erase, then undo: the queued clip belongs to a tree that is gone.
    m_handler->eraseClip(second);
    m_handler->undo();
    EXPECT_EQ(m_handler->pendingErasures(), 0);
    const int undoCount = undoNames().size();
    // With the queue emptied by the undo, this tick has nothing to erase and must not record an
    // undo point.
    m_handler->tick();
    EXPECT_EQ(undoNames().size(), undoCount);
    // Fetched again from the root, since the pointers taken before the undo belong to the replaced
    // tree.
    ZuMediaTrack* restored = m_project->rootNode()->allSubTracks(ZuMediaTrack::kAudio).first();
    EXPECT_EQ(restored->clips().size(), 1);

    // Queues are emptied on close.
    ZuMediaClip* clip = restored->clips().first();
    m_handler->eraseClip(clip);
    EXPECT_EQ(m_handler->pendingErasures(), 1);
    m_handler->closeProject();
    EXPECT_EQ(m_handler->pendingErasures(), 0);
    // Nothing is checked afterwards; the tick just has to return with the project closed and the
    // queue empty.
    m_handler->tick();
}

TEST_F(MediaProjectHandlerEditTest, TwoRegionDropAsksForMultipleTracks)
{
    // With No, the two regions go onto the existing tracks, one each, starting at the track
    // dropped on. With Yes, each region gets a new track and the existing ones stay empty.
    const struct
    {
        int answer;
        int newTracks;
    } cases[] = {{QMessageBox::No, 0}, {QMessageBox::Yes, 2}};
    for (const auto& c : cases) {
        ZuMediaTrack* first = addTrack();
        ZuMediaTrack* second = addTrack();
        const int tracksBefore = m_project->allTracks(ZuMediaTrack::kAudio).size();
        QMimeData data;
        // Both regions name the same wave, as arg() replaces each %1. At 1000 frames per second, 0
        // to 1000 is 1 s and 1000 to 3000 is 2 s, which gives the total of 3.0 checked below.
        data.setText(QStringLiteral("<?xml version=\"1.0\"?><mox-xml>"
                                    "<region><filename>%1</filename><start>0</start><end>1000</end></region>"
                                    "<region><filename>%1</filename><start>1000</start><end>3000</end></region>"
                                    "</mox-xml>")
                         .arg(m_wave));
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop is accepted and its regions are queued, but no clip is made yet.
        ASSERT_TRUE(m_handler->dropOnTrack(&event, first, 2.0));
        EXPECT_EQ(m_handler->pendingDrops(), 2);
        // The answer has to be ready before tick(), because the question is asked while the queue
        // is worked off.
        answerNextBox(c.answer);
        m_handler->tick();
        EXPECT_EQ(shownBoxes().last().text, "Create multiple tracks?");
        EXPECT_EQ(m_project->allTracks(ZuMediaTrack::kAudio).size(), tracksBefore + c.newTracks);
        EXPECT_EQ(first->clips().size(), c.newTracks ? 0 : 1);
        EXPECT_EQ(second->clips().size(), c.newTracks ? 0 : 1);
        EXPECT_EQ(undoNames().last(), "Drop Clips");
        // Lengths and offsets come from the region's sample frames (1000 Hz).
        QList<ZuMediaClip*> clips;
        // Collects from all tracks, so the same length check serves both answers wherever the
        // clips landed.
        for (ZuMediaTrack* track : m_project->allTracks(ZuMediaTrack::kAudio))
            clips += track->clips();
        ASSERT_EQ(clips.size(), 2);
        EXPECT_DOUBLE_EQ(clips[0]->duration() + clips[1]->duration(), 3.0);
        // Empties the project, so that the next case also finds exactly two clips.
        for (ZuMediaTrack* track : m_project->allTracks(ZuMediaTrack::kAudio))
            m_project->removeTrack(track);
    }
}

TEST_F(MediaProjectHandlerEditTest, ImportCopiesIntoTheProjectAndKeepsDifferentFilesApart)
{
    ZuMediaTrack* track = addTrack();
    // A file inside the project folder is used where it lies.
    m_handler->importAudioFile(m_wave, 0.0, track);
    ASSERT_EQ(track->clips().size(), 1);
    EXPECT_EQ(QFileInfo(track->clips().first()->absoluteMediaFilePath()).canonicalFilePath(),
              QFileInfo(m_wave).canonicalFilePath());
    EXPECT_EQ(undoNames().last(), "Import Audio File take.wav");

    // An outside file of a taken name but other content gets a name of its own.
    const QString outside = folder("outside") + "/take.wav";
    // Two seconds against the eight of the project's take.wav, so the name matches while the
    // content differs.
    ASSERT_TRUE(writeSilentWave(outside, 2));
    m_handler->importAudioFile(outside, 1.0, track);
    ASSERT_EQ(track->clips().size(), 2);
    const QString copy = track->clips().at(1)->absoluteMediaFilePath();
    EXPECT_NE(QFileInfo(copy).fileName(), "take.wav");
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(m_wave).absolutePath());
    EXPECT_EQ(QFileInfo(m_wave).size(), QFileInfo(folder("project") + "/audio/take.wav").size());
    // The handler remembers the folder of the latest import.
    EXPECT_EQ(m_handler->importAudioFilePath(), folder("outside"));
}

// The media folder is named after the project's owner, a name a document
// brings: it is one path part inside the project's audio folder whatever
// the name holds, and nothing is written outside the project folder.
TEST_F(MediaProjectHandlerEditTest, ImportsStayInsideTheProjectWhateverTheOwnersName)
{
    const QString outside = folder("outside") + "/song.wav";
    ASSERT_TRUE(writeSilentWave(outside, 1));
    // Canonical paths resolve symbolic links, so the comparisons hold even when the temporary
    // folder is reached through one.
    const QString audio = QFileInfo(folder("project") + "/audio").canonicalFilePath();
    // Snapshot of the files present before the imports; whatever is found beyond it at the end was
    // written by them.
    const QStringList before = filesBelow(m_dir.path());
    // Parent steps with either slash, an absolute path, a nested path, an empty name and a plain
    // one. For "../../x" the copy must still land in the audio folder or one level below it.
    for (const char* owner : {"..", "../../x", "/abs", "a/b", "", "..\\..\\y", "Bob"}) {
        SCOPED_TRACE(owner);
        m_project->setOwner(QString::fromUtf8(owner));
        // A fresh track for each owner, so exactly one clip is expected every time.
        ZuMediaTrack* track = addTrack();
        m_handler->importAudioFile(outside, 0.0, track);
        ASSERT_EQ(track->clips().size(), 1);
        const QFileInfo copy(track->clips().first()->absoluteMediaFilePath());
        // Checked first because canonicalFilePath() returns an empty string for a path that does
        // not exist.
        ASSERT_TRUE(copy.exists());
        const QString place = QFileInfo(copy.absolutePath()).canonicalFilePath();
        // The audio folder itself, or one folder directly in it.
        EXPECT_TRUE(place == audio || QFileInfo(place).absolutePath() == audio) << place.toStdString();
    }
    // Everything new lies in the project's audio folder.
    QStringList added = filesBelow(m_dir.path());
    for (const QString& old : before)
        added.removeAll(old);
    added.removeAll(outside);
    // The added slash keeps a sibling folder whose name merely begins with "audio" from passing.
    for (const QString& file : added)
        EXPECT_TRUE(QFileInfo(file).canonicalFilePath().startsWith(audio + '/')) << file.toStdString();
}

TEST_F(MediaProjectHandlerEditTest, ImportWithoutAProjectFolderIsRefused)
{
    const QString outside = folder("outside") + "/song.wav";
    ASSERT_TRUE(writeSilentWave(outside, 1));
    // Takes away the folder set by the fixture, so there is nowhere to copy the file to.
    m_project->setProjectFolder(QString());
    ZuMediaTrack* track = addTrack();
    answerNextBox(QMessageBox::Ok);
    m_handler->importAudioFile(outside, 0.0, track);
    EXPECT_TRUE(track->clips().isEmpty());
    // Guards last(), which needs a list that is not empty.
    ASSERT_FALSE(shownBoxes().isEmpty());
    EXPECT_EQ(shownBoxes().last().title, "Import audio file error");
    EXPECT_EQ(m_project->mediaFilePath(ZuMediaFile::kAudio, QString()), QString());
}

TEST_F(MediaProjectHandlerEditTest, UndecodableCompressedFileImportsNothing)
{
    const QString ogg = folder("outside") + "/song.ogg";
    // Starts with the Ogg page marker but carries no valid stream after it, so the import fails
    // while scanning.
    ASSERT_TRUE(writeBytes(ogg, QByteArray("OggS not really")));
    const int undoCount = undoNames().size();
    answerNextBox(QMessageBox::Ok);
    // No target track is given. The checks below show that a failed import leaves neither a new
    // track nor an undo point behind.
    m_handler->importAudioFile(ogg, 0.0, nullptr);
    EXPECT_EQ(shownBoxes().last().title, "Import audio file error");
    EXPECT_EQ(shownBoxes().last().text, "Sorry, Ogg Vorbis file error during scan.");
    EXPECT_EQ(undoNames().size(), undoCount);
    EXPECT_TRUE(m_project->allTracks(ZuMediaTrack::kAudio).isEmpty());
}

TEST_F(MediaProjectHandlerEditTest, MidiDropStopsAtAForeignFirstFile)
{
    const QString midi = folder("outside") + "/tune.mid";
    const QString text = folder("outside") + "/notes.txt";
    ASSERT_TRUE(writeBytes(midi, midiFileBytes({0.0, 0.5}, 1.0)));
    ASSERT_TRUE(writeBytes(text, "text"));
    // The first file decides. Text first refuses the whole drop, although a MIDI file follows;
    // MIDI first is imported and the text file after it adds no clip.
    const struct
    {
        QStringList files;
        int clips;
    } cases[] = {{{text, midi}, 0}, {{midi, text}, 1}};
    for (const auto& c : cases) {
        ZuMediaTrack* track = m_project->createTrack(ZuMediaTrack::kMidi, nullptr, 0);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : c.files)
            urls.append(QUrl::fromLocalFile(file));
        data.setUrls(urls);
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // An answer is prepared only for the case that shows a box.
        if (!c.clips)
            answerNextBox(QMessageBox::Ok);
        EXPECT_EQ(m_handler->dropOnTrack(&event, track, 0.0), c.clips > 0);
        ASSERT_EQ(track->clips().size(), c.clips);
        if (c.clips) {
            ZuMediaClip* clip = track->clips().first();
            EXPECT_EQ(clip->midiEvents().size() > 0, true);
            // Copied into the project's MIDI folder.
            EXPECT_EQ(QFileInfo(clip->absoluteMediaFilePath()).absolutePath(),
                      m_project->mediaFilePath(ZuMediaFile::kMidi, QString()));
            EXPECT_EQ(undoNames().last(), "Import Midi File tune.mid");
        } else {
            EXPECT_EQ(shownBoxes().last().title, "Unknown drop format");
            EXPECT_EQ(shownBoxes().last().text, "Sorry, this file or media type is not supported.");
        }
    }
}

TEST_F(MediaProjectHandlerEditTest, PointerClickSelectsAndControlToggles)
{
    // Static, so the lambda can read it without a capture and still convert to a plain function
    // pointer.
    static Qt::KeyboardModifiers keys = Qt::NoModifier;
    // Replaces the real keyboard state, letting the test choose the held keys.
    ZuMediaProjectHandler::setModifierQuery([] { return keys; });
    ZuMediaTrack* track = addTrack();
    ZuMediaClip* a = addClip(track, 0.0, 1.0, "a");
    ZuMediaClip* b = addClip(track, 2.0, 1.0, "b");
    keys = Qt::NoModifier;
    // No tool is set, so the handler starts with the pointer. A plain click selects its clip and
    // drops the earlier selection, which leaves only b after the second click.
    m_handler->clipClicked(a, 0.5);
    m_handler->clipClicked(b, 2.5);
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(b->selected());
    keys = Qt::ControlModifier;
    // With Control held, a click flips just its own clip: a joins b, then b leaves, and a is the
    // only one still selected.
    m_handler->clipClicked(a, 0.5);
    EXPECT_TRUE(a->selected());
    m_handler->clipClicked(b, 2.5);
    EXPECT_FALSE(b->selected());
    EXPECT_EQ(m_handler->firstClip(), a);
    // The query is static and would outlive this test, so it is reset for the tests that follow.
    ZuMediaProjectHandler::setModifierQuery(nullptr);
}

TEST_F(MediaProjectHandlerEditTest, ExportWithoutAudioSystemFails)
{
    // The handler was built with null arguments, and the export has to report failure through its
    // return value.
    EXPECT_FALSE(m_handler->exportAudio(m_dir.filePath("mix.wav"), ZuAudioFormat(), 0.0, 1.0));
}

} // namespace
