// Standard MIDI Files: events with times through the tempo map, and files
// that are refused whole.
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <vector>

namespace {

QByteArray header(int format, int tracks, int division = 480)
{
    QByteArray h = QByteArray::fromHex("4d54686400000006");
    for (int value : {format, tracks, division})
        h += char(value >> 8), h += char(value & 0xFF);
    return h;
}

QByteArray track(const QByteArray& hexEvents)
{
    const QByteArray body = QByteArray::fromHex(hexEvents);
    QByteArray t = "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8)
        t += char((body.size() >> shift) & 0xFF);
    return t + body;
}

struct Event
{
    int status, data1;
    double time;
};

TEST(MidiFileTest, ReadsEventsInTimeOrder)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<Event> events;
        double length;
    };
    const Case cases[] = {
        // 480 ticks per quarter at 120 bpm: 960 ticks a second.
        {"format 0 with running status", header(0, 1) + track("00903c64 83603e64 00ff2f00"),
         {{0x90, 60, 0.0}, {0x90, 62, 0.5}}, 0.5},
        {"tempo change halves the pace", header(0, 1) + track("00ff51030f4240 00903c64 8360803c00 00ff2f00"),
         {{0x90, 60, 0.0}, {0x80, 60, 1.0}}, 1.0},
        {"format 1 tracks merged", header(1, 2) + track("8360903c64 00ff2f00") + track("00c005 8f00ff2f00"),
         {{0xC0, 5, 0.0}, {0x90, 60, 0.5}}, 2.0},
        {"sysex and meta skipped", header(0, 1) + track("00f0034312f7 00ff0103616263 00b00740 00ff2f00"),
         {{0xB0, 7, 0.0}}, 0.0},
        {"unknown chunk skipped", header(0, 1) + QByteArray::fromHex("58787878 00000002 0000") + track("00903c64"),
         {{0x90, 60, 0.0}}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMidiFile file(QStringLiteral("/none.mid"));
        ASSERT_TRUE(file.parse(c.bytes));
        ASSERT_EQ(file.events().size(), int(c.events.size()));
        for (size_t i = 0; i < c.events.size(); ++i) {
            const ZuMidiEvent* e = file.events().at(int(i));
            EXPECT_EQ(e->statusByte(), c.events[i].status) << i;
            EXPECT_EQ(e->data1(), c.events[i].data1) << i;
            EXPECT_DOUBLE_EQ(e->time(), c.events[i].time) << i;
        }
        EXPECT_DOUBLE_EQ(file.length(), c.length);
    }
}

TEST(MidiFileTest, RefusesDataThatIsNoMidiFile)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", "XThd" + header(0, 1).mid(4)},
        {"short header", QByteArray::fromHex("4d54686400000004 00000001")},
        {"format 3", header(3, 1) + track("00ff2f00")},
        {"time-code division", header(0, 1, 0xE728) + track("00ff2f00")},
        {"zero division", header(0, 1, 0) + track("00ff2f00")},
        {"track missing", header(1, 2) + track("00ff2f00")},
        {"track longer than file", header(0, 1) + QByteArray::fromHex("4d54726b000000ff 00903c64")},
        {"data byte without status", header(0, 1) + track("003c64")},
        {"event cut short", header(0, 1) + track("00903c")},
        {"endless delta", header(0, 1) + track("ffffffff7f")},
        {"meta longer than track", header(0, 1) + track("00ff0110 61")},
        {"system common status", header(0, 1) + track("00f2 0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMidiFile file(QStringLiteral("/none.mid"));
        EXPECT_FALSE(file.parse(c.bytes));
        EXPECT_TRUE(file.events().isEmpty());
    }
}

TEST(MidiFileTest, LoadsOnceAndClosesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.mid");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(header(0, 1) + track("00903c64 00ff2f00"));
    out.close();

    ZuMidiFile file(path);
    EXPECT_FALSE(file.isValid());
    EXPECT_TRUE(file.load());
    EXPECT_TRUE(file.isValid());
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(file.load()); // the first result stands
    EXPECT_EQ(file.events().size(), 1);

    ZuMidiFile missing(dir.filePath("none.mid"));
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.isValid());
}

} // namespace
