/*
 * Exercises the mirror of a host MIDI part: its file name, the reading of its notes, writing them
 * to a file and back, and how parts come and go on a track. The fixture adds a MIDI track, Keys,
 * to the media fixture; tests change the host's side and then call updateKeys() or hostChanged()
 * so that the mirror reads it. Notes exist in two forms: as note objects in the host, read by
 * notesOf, and as timed MIDI events in the mirror, read by describe.
 */
#include "hostmediafixture.h"

#include "framework/zumox3ihostfactory.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/media/izuhostprojectedit.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmidievent.h"
#include "host/media/zumox3hostmidieventsadapter.h"
#include "host/media/zumox3hostmidipart.h"
#include "host/project/zumox3hostmiditrack.h"
#include "media/zumediaclip.h"
#include "midi/zumidievent.h"
#include "midi/zumidifilereader.h"
#include "midi/zumidifilewriter.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simnote.h"
#include "simhost/simtrack.h"

#include <QFile>

#include <array>
#include <functional>
#include <memory>

namespace {

// Events as "status data1 time" texts.
QStringList describe(const QList<ZuMidiEvent*>& events)
{
    // The status byte is in hex, so 93 is a note-on on channel 3; the velocity is left out.
    QStringList list;
    for (const ZuMidiEvent* event : events)
        list << QStringLiteral("%1 %2 %3").arg(event->statusByte(), 0, 16).arg(event->data1()).arg(event->time());
    return list;
}

} // namespace

class MidiPartTest : public HostMediaFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first: it makes the mirror and the arrangement used here.
        HostMediaFixture::SetUp();
        m_keysHost = add("midi", "Keys");
        m_mirror->rebuildTracks();
        m_keys = qobject_cast<ZuMox3HostMidiTrack*>(mirrorOf(m_keysHost));
        ASSERT_NE(m_keys, nullptr);
        m_keysContext = arrangement()->contextOf(m_keysHost);
        m_host->flush();
    }

    // A user's part on Keys, then the track re-read.
    SimHost::SimEvent* addPart(const QString& title, double start = 0.0, double end = 4.0)
    {
        SimHost::SimEvent* part = m_host->addPart(m_keysContext, title, start, end);
        updateKeys();
        return part;
    }
    void updateKeys()
    {
        m_keys->updateFromHost();
        m_host->flush();
    }
    ZuMox3HostMidiPart* mirrorOfPart(SimHost::SimEvent* part) const
    {
        // Parts are matched by interface address, hence the cast to IHostObject. Null means that
        // Keys has no mirror of the part, for instance because the track was not re-read yet.
        for (IZuHostMedia* media : m_keys->media()) {
            auto* mirror = dynamic_cast<ZuMox3HostMidiPart*>(media);
            if (mirror && mirror->mainInterface() == static_cast<Tarvik::IHostObject*>(part))
                return mirror;
        }
        return nullptr;
    }
    // A Standard MIDI File of the events (status, key, velocity, time).
    QString midiFile(const QString& name, const QVector<std::array<double, 4>>& events)
    {
        const QString path = m_dir.filePath(name);
        ZuMidiFileWriter writer(path);
        for (const auto& e : events)
            writer.addEvent(ZuMidiEvent(static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]), e[3], 0));
        // The last event's time ends the file, so the events must be given in order of time.
        writer.setEndTime(events.isEmpty() ? 0.0 : events.last()[3]);
        EXPECT_TRUE(writer.write());
        return path;
    }
    QStringList notesOf(SimHost::SimEvent* part) const
    {
        QStringList list;
        for (int i = 0; i < part->childCount(); ++i) {
            if (auto* note = dynamic_cast<SimHost::SimNote*>(part->childAt(i)))
                list << note->describe();
        }
        return list;
    }

    SimHost::SimTrack* m_keysHost = nullptr;
    SimHost::SimEvent* m_keysContext = nullptr;
    ZuMox3HostMidiTrack* m_keys = nullptr;
};

