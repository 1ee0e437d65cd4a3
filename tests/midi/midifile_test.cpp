// Standard MIDI Files read: events with times through the tempo map, the
// meta data kept, files refused whole, what reads of hostile shapes cost
// against a song of their size, abandoned reads, and the media file that
// loads them.
#include "midi/midifilebytes.h"
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"
#include "midi/zumidifileloader.h"
#include "midi/zumidifilereader.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

using namespace orvanta::test;

namespace {

// One expected channel event: the status byte with its channel, both data bytes and the time in
// seconds. Messages with a single data byte expect 0 as data2.
struct Event
{
    int status, data1, data2;
    double time;
};

// Reports the first event that differs, of however many.
void expectEvents(const QList<ZuMidiEvent*>& events, const std::vector<Event>& expected)
{
    // A wrong count ends this helper before the loop can index past the shorter list. It ends only
    // the helper, so the calling test goes on.
    ASSERT_EQ(events.size(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const ZuMidiEvent* e = events.at(int(i));
        const Event& x = expected[i];
        // Times may differ by a nanosecond, because reader and test may add up the same tempo
        // steps with different rounding. An event from a read must also be marked.
        if (e->statusByte() != x.status || e->data1() != x.data1 || e->data2() != x.data2
            || std::abs(e->time() - x.time) > 1e-9 || !e->isMarked()) {
            ADD_FAILURE() << "event " << i << ": " << e->statusByte() << " " << e->data1() << " " << e->data2()
                          << " at " << e->time() << (e->isMarked() ? "" : " unmarked") << ", expected " << x.status
                          << " " << x.data1 << " " << x.data2 << " at " << x.time;
            return;
        }
    }
}

// Gives hex text for smfTrack, not raw bytes. The length 81 48 is 1 * 128 + 72 = 200, which covers
// the 199 filler bytes and the closing F7.
QByteArray sysEx200()
{
    // A length of two bytes, from 128 on.
    return "00f08148" + QByteArray(199 * 2, '1') + "f7";
}

// A song large enough for the reader's large blocks, with the events and
// the length it reads as, worked out note by note: sixteen tracks of notes
// in running status, on for 120 ticks every 240, every third track on the
// same ticks (chords across tracks). Format 1: a tempo track changes the
// tempo every 48,000 ticks. Format 2: each track sets its own tempo at its
// start and changes it halfway.
struct LargeSong
{
    QByteArray bytes;
    std::vector<Event> events;
    double length;
};

// Builds the file's bytes and the expected events side by side from the same ticks, so the
// expectation never passes through the reader. Formats other than 1 and 2 are not provided for.
LargeSong largeSong(int format, int notesPerTrack)
{
    constexpr int kTracks = 16;
    constexpr double kDivision = 480.0;
    constexpr quint32 kStep = 240;
    constexpr quint32 kHeld = 120;
    constexpr quint32 kTempoEvery = 48000;
    struct Change
    {
        quint64 tick;
        quint32 micros;
    };
    // Runs through 400,000 to 600,000 microseconds per quarter in steps of 50,000 and starts over
    // at every fifth index. Neighbouring indexes therefore always differ in tempo.
    const auto microsOf = [](int i) { return quint32(400000 + (i % 5) * 50000); };
    // The tempo is three bytes, highest first; each cast to char keeps only the low eight bits of
    // the shifted value.
    const auto tempoEvent = [](quint32 delta, quint32 micros) {
        return smfVarLen(delta) + QByteArray::fromHex("ff5103") + char(micros >> 16) + char(micros >> 8) + char(micros);
    };
    // Adds up the stretches between tempo changes, which must be in tick order. Until the first
    // change a quarter lasts 0.5 seconds. With 400,000 from tick 0 and 450,000 from tick 48,000,
    // tick 48,480 lies at 40.0 + 0.45 = 40.45 seconds.
    const auto secondsAt = [&](const std::vector<Change>& changes, quint64 tick) {
        double seconds = 0.0;
        double secondsPerQuarter = 0.5;
        quint64 from = 0;
        for (const Change& change : changes) {
            if (change.tick > tick)
                break;
            seconds += double(change.tick - from) * secondsPerQuarter / kDivision;
            from = change.tick;
            secondsPerQuarter = change.micros / 1e6;
        }
        return seconds + double(tick - from) * secondsPerQuarter / kDivision;
    };
    // The last note's release in the tracks with the largest offset, 80 ticks. For 6250 notes that
    // is 6249 * 240 + 80 + 120 = 1,499,960, so the tempo track holds 32 changes.
    const quint64 lastTick = quint64(notesPerTrack - 1) * kStep + 2 * 40 + kHeld;
    LargeSong song;
    // In format 1 the tempo track counts as a track too, so the header says 17.
    song.bytes = smfHeader(format, format == 1 ? kTracks + 1 : kTracks);
    song.length = 0.0;
    std::vector<Change> shared;
    if (format == 1) {
        QByteArray tempo;
        for (quint64 tick = 0; tick <= lastTick; tick += kTempoEvery) {
            // Both calls to microsOf see the same size, since the list grows only after the
            // second. The bytes and the expected map therefore hold the same tempo.
            tempo += tempoEvent(tick ? kTempoEvery : 0, microsOf(int(shared.size())));
            shared.push_back({tick, microsOf(int(shared.size()))});
        }
        song.bytes += smfTrackBytes(tempo + QByteArray::fromHex("00ff2f00"));
        // The tempo track may outlast the notes of a short song, so its end is the first candidate
        // for the length.
        song.length = secondsAt(shared, shared.back().tick);
    }
    // Per event: its tick, the track's own tempo changes, and what it is.
    struct Timed
    {
        quint64 tick;
        int track;
        Event event;
    };
    std::vector<Timed> timed;
    std::vector<std::vector<Change>> own(kTracks);
    for (int t = 0; t < kTracks; ++t) {
        // Tracks start 0, 40 or 80 ticks late in turn, so tracks 0, 3, 6 and so on sound together.
        const quint32 offset = quint32(t % 3) * 40;
        const quint64 halfway = quint64(notesPerTrack / 2) * kStep;
        QByteArray body;
        if (format == 2) {
            own[size_t(t)] = {{0, microsOf(t)}, {halfway, microsOf(t + 1)}};
            body += tempoEvent(0, microsOf(t));
        }
        // The tick of the last event written. File deltas count from it, so each append has to
        // move it on.
        quint64 tick = 0;
        // Format 1 takes its tempo from the shared map, so there the halfway change counts as
        // already written.
        bool changed = format != 2;
        // Ticks must be passed in rising order, as the delta is an unsigned difference. The first
        // event at or after halfway is preceded by the tempo change, and its own delta then counts
        // from halfway.
        const auto add = [&](quint64 at, QByteArray bytes) {
            if (!changed && at >= halfway) {
                // The notes after this meta event still leave out their status byte, so the reader
                // has to keep the running status across it.
                body += tempoEvent(quint32(halfway - tick), microsOf(t + 1));
                tick = halfway;
                changed = true;
            }
            body += smfVarLen(quint32(at - tick)) + bytes;
            tick = at;
        };
        // The track number is the channel, which fits the low four bits because there are 16
        // tracks.
        const int status = 0x90 | t;
        for (int i = 0; i < notesPerTrack; ++i) {
            const int key = 36 + (i * 7 + t) % 60;
            const quint64 on = offset + quint64(i) * kStep;
            // Only the first note carries the status byte; the others rely on running status. Each
            // note ends 120 ticks before the next begins, so a track's events are already in
            // order.
            add(on, i == 0 ? QByteArray(1, char(status)) + char(key) + char(100) : QByteArray(1, char(key)) + char(100));
            // Velocity 0 releases the note without a new status. The expected event keeps the
            // note-on status with a data2 of 0, as the reader does not turn it into a note off.
            add(on + kHeld, QByteArray(1, char(key)) + char(0));
            timed.push_back({on, t, {status, key, 100, 0.0}});
            timed.push_back({on + kHeld, t, {status, key, 0, 0.0}});
        }
        song.bytes += smfTrackBytes(body + QByteArray::fromHex("00ff2f00"));
        const std::vector<Change>& changes = format == 2 ? own[size_t(t)] : shared;
        // The end event follows the last release with a delta of 0, so tick is also the track's
        // end. The longest track sets the length.
        song.length = std::max(song.length, secondsAt(changes, tick));
    }
    for (Timed& t : timed)
        t.event.time = secondsAt(format == 2 ? own[size_t(t.track)] : shared, t.tick);
    // In time order; at equal times the earlier track, then file order.
    std::stable_sort(timed.begin(), timed.end(), [&](const Timed& a, const Timed& b) {
        // Format 2 tracks have tempos of their own, so their ticks cannot be compared and seconds
        // decide. Format 1 compares whole ticks, which makes ties exact. The events were gathered
        // track by track, and the stable sort keeps that order for ties.
        return format == 2 ? a.event.time < b.event.time : a.tick < b.tick;
    });
    for (const Timed& t : timed)
        song.events.push_back(t.event);
    return song;
}

TEST(MidiFileReaderTest, ReadsEventsInTimeOrder)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<Event> events;
        // Taken from the End of Track events: a delta of 92 60 is 18 * 128 + 96 = 2400 ticks, or
        // 2.5 seconds. The cases whose tracks have none expect 0.0, even where a note lies at 0.5.
        double length;
    };
    // 200,000 events each.
    constexpr int kLargeNotesPerTrack = 6250;
    // Each song has 16 * 6250 notes with an on and an off event, and is built once before the
    // table that holds it.
    const LargeSong largeFormat1 = largeSong(1, kLargeNotesPerTrack);
    const LargeSong largeFormat2 = largeSong(2, kLargeNotesPerTrack);
    // 480 ticks per quarter at 120 bpm: 960 ticks a second.
    const Case cases[] = {
        {"running status keeps file order", smfHeader(0, 1) + smfTrack("00903c64 003e64 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x90, 62, 100, 0.0}}, 0.0},
        {"running status after a delta", smfHeader(0, 1) + smfTrack("00903c64 83603e64 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x90, 62, 100, 0.5}}, 0.5},
        {"a repeated note: off before on", smfHeader(0, 1) + smfTrack("00903c64 8360803c00 00903c64 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}, {0x90, 60, 100, 0.5}}, 0.5},
        {"program change and pressures", smfHeader(0, 1) + smfTrack("00c505 00d040 00a03c50 00903c64"),
         {{0xC5, 5, 0, 0.0}, {0xD0, 0x40, 0, 0.0}, {0xA0, 60, 0x50, 0.0}, {0x90, 60, 100, 0.0}}, 0.0},
        {"tempo from the start", smfHeader(0, 1) + smfTrack("00ff51030f4240 00903c64 8360803c00 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 1.0}}, 1.0},
        {"tempo change mid-track", smfHeader(0, 1) + smfTrack("00903c64 8360ff51030f4240 8360803c00 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 1.5}}, 1.5},
        {"tempo of track 1 times track 2",
         smfHeader(1, 2) + smfTrack("00ff51030f4240 00ff2f00") + smfTrack("00903c64 8360803c00 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 1.0}}, 1.0},
        {"later tracks follow the tempo map by tick",
         smfHeader(1, 2) + smfTrack("8360ff51030f4240 00ff2f00") + smfTrack("8740903c64 00ff2f00"),
         {{0x90, 60, 100, 1.5}}, 1.5},
        {"format 2 carries the tempo on",
         smfHeader(2, 2) + smfTrack("00ff51030f4240 00903c64 00ff2f00") + smfTrack("8360903e64 00ff2f00"),
         {{0x90, 60, 100, 0.0}, {0x90, 62, 100, 1.0}}, 1.0},
        {"equal times keep track order",
         smfHeader(1, 2) + smfTrack("8360903c64 00ff2f00") + smfTrack("8360903e64 00ff2f00"),
         {{0x90, 60, 100, 0.5}, {0x90, 62, 100, 0.5}}, 0.5},
        {"tracks merged by time", smfHeader(1, 2) + smfTrack("8360903c64 00ff2f00") + smfTrack("00c005 8f00ff2f00"),
         {{0xC0, 5, 0, 0.0}, {0x90, 60, 100, 0.5}}, 2.0},
        {"three tracks interleaved, ties in track order",
         smfHeader(1, 3) + smfTrack("00903c64 8360803c00 00ff2f00") + smfTrack("8170903e64 8170803e00 00ff2f00")
             + smfTrack("00904064 8360804000 00ff2f00"),
         {{0x90, 60, 100, 0.0},
          {0x90, 64, 100, 0.0},
          {0x90, 62, 100, 0.25},
          {0x80, 60, 0, 0.5},
          {0x80, 62, 0, 0.5},
          {0x80, 64, 0, 0.5}},
         0.5},
        {"a tempo of 0 is ignored", smfHeader(0, 1) + smfTrack("00ff5103000000 00903c64 8360803c00"),
         {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}}, 0.0},
        {"sysex skipped whole", smfHeader(0, 1) + smfTrack("00f0057e7f0901f7 00903c64"), {{0x90, 60, 100, 0.0}},
         0.0},
        {"long sysex skipped by its length", smfHeader(0, 1) + smfTrack(sysEx200() + "00903c64"),
         {{0x90, 60, 100, 0.0}}, 0.0},
        {"escape and system common skipped", smfHeader(0, 1) + smfTrack("00f702f8fa 00f21020 00f305 00f6 00903c64"),
         {{0x90, 60, 100, 0.0}}, 0.0},
        {"meta skipped by length", smfHeader(0, 1) + smfTrack("00ff0103616263 00b00740 00ff2f00"),
         {{0xB0, 7, 0x40, 0.0}}, 0.0},
        {"End of Track at 2.5 s", smfHeader(0, 1) + smfTrack("00903c64 9260ff2f00"), {{0x90, 60, 100, 0.0}}, 2.5},
        {"bytes before the header", QByteArray("RIFF....") + smfHeader(0, 1) + smfTrack("00903c64"),
         {{0x90, 60, 100, 0.0}}, 0.0},
        {"other chunks between tracks",
         smfHeader(0, 1) + QByteArray::fromHex("58787878 00000002 0000") + smfTrack("00903c64"),
         {{0x90, 60, 100, 0.0}}, 0.0},
        {"fewer tracks than counted", smfHeader(1, 3) + smfTrack("00903c64 00ff2f00"), {{0x90, 60, 100, 0.0}}, 0.0},
        {"a large song in format 1", largeFormat1.bytes, largeFormat1.events, largeFormat1.length},
        {"a large song in format 2", largeFormat2.bytes, largeFormat2.events, largeFormat2.length},
    };
    // Every case gets a new reader, so no tempo or length carries over. As an example of the tempo
    // map, a change to one second per quarter at tick 480 puts tick 960 at 0.5 + 1.0 = 1.5
    // seconds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMidiFileReader reader;
        ASSERT_TRUE(reader.readData(c.bytes));
        EXPECT_TRUE(reader.headerValid());
        expectEvents(reader.events(), c.events);
        EXPECT_DOUBLE_EQ(reader.length(), c.length);
    }
}

TEST(MidiFileReaderTest, KeepsTheLastTempoAndTimeSignature)
{
    // The tempo bytes 0B 71 B0 are 750,000 microseconds per quarter, or 80 beats a minute. A time
    // signature with more than four bytes is read from its first four, and one with fewer leaves
    // the defaults.
    struct Case
    {
        const char* name;
        const char* track;
        double tempo;
        int numerator, denominator, clocks, thirtySeconds;
    };
    const Case cases[] = {
        {"defaults", "00903c64", 120.0, 4, 4, 24, 8},
        {"6/8", "00ff580406031808 00903c64", 120.0, 6, 3, 24, 8},
        {"longer time signature", "00ff5806030212080000 00903c64", 120.0, 3, 2, 18, 8},
        {"short time signature skipped", "00ff58020608 00903c64", 120.0, 4, 4, 24, 8},
        {"the last of two tempos", "00ff51030f4240 00ff51030b71b0 00903c64", 80.0, 4, 4, 24, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMidiFileReader reader;
        ASSERT_TRUE(reader.readData(smfHeader(0, 1) + smfTrack(c.track)));
        EXPECT_DOUBLE_EQ(reader.tempo(), c.tempo);
        EXPECT_EQ(reader.numerator(), c.numerator);
        EXPECT_EQ(reader.denominator(), c.denominator);
        EXPECT_EQ(reader.clocksPerClick(), c.clocks);
        EXPECT_EQ(reader.thirtySecondsPerQuarter(), c.thirtySeconds);
        ASSERT_EQ(reader.events().size(), 1);
    }
}

TEST(MidiFileReaderTest, RefusesMalformedFilesWhole)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Tells the two kinds of refusal apart: false where the header itself is rejected, true
        // where it is accepted but the tracks are broken or hold no channel event.
        bool headerValid;
    };
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"no header", "XThd" + smfHeader(0, 1).mid(4) + smfTrack("00903c64"), false},
        {"header length 4", QByteArray::fromHex("4d54686400000004 00000001") + smfTrack("00903c64"), false},
        {"header length 8", QByteArray::fromHex("4d54686400000008 0000000101e00000") + smfTrack("00903c64"), false},
        {"header cut short", QByteArray::fromHex("4d54686400000006 0000"), false},
        {"format 3", smfHeader(3, 1) + smfTrack("00903c64"), false},
        {"format 0 with two tracks", smfHeader(0, 2) + smfTrack("00903c64") + smfTrack("00903c64"), false},
        {"no tracks", smfHeader(1, 0) + smfTrack("00903c64"), false},
        {"time-code division", smfHeader(0, 1, 0xE728) + smfTrack("00903c64"), false},
        {"division 0", smfHeader(0, 1, 0) + smfTrack("00903c64"), false},
        {"no track chunk", smfHeader(0, 1), true},
        {"meta events only", smfHeader(0, 1) + smfTrack("00ff51030f4240 9260ff2f00"), true},
        {"cut mid-event", smfHeader(0, 1) + smfTrack("00903c64 00903c"), true},
        {"track longer than the file", smfHeader(0, 1) + QByteArray::fromHex("4d54726b000000ff 00903c64"), true},
        {"data byte without status", smfHeader(0, 1) + smfTrack("003c64"), true},
        {"status as first data byte", smfHeader(0, 1) + smfTrack("0090903c"), true},
        {"delta of five bytes", smfHeader(0, 1) + smfTrack("00903c64 8080808000 803c00"), true},
        {"tempo of two bytes", smfHeader(0, 1) + smfTrack("00903c64 00ff51020f42"), true},
        {"meta longer than the file", smfHeader(0, 1) + smfTrack("00903c64 00ff0110 61"), true},
        {"sysex longer than the file", smfHeader(0, 1) + smfTrack("00903c64 00f00a 7e7f"), true},
        {"a later track cut", smfHeader(1, 2) + smfTrack("00903c64 00ff2f00") + smfTrack("00903e"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMidiFileReader reader;
        EXPECT_FALSE(reader.readData(c.bytes));
        // Several cases have a complete note before the broken part. That note must go too, so a
        // caller never sees half a song.
        EXPECT_TRUE(reader.events().isEmpty());
        EXPECT_EQ(reader.headerValid(), c.headerValid);
    }

    // A file of meta events keeps what they said; each refusal says why.
    ZuMidiFileReader refused;
    // Four bytes are the header's tag and nothing more. The same reader then reads a good file,
    // which has to clear the old message.
    EXPECT_FALSE(refused.readData("MThd"));
    EXPECT_FALSE(refused.errorString().isEmpty());
    EXPECT_TRUE(refused.readData(smfHeader(0, 1) + smfTrack("00903c64")));
    EXPECT_TRUE(refused.errorString().isEmpty());

    // A file of meta events keeps what they said.
    ZuMidiFileReader reader;
    // The read counts as failed for want of channel events, yet tempo and length stay. 2400 ticks
    // are five quarters, at one second each 5.0 seconds.
    EXPECT_FALSE(reader.readData(smfHeader(0, 1) + smfTrack("00ff51030f4240 9260ff2f00")));
    EXPECT_DOUBLE_EQ(reader.tempo(), 60.0);
    EXPECT_DOUBLE_EQ(reader.length(), 5.0);
}

// Two minutes, the limit for a single probe. A probe that hangs fails its test instead of stopping
// the whole run.
constexpr int kProbeWaitMs = 120000;

// What one read did in a process of its own (the read probe): its result
// and how far the process's resident memory peaked above where it was with
// the file in memory.
struct ChildRead
{
    bool read = false;
    // The -1 here and in the growth mean that nothing was reported, since 0 is a possible answer
    // for both.
    int events = -1;
    bool refusedForCount = false;
    qint64 peakGrowthKiB = -1;
};

// Writes the bytes to a temporary file, has the probe read it and parses what it prints. Any
// failure on the way gives the default result, so callers check that the growth is not negative. A
// new process each time keeps memory left from earlier reads out of the figure.
ChildRead readInChild(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("child.mid"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // Closing writes out what is still buffered. Without it the probe could find a shorter file.
    file.close();
    QProcess probe;
    // The probe's error output goes straight to the test's own, which leaves standard output to
    // the report alone.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ORVANTA_MIDI_READ_PROBE), {QStringLiteral("read"), path});
    // Running too long, crashing and a non-zero exit code all count as no report. A probe still
    // running is killed when the QProcess is destroyed.
    if (!probe.waitForFinished(kProbeWaitMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    ChildRead result;
    // The report is a row of name=value words, such as read=1 events=500000. Simplifying turns
    // line breaks into single spaces, so both can separate them. A word without exactly one equals
    // sign voids the report, as does empty output; unknown names are passed over.
    for (const QByteArray& field : probe.readAllStandardOutput().simplified().split(' ')) {
        const QList<QByteArray> pair = field.split('=');
        if (pair.size() != 2)
            return {};
        const qint64 value = pair.at(1).toLongLong();
        if (pair.at(0) == "read")
            result.read = value != 0;
        else if (pair.at(0) == "events")
            result.events = int(value);
        else if (pair.at(0) == "counted")
            result.refusedForCount = value != 0;
        else if (pair.at(0) == "growth")
            result.peakGrowthKiB = value;
    }
    return result;
}

TEST(MidiFileReaderTest, RefusesMoreEventsThanASongHoldsBeforeMakingThem)
{
    constexpr int kLimit = ZuMidiFileReader::kMaxEvents;
    // Just under the size cap, notes of 3 bytes: 22 million of them.
    const int hostileNotes = int((ZuMidiFileReader::kMaxFileSize - 64) / 3);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool read;
        int events;
    };
    const Case cases[] = {
        {"a large song", smfRunningNotes(500000, 1), true, 500000},
        {"as many events as allowed", smfRunningNotes(kLimit, 1), true, kLimit},
        {"one event more", smfRunningNotes(kLimit + 1, 1), false, 0},
        {"22 million notes under the size cap", smfRunningNotes(hostileNotes), false, 0},
    };
    // Set by the case that reads exactly the limit, which therefore has to stand before the
    // refused ones in the table.
    qint64 allowedGrowth = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file must stay within the size cap, or it could be refused for its size and the
        // event count would go untested.
        ASSERT_LE(c.bytes.size(), ZuMidiFileReader::kMaxFileSize);
        const ChildRead child = readInChild(c.bytes);
        ASSERT_GE(child.peakGrowthKiB, 0) << "the child did not report";
        EXPECT_EQ(child.read, c.read);
        EXPECT_EQ(child.events, c.events);
        EXPECT_EQ(child.refusedForCount, !c.read);
        if (c.events == kLimit)
            allowedGrowth = child.peakGrowthKiB;
        // A refused file makes no event: it costs well under what the
        // largest file that reads costs, whatever its size.
        if (!c.read) {
            // Fails if no refused case had a measured limit to compare with, as after a change in
            // the table's order.
            ASSERT_GT(allowedGrowth, 0);
            EXPECT_LT(child.peakGrowthKiB, allowedGrowth / 2);
        }
    }
}

TEST(MidiFileReaderTest, HostileShapesCostWhatASongOfTheirSizeCosts)
{
    // Work and memory grow with the bytes, whatever the file's shape: no
    // shape costs more than twice a song of notes of its size. Each
    // hostile file holds a note, so each reads.
    constexpr qint64 kFactor = 2;
    // What the allocator may keep beyond a read's own blocks.
    constexpr qint64 kAllocatorSlackKiB = 1024;
    // One size lies just under the loader's read-at-once limit, the other at four times that
    // limit, so a cost that grows faster than the size shows at the larger one.
    const int sizes[] = {int(ZuMidiFileLoader::kReadAtOnceBytes) - 1024, 4 * int(ZuMidiFileLoader::kReadAtOnceBytes)};
    for (const int size : sizes) {
        ZuMidiFileReader song;
        const QByteArray songBytes = smfShaped(SmfShape::Song, size);
        ASSERT_TRUE(song.readData(songBytes));
        const ZuMidiFileReader::Stats songCost = song.stats();
        // With a cost of 0 for the song the bounds below would be 0 as well and say nothing, so
        // the song is checked first.
        ASSERT_GT(songCost.steps(), 0);
        ASSERT_GT(songCost.peakBytes, 0);
        // The memory a process of its own took for the read, as measured.
        const ChildRead songChild = readInChild(songBytes);
        ASSERT_TRUE(songChild.read);
        ASSERT_GT(songChild.peakGrowthKiB, 0);
        for (const NamedSmfShape& c : kHostileSmfShapes) {
            SCOPED_TRACE(QStringLiteral("%1, %2 bytes").arg(QLatin1String(c.name)).arg(size).toStdString());
            const QByteArray bytes = smfShaped(c.shape, size);
            // A shape may exceed the song by 64 bytes at most, which keeps the comparison one of
            // equal sizes.
            ASSERT_LE(bytes.size(), songBytes.size() + 64);
            ZuMidiFileReader reader;
            EXPECT_TRUE(reader.readData(bytes)) << reader.errorString().toStdString();
            EXPECT_FALSE(reader.events().isEmpty());
            const ZuMidiFileReader::Stats& cost = reader.stats();
            // Work is compared in counted steps, not in time, so the load of the machine does not
            // sway the result.
            EXPECT_LE(cost.steps(), kFactor * songCost.steps())
                << cost.tracks << " tracks, " << cost.events << " events, " << cost.tempoSteps << " tempo steps, "
                << cost.sortSteps << " sort steps";
            // This is the peak by the reader's own account; the probe below measures the whole
            // process and so also sees what that account leaves out.
            EXPECT_LE(cost.peakBytes, kFactor * songCost.peakBytes);
            const ChildRead child = readInChild(bytes);
            EXPECT_TRUE(child.read);
            ASSERT_GE(child.peakGrowthKiB, 0) << "the probe did not report";
            // The slack is added after doubling: a song that took 3000 KiB allows a shape 7024
            // KiB. It keeps small files from failing over a few pages of the allocator.
            EXPECT_LE(child.peakGrowthKiB, kFactor * songChild.peakGrowthKiB + kAllocatorSlackKiB)
                << "the song took " << songChild.peakGrowthKiB << " KiB";
        }
    }

    // More tracks than a header can count: refused at the first too many.
    QByteArray tracks = smfHeader(1, 1) + smfTrack("00903c64 00ff2f00");
    // With the track already there this makes 65,536, one more than a 16-bit count can hold. The
    // header says 1, so the reader has to count the chunks it finds.
    for (int i = 0; i < 0xFFFF; ++i)
        tracks += smfTrack("00ff2f00");
    ZuMidiFileReader reader;
    EXPECT_FALSE(reader.readData(tracks));
    EXPECT_TRUE(reader.events().isEmpty());
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("65535 tracks"))) << reader.errorString().toStdString();
    // The count includes the track that was one too many, which shows that the reader stopped
    // there.
    EXPECT_EQ(reader.stats().tracks, 0xFFFF + 1);
}

TEST(MidiFileReaderTest, AnAbandonedReadStopsEarlyAndKeepsNothing)
{
    constexpr int kNotes = 400000;
    const QByteArray bytes = smfRunningNotes(kNotes, 1);
    std::atomic<bool> cancel{true};
    ZuMidiFileReader reader;
    // The reader is given a pointer, so the flag has to outlive its reads. Declared first, it is
    // destroyed after the reader.
    reader.setCancelFlag(&cancel);
    EXPECT_FALSE(reader.readData(bytes));
    EXPECT_TRUE(reader.events().isEmpty());
    // The flag is set before the read begins, so it has to be noticed within the first tenth of
    // the notes, 40,000 events. The exact point is left open.
    EXPECT_LT(reader.stats().events, kNotes / 10);
    EXPECT_FALSE(reader.errorString().isEmpty());

    // The same reader keeps its flag, and once that is cleared it reads the file in full, with
    // nothing left from the abandoned try.
    cancel.store(false);
    EXPECT_TRUE(reader.readData(bytes));
    EXPECT_EQ(reader.events().size(), kNotes);
}

TEST(MidiFileReaderTest, EachReadStartsItsLengthAndEventsAfresh)
{
    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.readData(smfHeader(0, 1) + smfTrack("00903c64 9260ff2f00")));
    EXPECT_DOUBLE_EQ(reader.length(), 2.5);
    // The second file has no End of Track, so a length left over from the first would show as 2.5.
    ASSERT_TRUE(reader.readData(smfHeader(0, 1) + smfTrack("00903e64")));
    EXPECT_DOUBLE_EQ(reader.length(), 0.0);
    expectEvents(reader.events(), {{0x90, 62, 100, 0.0}});
}

TEST(MidiFileReaderTest, InsertedEventsGoAfterThoseOfTheirTime)
{
    ZuMidiFileReader reader;
    // The two events at 1.0 share key 1, so only their statuses show that the one inserted first
    // stays first. The events are not deleted here because the reader takes them over.
    for (const Event& e : std::vector<Event>{{0x90, 1, 1, 1.0}, {0x90, 2, 1, 0.0}, {0x80, 1, 0, 1.0}, {0x90, 3, 1, 0.5}})
        reader.insertEvent(new ZuMidiEvent(e.status, e.data1, e.data2, e.time, 0));
    const std::vector<int> keys{2, 3, 1, 1};
    const std::vector<int> statuses{0x90, 0x90, 0x90, 0x80};
    ASSERT_EQ(reader.events().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reader.events().at(i)->data1(), keys[size_t(i)]) << i;
        EXPECT_EQ(reader.events().at(i)->statusByte(), statuses[size_t(i)]) << i;
    }
    reader.clear();
    EXPECT_TRUE(reader.events().isEmpty());
}

TEST(MidiFileReaderTest, InsertedEventsLiveBesideThoseOfARead)
{
    // A read makes its events in one block; inserted ones are the reader's
    // too. Clearing, reading again, handing over and destroying release
    // each of them once.
    const QByteArray file = smfHeader(0, 1) + smfTrack("00903c64 8360803c00");
    const auto keys = [](ZuMidiFileReader& reader) {
        std::vector<int> out;
        for (const ZuMidiEvent* e : reader.events())
            out.push_back(e->data1());
        return out;
    };
    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.readData(file));
    reader.insertEvent(new ZuMidiEvent(0x90, 1, 1, 0.25, 0));
    reader.insertEvent(new ZuMidiEvent(0x90, 2, 1, 0.5, 0));
    // The file gives key 60 at 0.0 and 0.5. Key 1 at 0.25 goes between them, and key 2 at 0.5 goes
    // after the read event of the same time.
    EXPECT_EQ(keys(reader), (std::vector<int>{60, 1, 60, 2}));

    ZuMidiFileReader other;
    other.insertEvent(new ZuMidiEvent(0x90, 3, 1, 0.0, 0));
    ASSERT_TRUE(other.readData(file));
    other.insertEvent(new ZuMidiEvent(0x90, 4, 1, 0.0, 0));
    // The receiver holds read and inserted events of its own, and they give way to those taken
    // over. Keys 3 and 4 are gone: the first went with the read, the second goes here.
    other.takeFrom(reader);
    EXPECT_TRUE(reader.events().isEmpty());
    EXPECT_EQ(keys(other), (std::vector<int>{60, 1, 60, 2}));

    // A reader that has handed over its events is empty but can be used again. The second read
    // below then drops the inserted key 5 along with the first read's events.
    ASSERT_TRUE(reader.readData(file));
    reader.insertEvent(new ZuMidiEvent(0x90, 5, 1, 1.0, 0));
    ASSERT_TRUE(reader.readData(file));
    EXPECT_EQ(keys(reader), (std::vector<int>{60, 60}));
    other.clear();
    EXPECT_TRUE(other.events().isEmpty());
    // This event is left in place, so that the destructor has an inserted event to release after a
    // clear.
    other.insertEvent(new ZuMidiEvent(0x90, 6, 1, 0.0, 0));
}

class MidiFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Opening for writing empties a file that exists, so a second call with the same name replaces
    // it. The file is closed when the function returns, before a caller can load it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Each test has a directory of its own, which is removed with its files when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(MidiFileTest, LoadsOnceUntilClosed)
{
    const QString path = writeFile("a.mid", smfHeader(0, 1) + smfTrack("00903c64 9260ff2f00"));
    ZuMidiFile file(path);
    // Constructing the file reads nothing; until load() it is invalid, empty and of length 0.
    EXPECT_FALSE(file.isValid());
    EXPECT_TRUE(file.events().isEmpty());
    EXPECT_DOUBLE_EQ(file.length(), 0.0);
    ASSERT_TRUE(file.load());
    EXPECT_TRUE(file.isValid());
    EXPECT_TRUE(file.headerValid());
    EXPECT_FALSE(file.isOpen());
    EXPECT_DOUBLE_EQ(file.length(), 2.5);
    expectEvents(file.events(), {{0x90, 60, 100, 0.0}});

    // Loaded, it answers without reading again.
    writeFile("a.mid", smfHeader(0, 1) + smfTrack("00903e64 00903f64"));
    ASSERT_TRUE(file.load());
    // The file on disk now holds two notes, so a count of 1 shows that the loaded events were
    // kept.
    EXPECT_EQ(file.events().size(), 1);

    // Closing unloads: the next load reads the file as it is now.
    file.close();
    EXPECT_TRUE(file.events().isEmpty());
    EXPECT_DOUBLE_EQ(file.length(), 0.0);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.events().size(), 2);
}

TEST_F(MidiFileTest, TheProgramEndsWhileALargeReadRuns)
{
    // The probe's read lasts until it is abandoned; its application ends
    // while it runs.
    const QString path = writeFile("large.mid", smfRunningNotes(int(ZuMidiFileLoader::kReadAtOnceBytes)));
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ORVANTA_MIDI_READ_PROBE), {QStringLiteral("exit-during-read"), path});
    // An application that waited for the read to finish would run into this limit, because the
    // read ends only by being abandoned.
    ASSERT_TRUE(probe.waitForFinished(kProbeWaitMs));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    // The exact line shows that the read was given up; a normal exit alone would not tell that
    // from a read that never began.
    EXPECT_EQ(probe.readAllStandardOutput(), QByteArray("abandoned\n"));
}

TEST_F(MidiFileTest, AFailedLoadIsTriedAgain)
{
    const QString path = m_dir.filePath("later.mid");
    ZuMidiFile file(path);
    // The file does not exist yet. The object is kept through all three tries, so a failure it
    // remembered would spoil the later ones.
    EXPECT_FALSE(file.load());
    EXPECT_FALSE(file.isValid());

    writeFile("later.mid", smfHeader(0, 1) + smfTrack("00ff2f00"));
    EXPECT_FALSE(file.load());
    EXPECT_TRUE(file.isValid()); // a header, but no channel events
    EXPECT_TRUE(file.events().isEmpty());

    writeFile("later.mid", smfHeader(0, 1) + smfTrack("00903c64 8360ff2f00"));
    EXPECT_TRUE(file.load());
    EXPECT_EQ(file.events().size(), 1);
    // The end event comes 83 60, or 480 ticks, after the note: one quarter at the default tempo,
    // 0.5 seconds.
    EXPECT_DOUBLE_EQ(file.length(), 0.5);
}

} // namespace
