// Standard MIDI Files written: the bytes of the two tracks, read back by the
// reader, and writes that are refused (a full disk among them).
#include "midi/midifilebytes.h"
#include "midi/zumidievent.h"
#include "midi/zumidifilereader.h"
#include "midi/zumidifilewriter.h"
#include "support/testfilesizelimit.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

using namespace orvanta::test;

namespace {

// The status keeps its channel bits, and the time is in seconds, which the writer turns into ticks
// at 960 a second.
struct Note
{
    int status, key, velocity;
    double time;
};

// Qt's write buffer: a file that fits it met a full disk only at the flush.
constexpr qint64 kWriteBufferBytes = 16 * 1024;

// The tempo track up to its End of Track delta.
const QByteArray kTempoTrackStart = QByteArray::fromHex("00ff510307a120 00ff580404021808");

// The arguments differ in form: tempoEndDelta is raw bytes, already decoded, while noteEvents is
// hexadecimal text that brings its own deltas and End of Track. Mixing them up gives a wrong file
// without an error, since fromHex skips characters that are not hex digits.
QByteArray expectedFile(const QByteArray& tempoEndDelta, const QByteArray& noteEvents)
{
    // Format 1, two tracks, 480 ticks a quarter note. With the tempo of 500000 microseconds a
    // quarter that makes 960 ticks a second, so 0.5 s is 480 ticks, or 3 * 128 + 96, written 83
    // 60.
    QByteArray file = QByteArray::fromHex("4d546864 00000006 0001 0002 01e0");
    // smfTrack decodes hexadecimal text, so the joined raw bytes are turned back into text first.
    file += smfTrack((kTempoTrackStart + tempoEndDelta + QByteArray::fromHex("ff2f00")).toHex());
    file += smfTrack(QByteArray::fromHex(noteEvents).toHex());
    return file;
}

class MidiFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes the notes; the file's bytes, or empty when write refused.
    QByteArray write(const std::vector<Note>& notes, double endTime)
    {
        ZuMidiFileWriter writer(path());
        for (const Note& n : notes)
            writer.addEvent(ZuMidiEvent(n.status, n.key, n.velocity, n.time, 0));
        writer.setEndTime(endTime);
        if (!writer.write())
            return QByteArray();
        // A file that cannot be opened gives empty bytes too, so a nonempty result shows both a
        // write and a read.
        QFile in(path());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QString path() const { return m_dir.filePath("out.mid"); }

    // gtest builds a fresh fixture for each test, so no test finds the out.mid of another.
    QTemporaryDir m_dir;
};

TEST_F(MidiFileWriterTest, WritesTheTwoTracks)
{
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        double endTime;
        QByteArray file;
    };
    // The tempo track ends at endTime even where the notes run on: in the fourth case it ends at
    // 960 ticks (87 40), while the last note lies at 1920 ticks (8f 00) and the End of Track of
    // its own track follows at delta 0.
    const Case cases[] = {
        {"notes at 0, 0.5 and 1.0 s",
         {{0x90, 60, 100, 0.0}, {0x80, 60, 64, 0.5}, {0x90, 62, 100, 1.0}},
         1.0,
         expectedFile(QByteArray::fromHex("8740"), "00903c64 8360803c40 8360903e64 00ff2f00")},
        {"end at 4 s takes two bytes", {}, 4.0, expectedFile(QByteArray::fromHex("9e00"), "9e00ff2f00")},
        {"no notes", {}, 0.0, expectedFile(QByteArray::fromHex("00"), "00ff2f00")},
        {"an end before the last note ends at it",
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 2.0}},
         1.0,
         expectedFile(QByteArray::fromHex("8740"), "00903c64 8f00803c00 00ff2f00")},
        {"channel dropped, other events skipped",
         {{0x93, 60, 100, 0.0}, {0xB0, 7, 100, 0.25}, {0x85, 60, 0, 0.5}},
         0.5,
         expectedFile(QByteArray::fromHex("8360"), "00903c64 8360803c00 00ff2f00")},
        {"equal times keep their order",
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}, {0x90, 60, 100, 0.5}},
         0.5,
         expectedFile(QByteArray::fromHex("8360"), "00903c64 8360803c00 00903c64 00ff2f00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hexadecimal text so that a mismatch prints readable bytes.
        EXPECT_EQ(write(c.notes, c.endTime).toHex(), c.file.toHex());
    }

    // The tempo track's length field: 19 bytes plus a second delta byte.
    EXPECT_EQ(cases[1].file.mid(18, 4).toHex(), "00000014");
}