TEST_F(MidiPartTest, FileNamesComeFromThePartAndStayInsideTheFolder)
{
    SimHost::SimEvent* part = addPart("Bass");
    ZuMox3HostMidiPart* mirror = mirrorOfPart(part);
    ASSERT_NE(mirror, nullptr);
    mirror->setUniqueId(12345);
    struct Row
    {
        const char* name;
        QString title; // null: keep
        QString set;   // null: none
        QString path;
    };
    // The rows run in this order on one part and build on each other. The titles come first, as
    // long as the name is still derived: "a/b" gives "a_b" plus "_12345.mid". From "take.mid" on a
    // set name counts, and the ignored rows keep the "abs.mid" set before them.
    const Row rows[] = {
        {"name and id", "Bass", QString(), "Bass_12345.mid"},
        {"parent folder in the name", "../x", QString(), ".._x_12345.mid"},
        {"folder in the name", "a/b", QString(), "a_b_12345.mid"},
        {"backslash in the name", "a\\b", QString(), "a_b_12345.mid"},
        {"empty name", "", QString(), "_12345.mid"},
        {"set with a folder", QString(), "midi/take.mid", "take.mid"},
        {"set absolute", QString(), "/abs.mid", "abs.mid"},
        {"set parent only: ignored", QString(), "..", "abs.mid"},
        {"set empty: ignored", QString(), "", "abs.mid"},
        {"set folder only: ignored", QString(), "midi/", "abs.mid"},
    };
    for (const Row& row : rows) {
        if (!row.title.isNull())
            part->setTitle(row.title);
        if (!row.set.isNull())
            mirror->setFilePath(row.set);
        EXPECT_EQ(mirror->filePath(), row.path) << row.name;
    }
    EXPECT_TRUE(mirror->fileExists());
    EXPECT_EQ(mirror->mediaKind(), IZuHostMedia::kMidiPart);
}

TEST_F(MidiPartTest, NotesAreReadWithTheirChannelAndWrittenAsAFile)
{
    SimHost::SimEvent* part = m_host->addPart(m_keysContext, "Lead", 0.0, 4.0);
    m_host->addNote(part, 0, 60, 100, 0.5, 1.0);
    m_host->addNote(part, 3, 62, 90, 1.0, 2.0);
    updateKeys();
    ZuMox3HostMidiPart* mirror = mirrorOfPart(part);
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->hasEvents());
    // Each note becomes a note-on and a note-off with its channel in the low four bits. At time 1
    // the end of the first note stands before the start of the second.
    EXPECT_EQ(describe(mirror->events()),
              (QStringList{"90 60 0.5", "80 60 1", "93 62 1", "83 62 2"}));

    struct Row
    {
        const char* name;
        double noteEnd; // of a third note; 0: none
        double length;
    };
    // The file lasts as long as the longer of the part and its last note-off: 4.0 for the first
    // row, and 6.0 once a note from 3.0 to 6.0 reaches past the part's end.
    const Row rows[] = {
        {"notes end inside: the part's length", 0.0, 4.0},
        {"a note-off beyond the part end", 6.0, 6.0},
    };
    int n = 0;
    for (const Row& row : rows) {
        if (row.noteEnd > 0.0) {
            m_host->addNote(part, 0, 64, 80, 3.0, row.noteEnd);
            mirror->hostChanged();
        }
        // Each row needs a new name, because copyFileTo leaves an existing file as it is and still
        // answers true.
        const QString target = m_dir.filePath(QStringLiteral("out%1.mid").arg(n++));
        EXPECT_TRUE(mirror->copyFileTo(target)) << row.name;
        ZuMidiFileReader reader;
        ASSERT_TRUE(reader.read(target)) << row.name;
        // Times in the file are whole ticks, so they may come back slightly rounded.
        EXPECT_NEAR(reader.length(), row.length, 0.01) << row.name;
        EXPECT_EQ(reader.events().size(), mirror->events().size()) << row.name;
    }
    // An existing target stays; nowhere to write answers false.
    const QString kept = file("kept.mid");
    EXPECT_TRUE(mirror->copyFileTo(kept));
    QFile in(kept);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("RIFF"));
    EXPECT_FALSE(mirror->copyFileTo(m_dir.filePath("no/such/dir/x.mid")));
}

