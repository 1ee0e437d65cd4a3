// Interoperability of the Standard MIDI Files with midicsv and csvmidi:
// what this code writes, midicsv lists event by event; what csvmidi makes,
// this code reads at the times its tempo map gives.
#include "midi/zumidievent.h"
#include "midi/zumidifilereader.h"
#include "midi/zumidifilewriter.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so every test works in its own temporary
// folder. The helpers report trouble with ADD_FAILURE, which does not end the test. The assertions
// on what the helpers hand back do that.
class MidiInteropTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The program's standard output, or empty when it failed.
    static QByteArray run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // The wait is in milliseconds, so one minute. It also returns false when the program could
        // not be started, which makes a missing tool fail the test just as a crash or a timeout
        // does. The exit code means something only after a normal exit, so the status is looked at
        // first.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
            return QByteArray();
        }
        return process.readAllStandardOutput();
    }

    // The Standard MIDI File csvmidi makes of the text, <name>.mid.
    QString makeWithCsvmidi(const QByteArray& csv, const QString& name)
    {
        const QString csvPath = m_dir.filePath(name + QStringLiteral(".csv"));
        const QString midiPath = m_dir.filePath(name + QStringLiteral(".mid"));
        QFile out(csvPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size()) {
            ADD_FAILURE() << "cannot write " << csvPath.toStdString();
            return midiPath;
        }
        // Closing flushes QFile's buffer. Without it csvmidi, which opens the file by its path,
        // could find the text cut short.
        out.close();
        // The result is dropped because csvmidi writes to its second argument. A failure is
        // already recorded in run(), and the path is returned anyway, so the caller's read then
        // fails too.
        run(QStringLiteral(ORVANTA_CSVMIDI), {csvPath, midiPath});
        return midiPath;
    }

    QTemporaryDir m_dir;
};

TEST_F(MidiInteropTest, MidicsvListsWhatWeWrite)
{
    // Event times are seconds. At 500000 microseconds and 480 ticks per quarter a second has 960
    // ticks, so 1.25 s is listed as tick 1200 and 300 s as tick 288000.
    const QString path = m_dir.filePath("ours.mid");
    ZuMidiFileWriter writer(path);
    // A repeated note: its off and its next on share a time.
    for (const ZuMidiEvent& e : {ZuMidiEvent(0x90, 60, 100, 0.0, 0), ZuMidiEvent(0x80, 60, 64, 0.5, 0),
                                 ZuMidiEvent(0x90, 60, 90, 0.5, 0), ZuMidiEvent(0x80, 60, 0, 1.25, 0),
                                 ZuMidiEvent(0x90, 72, 1, 300.0, 0), ZuMidiEvent(0x80, 72, 0, 301.0, 0)})
        writer.addEvent(e);
    // The end lies one second after the last note-off, so both tracks must end at 302 * 960 =
    // 289920 and not at the last event's 288960.
    writer.setEndTime(302.0);
    ASSERT_TRUE(writer.write());

    const QByteArray csv = run(QStringLiteral(ORVANTA_MIDICSV), {path});
    // At tick 480 the note-off has to stay ahead of the note-on, or it would end the note just
    // begun. The release velocity 64 must survive, and a note-off of velocity 0 must stay a
    // note-off. The time signature's second number is a power of two, so 4, 2 is 4/4.
    const QList<QByteArray> expected{
        "0, 0, Header, 1, 2, 480",
        "1, 0, Start_track",
        "1, 0, Tempo, 500000",
        "1, 0, Time_signature, 4, 2, 24, 8",
        "1, 289920, End_track",
        "2, 0, Start_track",
        "2, 0, Note_on_c, 0, 60, 100",
        "2, 480, Note_off_c, 0, 60, 64",
        "2, 480, Note_on_c, 0, 60, 90",
        "2, 1200, Note_off_c, 0, 60, 0",
        "2, 288000, Note_on_c, 0, 72, 1",
        "2, 288960, Note_off_c, 0, 72, 0",
        "2, 289920, End_track",
        "0, 0, End_of_file",
    };
    // trimmed() takes away the final line break, which would otherwise give split() an empty last
    // entry.
    EXPECT_EQ(csv.trimmed().split('\n'), expected);
}

