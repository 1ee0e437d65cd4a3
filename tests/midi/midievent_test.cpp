// The MIDI event record: status and channel arithmetic, note tests, the
// text, flag and mark of a copy, and the tempo time of marked events.
#include "midi/zumidievent.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiEvent, StatusAndChannelFollowTheStoredByte)
{
    // The arguments are status byte, data bytes 1 and 2, time and port. The byte 0x93 splits into
    // status 0x90 in its high half and channel 3, counted from 0, in its low half.
    ZuMidiEvent event(0x93, 0x3C, 0x64, 0.0, 0);
    EXPECT_EQ(event.status(), 0x90);
    EXPECT_EQ(event.channel(), 3);
    EXPECT_EQ(event.statusByte(), 0x93);

    struct Step
    {
        const char* what;
        void (ZuMidiEvent::*set)(int);
        int argument;
        int statusByte;
        int status;
    };
    // The steps share one event, so each starts from the byte the last one left, and their order
    // matters. 0x93 becomes 0x95, then 0x85 because a channel status replaces only the high half.
    // 0xF8 has no channel and replaces the whole byte.
    const Step steps[] = {
        {"channel 5", &ZuMidiEvent::setChannel, 5, 0x95, 0x90},
        {"note off keeps the channel", &ZuMidiEvent::setStatus, 0x80, 0x85, 0x80},
        {"clock takes the whole byte", &ZuMidiEvent::setStatus, 0xF8, 0xF8, 0xF8},
        {"controller on channel 10", &ZuMidiEvent::setStatusByte, 0xB9, 0xB9, 0xB0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (event.*step.set)(step.argument);
        EXPECT_EQ(event.statusByte(), step.statusByte);
        EXPECT_EQ(event.status(), step.status);
    }
    EXPECT_EQ(event.channel(), 9);
}

TEST(MidiEvent, IntsAreStoredInTheirLowByteAndNotesReadSevenBits)
{
    // Each int is out of byte range on purpose: 0x190 keeps 0x90, -1 becomes 0xFF and port 0x102
    // becomes 2. The key then drops the top bit of the stored byte, 0xBC to 0x3C, while data1()
    // still answers all eight bits.
    const ZuMidiEvent event(0x190, 0x1BC, -1, 1.5, 0x102);
    EXPECT_EQ(event.statusByte(), 0x90);
    EXPECT_EQ(event.data1(), 0xBC);
    EXPECT_EQ(event.data2(), 0xFF);
    EXPECT_EQ(event.port(), 0x02);
    EXPECT_EQ(event.key(), 0x3C);
    EXPECT_EQ(event.velocity(), 0x7F);
    EXPECT_DOUBLE_EQ(event.time(), 1.5);
    EXPECT_EQ(event.inputPort(), 0);
    EXPECT_EQ(event.flags(), 0);
    EXPECT_FALSE(event.hasText());
}

TEST(MidiEvent, NoteTests)
{
    struct Case
    {
        int status;
        int data2;
        bool isNote;
        bool isNoteOff;
    };
    const Case cases[] = {
        {0x80, 0x40, true, true},  // note off, any velocity
        {0x8F, 0x00, true, true},
        {0x90, 0x00, true, true},  // note on at velocity 0
        {0x93, 0x01, true, false},
        {0xB0, 0x00, false, false}, // a controller's 0 is no note off
        {0xA0, 0x40, false, false}, // key and value, but no note
        {0xF8, 0x00, false, false},
    };
    for (const Case& c : cases) {
        const ZuMidiEvent event(c.status, 0x3C, c.data2, 0.0, 0);
        // std::hex stays in force for the rest of the message, so both numbers print in
        // hexadecimal.
        EXPECT_EQ(event.isNote(), c.isNote) << std::hex << c.status << " " << c.data2;
        EXPECT_EQ(event.isNoteOff(), c.isNoteOff) << std::hex << c.status << " " << c.data2;
    }
}

// Answers its own data byte, to show that a copy reads through the getters.
class TransposedEvent : public ZuMidiEvent
{
public:
    using ZuMidiEvent::ZuMidiEvent;
    // The stored byte stays 60 and only the answer is 72. A copy into the base class stores 72 and
    // has no override to add 12 again.
    int data1() const override { return ZuMidiEvent::data1() + 12; }
};

TEST(MidiEvent, ACopyKeepsEveryFieldThroughTheGetters)
{
    TransposedEvent event(0x91, 60, 100, 2.5, 7);
    event.setText(QStringLiteral("lyric"));
    event.setMarked(true);
    event.setInputPort(3);
    event.setExtraInt1(11);
    event.setExtraInt2(64);
    event.setExtraTime(0.25);

    // Every field of the assigned event differs before the assignment.
    const ZuMidiEvent constructed(event);
    ZuMidiEvent assigned(0x80, 1, 2, 9.0, 1);
    assigned.setText(QStringLiteral("old"));
    assigned.setInputPort(5);
    assigned.setExtraInt1(1);
    assigned.setExtraInt2(2);
    assigned.setExtraTime(4.0);
    assigned = event;
    const struct
    {
        const char* name;
        const ZuMidiEvent& copy;
    } copies[] = {{"constructed", constructed}, {"assigned", assigned}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.copy.statusByte(), 0x91);
        EXPECT_EQ(c.copy.data1(), 72);
        EXPECT_EQ(c.copy.data2(), 100);
        EXPECT_EQ(c.copy.port(), 7);
        EXPECT_DOUBLE_EQ(c.copy.time(), 2.5);
        EXPECT_EQ(c.copy.inputPort(), 3);
        EXPECT_EQ(c.copy.extraInt1(), 11);
        EXPECT_EQ(c.copy.extraInt2(), 64);
        EXPECT_DOUBLE_EQ(c.copy.extraTime(), 0.25);
        EXPECT_EQ(c.copy.text(), "lyric");
        EXPECT_TRUE(c.copy.hasText());
        EXPECT_TRUE(c.copy.isMarked());
        EXPECT_EQ(c.copy.flags(), ZuMidiEvent::kHasTextFlag | ZuMidiEvent::kMarkedFlag);
    }

    // The copy starts with both flags set, so clearing the mark shows that the text flag is a bit
    // of its own.
    ZuMidiEvent unmarked(constructed);
    unmarked.setMarked(false);
    EXPECT_FALSE(unmarked.isMarked());
    EXPECT_TRUE(unmarked.hasText());

    // Assigned to itself an event keeps its fields, however its getters
    // answer.
    ZuMidiEvent& self = event;
    self = event;
    // The stored byte must still be 60, answering 72. Copying through the getters here would store
    // 72 and answer 84.
    EXPECT_EQ(event.data1(), 72);
}

TEST(MidiEvent, TimeForTempoCountsBeatsOnlyWhileMarked)
{
    // Unmarked, the time of 3.0 comes back as it is, whatever the tempo. Marked, it counts as
    // beats: 3.0 * 60 / 120 is 1.5 seconds, and at 60 beats a minute 3.0.
    ZuMidiEvent event(0x90, 60, 100, 3.0, 0);
    EXPECT_DOUBLE_EQ(event.timeForTempo(120.0), 3.0);
    event.setMarked(true);
    EXPECT_DOUBLE_EQ(event.timeForTempo(120.0), 1.5);
    EXPECT_DOUBLE_EQ(event.timeForTempo(60.0), 3.0);
}

} // namespace