TEST_F(MidiPartTest, TakeNextNotePairsOnChannelAndNoteNumber)
{
    using Events = QVector<std::array<double, 4>>; // status byte, key, velocity, time
    struct Row
    {
        const char* name;
        Events events;
        int type, channel, key;
        double time, end;
        int left;
    };
    // Time and end are set for a complete pair and stay 0 for a controller or a lone note-on,
    // whatever time the event had. A note-on pairs with the first later note-off of its channel
    // and key: with starts at 1.0 and 2.0 and ends at 3.0 and 4.0 the first note ends at 3.0, and
    // with a second channel the 0x81 at 2.0 is skipped. The last column counts the single events
    // that remain.
    const Row rows[] = {
        {"controller first", {{0xB0, 7, 100, 1.0}, {0x90, 60, 100, 2.0}, {0x80, 60, 0, 3.0}}, 0xB0, 0, 7, 0.0, 0.0, 2},
        {"unpaired note-on", {{0x90, 60, 100, 1.0}}, 0x90, 0, 60, 0.0, 0.0, 0},
        {"two pairs of one pitch",
         {{0x90, 60, 100, 1.0}, {0x90, 60, 100, 2.0}, {0x80, 60, 0, 3.0}, {0x80, 60, 0, 4.0}},
         0x90, 0, 60, 1.0, 3.0, 2},
        {"two channels",
         {{0x90, 60, 100, 1.0}, {0x91, 60, 100, 1.5}, {0x81, 60, 0, 2.0}, {0x80, 60, 0, 3.0}},
         0x90, 0, 60, 1.0, 3.0, 2},
        {"velocity 0 ends the note", {{0x90, 60, 100, 1.0}, {0x90, 60, 0, 2.5}}, 0x90, 0, 60, 1.0, 2.5, 0},
    };
    for (const Row& row : rows) {
        auto* adapter = new ZuMox3HostMidiEventsAdapter;
        // Given in reverse: the adapter orders them by time.
        for (auto it = row.events.crbegin(); it != row.events.crend(); ++it)
            adapter->addEvent(ZuMidiEvent(static_cast<int>((*it)[0]), static_cast<int>((*it)[1]),
                                          static_cast<int>((*it)[2]), (*it)[3], 0));
        // The deleter gives the note's reference back at the end of the round. That is after the
        // adapter's own release, so the note must not need the adapter any longer.
        std::unique_ptr<ZuMox3HostMidiEvent, void (*)(ZuMox3HostMidiEvent*)> note(
            adapter->takeNextNote(), [](ZuMox3HostMidiEvent* e) { e->release(); });
        ASSERT_NE(note, nullptr) << row.name;
        EXPECT_EQ(note->type(), row.type) << row.name;
        EXPECT_EQ(note->channel(), row.channel) << row.name;
        EXPECT_EQ(note->data1(), row.key) << row.name;
        EXPECT_DOUBLE_EQ(note->time(), row.time) << row.name;
        EXPECT_DOUBLE_EQ(note->endTime(), row.end) << row.name;
        int left = 0;
        while (adapter->hasEvents()) {
            adapter->takeNextNote()->release();
            ++left;
        }
        // One take may remove a pair, so two events left can mean a single note. The count is
        // therefore an upper bound, and the next line checks that nothing is left exactly when
        // nothing should be.
        EXPECT_LE(left, row.left) << row.name;
        EXPECT_EQ(row.left == 0, left == 0) << row.name;
        adapter->release();
    }
}