TEST_F(MidiInteropTest, WeReadWhatCsvmidiMakes)
{
    // Track 1 slows to 60 bpm at tick 480; track 2 holds channel messages
    // of every kind and a system-exclusive event of 200 bytes.
    QByteArray sysEx = "2, 1000, System_exclusive, 200";
    // MIDI data bytes have seven bits, hence the modulo. The 199 values and the closing 247 make
    // 200 bytes, a length that no longer fits in one byte of a variable-length number.
    for (int i = 0; i < 199; ++i)
        sysEx += ", " + QByteArray::number(i % 128);
    sysEx += ", 247";
    // The tempo change stands in track 1 but must also govern track 2. The first 480 ticks take
    // 0.5 s, and from there 480 ticks take a whole second: tick 960 is 1.5 s, tick 1200 is 2.0 s
    // and tick 1440 is 2.5 s.
    const QByteArray csv = "0, 0, Header, 1, 2, 480\n"
                           "1, 0, Start_track\n"
                           "1, 0, Tempo, 500000\n"
                           "1, 0, Time_signature, 6, 3, 24, 8\n"
                           "1, 480, Tempo, 1000000\n"
                           "1, 480, End_track\n"
                           "2, 0, Start_track\n"
                           "2, 0, Program_c, 3, 5\n"
                           "2, 0, Note_on_c, 3, 60, 100\n"
                           "2, 240, Poly_aftertouch_c, 3, 60, 20\n"
                           "2, 480, Channel_aftertouch_c, 3, 30\n"
                           "2, 960, Note_off_c, 3, 60, 0\n"
                           "2, 960, Note_on_c, 3, 60, 90\n"
                           + sysEx
                           + "\n"
                             "2, 1200, Control_c, 3, 7, 99\n"
                             "2, 1440, Pitch_bend_c, 3, 8192\n"
                             "2, 1440, End_track\n"
                             "0, 0, End_of_file\n";
    const QString midiPath = makeWithCsvmidi(csv, QStringLiteral("theirs"));

    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.read(midiPath));
    struct Event
    {
        int status, data1, data2;
        double time;
    };
    // The status is the kind of message plus channel 3. Pitch bend 8192 is 64 * 128 + 0, low seven
    // bits first, so its data are 0 and 64. The system-exclusive event is absent: the reader
    // passes over it and still finds the events behind it.
    const std::vector<Event> expected{
        {0xC3, 5, 0, 0.0},     {0x93, 60, 100, 0.0}, {0xA3, 60, 20, 0.25}, {0xD3, 30, 0, 0.5},
        {0x83, 60, 0, 1.5},    {0x93, 60, 90, 1.5},  {0xB3, 7, 99, 2.0},   {0xE3, 0, 64, 2.5},
    };
    ASSERT_EQ(reader.events().size(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const ZuMidiEvent* e = reader.events().at(int(i));
        EXPECT_EQ(e->statusByte(), expected[i].status) << i;
        EXPECT_EQ(e->data1(), expected[i].data1) << i;
        EXPECT_EQ(e->data2(), expected[i].data2) << i;
        EXPECT_DOUBLE_EQ(e->time(), expected[i].time) << i;
    }
    EXPECT_DOUBLE_EQ(reader.length(), 2.5);
    EXPECT_EQ(reader.numerator(), 6);
    // The denominator is the exponent as stored in the file: 3 stands for eighths, so the
    // signature is 6/8.
    EXPECT_EQ(reader.denominator(), 3);
    EXPECT_DOUBLE_EQ(reader.tempo(), 60.0);
}

TEST_F(MidiInteropTest, WeReadALargeSongCsvmidiMakes)
{
    // Half a million events: 16 channels of notes, on and off in turn, a
    // tick apart; at 120 bpm and 480 ticks per quarter, 960 ticks a second.
    constexpr int kEvents = 500000;
    constexpr int kChannels = 16;
    QByteArray csv = "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n";
    // A line takes roughly 32 bytes, so the text is built with hardly any reallocation.
    csv.reserve(kEvents * 32);
    for (int i = 0; i < kEvents; ++i) {
        // Halving i gives a note-on and the note-off after it the same key, and the keys run
        // through 36 to 83.
        const int key = 36 + (i / 2) % 48;
        csv += "1, " + QByteArray::number(i) + (i % 2 ? ", Note_off_c, " : ", Note_on_c, ")
               + QByteArray::number(i % kChannels) + ", " + QByteArray::number(key) + (i % 2 ? ", 0\n" : ", 90\n");
    }
    csv += "1, " + QByteArray::number(kEvents) + ", End_track\n0, 0, End_of_file\n";
    const QString midiPath = makeWithCsvmidi(csv, QStringLiteral("song"));

    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.read(midiPath)) << reader.errorString().toStdString();
    ASSERT_EQ(reader.events().size(), kEvents);
    const ZuMidiEvent* last = reader.events().last();
    // The last index, 499999, is odd and leaves 15 modulo 16: a note-off with status 0x8F.
    EXPECT_EQ(last->statusByte(), 0x80 | ((kEvents - 1) % kChannels));
    EXPECT_NEAR(last->time(), (kEvents - 1) / 960.0, 1e-9);
    // End_track stands one tick after the last event, so the length is 1/960 s more than that
    // event's time.
    EXPECT_NEAR(reader.length(), kEvents / 960.0, 1e-9);
}

} // namespace