TEST_F(MidiFileWriterTest, WrittenNotesReadBackAtTheirTimes)
{
    const std::vector<Note> notes{{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}, {0x90, 60, 100, 0.5}, {0x80, 60, 0, 1.0}};
    ASSERT_FALSE(write(notes, 1.0).isEmpty());
    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.read(path()));
    ASSERT_EQ(reader.events().size(), int(notes.size()));
    for (size_t i = 0; i < notes.size(); ++i) {
        const ZuMidiEvent* e = reader.events().at(int(i));
        EXPECT_EQ(e->statusByte(), notes[i].status) << i;
        EXPECT_DOUBLE_EQ(e->time(), notes[i].time) << i;
    }
    EXPECT_DOUBLE_EQ(reader.length(), 1.0);
    EXPECT_EQ(reader.numerator(), 4);
    // The time signature event stores its denominator as a power of two and the reader hands out
    // that exponent, so 2 means quarter notes.
    EXPECT_EQ(reader.denominator(), 2);
}

TEST_F(MidiFileWriterTest, RefusesWhatFourDeltaBytesCannotCarry)
{
    // Just past 2^28 ticks, at 960 ticks a second.
    const double tooFar = double((1 << 28) + 1) / 960.0;
    // Four bytes of seven bits hold 28 bits, so 2^28 - 1 is the largest delta. tooFar lies two
    // ticks higher and stays out of range even if its product with 960 is cut down to the tick
    // below.
    const double farthest = double((1 << 28) - 1) / 960.0;
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        double endTime;
        bool written;
    };
    const Case cases[] = {
        {"the largest delta", {{0x90, 60, 100, farthest}}, farthest, true},
        {"a note's delta", {{0x90, 60, 100, tooFar}}, tooFar, false},
        {"the end's delta", {}, tooFar, false},
        {"a note before 0", {{0x90, 60, 100, -1.0}}, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that was written leaves a MIDI file here, so the old content is laid down anew;
        // WriteOnly truncates.
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QByteArray bytes = write(c.notes, c.endTime);
        EXPECT_EQ(!bytes.isEmpty(), c.written);
        if (!c.written) {
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old");
        }
    }

    // The directory does not exist, so the write fails on the path alone, with no event involved.
    ZuMidiFileWriter nowhere(m_dir.filePath("missing/out.mid"));
    EXPECT_FALSE(nowhere.write());
}

// A file size limit stands in for a full disk: the write fails and the old
// file stays, whether the new one fits Qt's write buffer or not; with room
// again the same notes are written.
TEST_F(MidiFileWriterTest, AWriteTheDiskRefusesKeepsTheOldFile)
{
    // Most events take five bytes: a two-byte delta (240 ticks, 81 70) and a three-byte message.
    // Forty notes make about 250 bytes against a room of 64; 4000 make about 20000 against 8192,
    // which is also past the 16384 of the buffer.
    const struct
    {
        const char* name;
        int notes;
        rlim_t room;
        bool aboveBuffer;
    } cases[] = {
        {"below the write buffer", 40, 64, false},
        {"above the write buffer", 4000, 8 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (int i = 0; i < c.notes; ++i)
            notes.push_back({i % 2 == 0 ? 0x90 : 0x80, 60 + i % 12, 100, 0.25 * i});
        const double end = 0.25 * c.notes;
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            // The block bounds the life of the limit, so that the read and the second write below
            // run after it has gone.
            FileSizeLimit full(c.room);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            EXPECT_TRUE(write(notes, end).isEmpty());
        }
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        old.close();
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show up.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.mid")});

        const QByteArray written = write(notes, end);
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written.size() > kWriteBufferBytes, c.aboveBuffer) << written.size();
    }
}

} // namespace