TEST_F(MidiPartTest, ReloadWritesTheFilesNotesOrRefusesAndChangesNothing)
{
    SimHost::SimEvent* part = addPart("Lead", 2.0, 6.0);
    ZuMox3HostMidiPart* mirror = mirrorOfPart(part);
    // Made before the interface is disabled below, so this edit has its hook and the later one has
    // none.
    IZuHostProjectEdit* edit = m_mirror->createProjectEdit();
    // One track at 480 ticks a quarter (120 bpm): a note on channel 1 from
    // 0.5 s to 1.5 s, then an unpaired note-on at 2 s.
    const QString notes = m_dir.filePath("notes.mid");
    {
        QFile out(notes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const char track[] = "\x83\x60\x91\x3C\x64"
                             "\x87\x40\x81\x3C\x00"
                             "\x83\x60\x90\x40\x5A"
                             "\x00\xFF\x2F\x00";
        // The size leaves out the zero byte that ends the literal. The explicit lengths below are
        // needed because the headers contain zero bytes, at which a QByteArray made from a plain
        // literal would stop.
        const QByteArray body(track, sizeof(track) - 1);
        out.write(QByteArray("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14));
        // The chunk length takes four bytes, of which the last alone is filled from the body, so
        // the body must stay under 256 bytes.
        out.write(QByteArray("MTrk\0\0\0", 7) + char(body.size()) + body);
    }

    m_host->disable(Tarvik::IHostProjectEdit::iid);
    IZuHostProjectEdit* hookless = m_mirror->createProjectEdit();
    struct Row
    {
        const char* name;
        QString path;
        IZuHostProjectEdit* edit;
    };
    const Row refused[] = {
        {"no file", m_dir.filePath("absent.mid"), edit},
        {"no MIDI file", file("text.mid"), edit},
        {"no edit", notes, nullptr},
        {"edit without a hook", notes, hookless},
    };
    for (const Row& row : refused) {
        const int mark = m_host->log().mark();
        EXPECT_FALSE(mirror->reloadFile(row.path, row.edit)) << row.name;
        EXPECT_TRUE(notesOf(part).isEmpty()) << row.name;
        EXPECT_TRUE(hostCalls(mark, "insert").isEmpty()) << row.name;
    }

    // The part starts at 2.0, so the note at 0.5 to 1.5 in the file becomes 2.5 to 3.5.
    EXPECT_TRUE(mirror->reloadFile(notes, edit));
    // Channel, pitch, velocity, release velocity, start and end from the
    // part's start; the unpaired note-on lands at the start, zero long.
    EXPECT_EQ(notesOf(part), (QStringList{"1 60 100 64 2.5 3.5", "0 64 90 64 2 2"}));
    hookless->release();
    edit->release();
}

TEST_F(MidiPartTest, ChangeFlagsDecideWhetherTheNotesAreReadAgain)
{
    SimHost::SimEvent* part = addPart("Lead");
    ZuMox3HostMidiPart* mirror = mirrorOfPart(part);
    struct Row
    {
        const char* name;
        std::int32_t flags;
        bool reread;
    };
    const Row rows[] = {{"notes (4)", 4, true}, {"note data (8)", 8, true}, {"other (2)", 2, false}};
    // Each row adds one note, and a re-read gives two events per note: 2 after the first row and 4
    // after the second. With flag 2 the count stays at 4 although the host now holds three notes.
    for (const Row& row : rows) {
        const int before = mirror->events().size();
        m_host->addNote(part, 0, 60, 100, 0.0, 1.0, row.flags);
        mirror->hostChanged();
        EXPECT_EQ(mirror->events().size(), row.reread ? part->childCount() * 2 : before) << row.name;
    }
}

TEST_F(MidiPartTest, SyncMirrorsEachHostPartOnce)
{
    TrackRecorder listener;
    m_keys->addTrackListener(&listener);
    SimHost::SimEvent* first = nullptr;
    std::int64_t firstId = 0;
    struct Step
    {
        const char* name;
        std::function<void()> edit;
        QStringList heard;
        int media;
    };
    // The steps share one track and follow on from each other. The lambdas capture by reference,
    // so a later step sees the part that the first one made.
    const std::vector<Step> steps = {
        {"added", [&] { first = m_host->addPart(m_keysContext, "One", 0.0, 1.0); }, {"mediaAdded"}, 1},
        {"unchanged", [&] { m_host->edit(m_keysHost, 1); }, {}, 1},
        {"copied", [&] {
             SimHost::SimEvent* copy = first->copy("Two");
             m_keysContext->addChild(copy);
             m_host->edit(m_keysHost, 1);
         }, {"mediaAdded"}, 2},
        {"removed", [&] {
             // The id is read while the mirror can still be found by the part.
             firstId = mirrorOfPart(first)->mediaId();
             m_keysContext->takeChild(first);
             first->release();
             m_host->edit(m_keysHost, 1);
         }, {"removed"}, 1},
    };
    for (const Step& step : steps) {
        listener.log.clear();
        step.edit();
        updateKeys();
        // The removed mirror's id is known once the step has run, so the list holds the word
        // "removed" until it is filled in here.
        QStringList heard = step.heard;
        heard.replaceInStrings("removed", QStringLiteral("mediaRemoved %1").arg(firstId));
        EXPECT_EQ(listener.log, heard) << step.name;
        EXPECT_EQ(m_keys->media().size(), step.media) << step.name;
    }
    // The copy's mirror has an id of its own, written into the host.
    ZuMox3HostMidiPart* copy = dynamic_cast<ZuMox3HostMidiPart*>(m_keys->media().value(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mediaId(), firstId);
    EXPECT_EQ(readStoredUniqueId(m_keysContext->childAt(0)->unknown()), copy->mediaId());
    m_keys->removeTrackListener(&listener);
}

TEST_F(MidiPartTest, AddMidiClipMakesANamedTimedPartOrWaitsForItsFile)
{
    IZuHostProjectEdit* edit = m_mirror->createProjectEdit();
    const QString notes = midiFile("take.mid", {{0x90, 60, 100, 0.5}, {0x80, 60, 0, 1.0}});
    struct Row
    {
        const char* name;
        std::uint64_t id;
        QString mediaFile;
        int parts;     // in the host afterwards
        bool waits;    // in the pool's waiting list
        QString fileName;
    };
    // The rows build on each other: the second repeats id 77 and must leave the host with one
    // part, the third makes a second part although its file does not exist.
    const Row rows[] = {
        {"a file", 77, notes, 1, false, "take.mid"},
        {"known id: nothing", 77, notes, 1, false, QString()},
        {"missing file waits", 78, "a/b/later.mid", 2, true, "later.mid"},
    };
    for (const Row& row : rows) {
        auto* clip = new ZuMediaClip(2);
        clip->ZuNodeBase::setName(QStringLiteral("Piano"));
        clip->setTimes(2.0, 3.0, 0.0);
        clip->setMediaFile(row.mediaFile);
        clip->mediaIds().mediaID = row.id;
        m_keys->addMidiClip(clip, edit);
        clip->release();
        EXPECT_EQ(m_keysContext->childCount(), row.parts) << row.name;
        if (row.fileName.isNull())
            continue;
        auto* made = dynamic_cast<ZuMox3HostMidiPart*>(m_keys->findMedia(static_cast<std::int64_t>(row.id)));
        ASSERT_NE(made, nullptr) << row.name;
        EXPECT_EQ(made->filePath(), row.fileName) << row.name;
        EXPECT_EQ(made->name(), "Piano") << row.name;
        EXPECT_DOUBLE_EQ(made->startTime(), 2.0) << row.name;
        EXPECT_DOUBLE_EQ(made->length(), 3.0) << row.name;
        // The newest part is the last child, hence the index one below the count.
        EXPECT_EQ(readStoredUniqueId(m_keysContext->childAt(row.parts - 1)->unknown()), static_cast<std::int64_t>(row.id));
        EXPECT_EQ(m_mirror->mediaPool()->mediaPoolListeners().contains(made), row.waits) << row.name;
    }
    auto* first = dynamic_cast<SimHost::SimEvent*>(m_keysContext->childAt(0));
    // The file's note from 0.5 to 1.0 is placed from the part's start at 2.0.
    EXPECT_EQ(notesOf(first), QStringList{"0 60 100 64 2.5 3"});
    // The inserts left Keys a change; a re-read keeps the two mirrors.
    updateKeys();
    EXPECT_EQ(m_keys->media().size(), 2);
    edit->release();
}
