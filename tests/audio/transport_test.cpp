/*
 * Drives a ZuTransport through its named values, its direct calls and its tick, with a hand-moved
 * clock in place of real time, and checks the position, the shown values and the events a task
 * receives. Commands go from a value to the transport and on to clock and tasks; time comes back
 * from the clock, enters the transport at a tick and shows in Seconds, Position and Time. So a
 * playback test first starts, then moves the clock, then ticks, then looks. Fixture tests start
 * from a freshly wired rig, while the table of reactions builds one rig per case.
 */
#include "audio/izutransporttask.h"
#include "audio/zuclock.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QDomDocument>
#include <QSignalSpy>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

// A clock the test moves by hand: it runs only between startRunning and
// the next setTime, and reports a time the test sets.
class ManualClock : public ZuClock
{
public:
    // Serves two requests. An argument at or below kFreeze is not a position: the clock stops and
    // answers with the time it reached. Any other argument becomes the new time, and the answer is
    // kFreeze.
    double setTime(double seconds) override
    {
        // Cleared on both paths, so after a locate or a freeze run() has no effect until
        // startRunning is called again.
        running = false;
        if (seconds <= kFreeze)
            return now;
        now = seconds;
        return kFreeze;
    }
    // Ignores the start time it is given and goes on from now, so the position has to be placed
    // with setTime beforehand.
    qint64 startRunning(double) override
    {
        running = true;
        ++starts;
        return 0;
    }
    double time(double) override { return now; }
    // The conversion cuts off the fraction: 10.09375 s at 48000 samples per second is sample
    // 484500.
    qint64 clockSamplePosition() override { return qint64(now * sampleRate()); }

    // Moves a running clock on.
    void run(double seconds)
    {
        // Steps made while the clock stands are dropped, so a test has to start playback before it
        // moves the time.
        if (running)
            now += seconds;
    }

    double now = 0.0;
    bool running = false;
    // Counts calls of startRunning, so a test can tell one start from a repeated one.
    int starts = 0;
};

// Writes down what it is told, and refuses what the test asks it to.
class RecordingTask : public IZuTransportTask
{
public:
    // The calls land in one list in the order they arrive. Comparing the whole list therefore also
    // catches a wrong order, a repeated call or an extra one.
    void transportStarted() override { events << QStringLiteral("started"); }
    void transportStopped() override { events << QStringLiteral("stopped"); }
    void recordChanged(bool on) override { events << QStringLiteral("record %1").arg(on); }
    void positionChanged(double s) override { events << QStringLiteral("position %1").arg(s); }
    void tempoChanged(double bpm) override { events << QStringLiteral("tempo %1").arg(bpm); }
    void cycleChanged(double l, double r, bool on) override
    {
        // A bool is written as 1 or 0 and a whole double without decimals, so cycleChanged(8, 16,
        // true) reads "cycle 8 16 1".
        events << QStringLiteral("cycle %1 %2 %3").arg(l).arg(r).arg(on);
    }
    void timeSignatureChanged(int n, int d) override { events << QStringLiteral("signature %1/%2").arg(n).arg(d); }
    // Ignores its argument; the answer depends on the flag alone, which a test may clear before it
    // presses Play.
    bool canStart(bool) override { return allowStart; }
    bool canRecord() override { return allowRecord; }

    QStringList events;
    bool allowStart = true;
    bool allowRecord = true;
};

// A transport with a hand-moved clock and one recording task.
struct TransportRig {
    // The clock is handed over with setClock and never deleted by the rig, which keeps the pointer
    // just to move the time. The task is registered last, so its list holds nothing about the
    // clock being set.
    TransportRig()
    {
        transport = new ZuTransport;
        clock = new ManualClock;
        transport->setClock(clock);
        transport->addTask(&task);
    }

    ~TransportRig()
    {
        // The task is a member registered by its address, so it has to leave before the rig's
        // memory goes. The transport is given up with release(), not with delete.
        transport->removeTask(&task);
        transport->release();
    }

    // A copy would release the same transport a second time and carry a task that was never
    // registered.
    TransportRig(const TransportRig&) = delete;
    TransportRig& operator=(const TransportRig&) = delete;

    // valueOf and set use the pointer unchecked, so the name has to be one the transport knows.
    QGuiValue* value(const char* name) { return transport->valueByName(QString::fromLatin1(name)); }
    double valueOf(const char* name) { return value(name)->value(); }
    void set(const char* name, double x) { value(name)->setValue(x); }
    // A control pressed: signals even when the value does not change.
    void press(const char* name) { value(name)->applyValue(1); }
    // Calls the tick directly, without waiting for the timer; each call stands for 20 ms, so
    // ticks(5) is 100 ms.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            transport->tick();
    }
    // Starts playback at a position.
    void playFrom(double seconds)
    {
        // The locate comes first so that playback begins at the wanted position.
        transport->locate(seconds, true);
        set("Play", 1);
        // Drops what the locate and the start reported, so a test sees just the events of its own
        // action.
        task.events.clear();
    }

    ZuTransport* transport = nullptr;
    ManualClock* clock = nullptr;
    // Held by value, so its address stays the same for as long as the rig lives, even when a test
    // replaces the transport.
    RecordingTask task;
};

// Inheriting the rig lets the tests use its members and helpers directly, and gives each test a
// transport with its starting values.
class ZuTransportTest : public ::testing::Test, public TransportRig
{
};

TEST_F(ZuTransportTest, ValuesAndInstance)
{
    // Creating the transport is enough to make it the instance; the rig makes no other call for
    // that.
    EXPECT_EQ(ZuTransport::instance(), transport);
    EXPECT_EQ(transport->nodeName(), QStringLiteral("ZuTransport"));
    // Listed in the order the transport keeps its values: index i carries id i + 1, so a value
    // inserted in the middle shifts the rows after it.
    const struct {
        const char* name;
        int id;
        double start;
    } expected[] = {
        {"Play", 1, 0}, {"Stop", 2, 1}, {"Record", 3, 0}, {"Wind", 4, 0}, {"Rewind", 5, 0},
        {"Seconds", 6, 0}, {"Position", 7, 0}, {"Time", 8, 0}, {"Cycle", 9, 0}, {"RTZ", 10, 0},
        {"Marker1", 11, 8}, {"Marker2", 12, 16}, {"Marker3", 13, 24}, {"Marker4", 14, 32},
        {"GotoMarker1", 15, 0}, {"GotoMarker2", 16, 0}, {"GotoMarker3", 17, 0}, {"GotoMarker4", 18, 0},
        {"Tempo", 19, 120}, {"Quantize", 20, 1}, {"QuantizeEnabled", 21, 1},
        {"TimeSignatureNumerator", 22, 4}, {"TimeSignatureDenominator", 23, 4}, {"AutoScroll", 24, 1},
        {"Stationary", 25, 0}, {"SyncToHost", 26, 0}, {"SendMTC", 27, 0}, {"LocateLastStart", 28, 0},
    };
    // Fatal on purpose: with fewer values the loop below would read past the end of the list.
    ASSERT_EQ(transport->values().size(), 28);
    for (int i = 0; i < 28; ++i) {
        QGuiValue* v = transport->values().at(i);
        EXPECT_EQ(v->name(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(v->id(), expected[i].id);
        EXPECT_EQ(v->value(), expected[i].start);
        EXPECT_TRUE(v->isEnabled());
    }
    EXPECT_TRUE(transport->checkCondition(QStringLiteral("isPlugin")));
}

// At the starting tempo of 120 a quarter note lasts 0.5 s. In 4/4, 0.875 s is 1.75 beats: bar 1,
// beat 2, and three quarters into that beat is its fourth part, hence "0001.2.4".
TEST_F(ZuTransportTest, TimeToText)
{
    struct Case {
        double seconds;
        bool bars;
        bool shortForm;
        bool compact;
        // With 16 a beat lasts 0.125 s and a bar of four 0.5 s, so 0.6 s falls into bar 2, beat 1.
        // The beat is then padded to two places.
        int denominator;
        const char* text;
    };
    // There is no bar 0: -1 s lies 1 s into the bar that starts at -2 s, which gives bar -001,
    // beat 3. In clock time the minus sign takes the place of the tens of hours, and from ten
    // hours on an exclamation mark stands where one digit no longer fits.
    const Case cases[] = {
        {0.0, true, false, false, 4, "0001.1.1"},
        {2.0, true, false, false, 4, "0002.1.1"},
        {0.6, true, false, false, 4, "0001.2.1"},
        {0.875, true, false, false, 4, "0001.2.4"},
        {0.6, true, false, false, 16, "0002. 1.1"},
        {0.6, true, true, false, 4, "   1.2"},
        {0.6, true, true, true, 4, "1.2"},
        {-1.0, true, false, false, 4, "-001.3.1"},
        {-1.0, true, true, false, 4, "-  1.3"},
        {0.0, false, false, false, 4, "00:00:00:00"},
        {3725.5, false, false, false, 4, "01:02:05:50"},
        {3725.5, false, true, false, 4, "01:02:05"},
        {59.99, false, false, false, 4, "00:00:59:99"},
        {-5.0, false, true, false, 4, "-0:00:05"},
        {-5.25, false, false, false, 4, "-0:00:05:25"},
        {-36000.0, false, false, false, 4, "-!:00:00:00"},
        {-36061.0, false, true, false, 4, "-!:01:01"},
        // Out of range numbers give text, not undefined conversions.
        {1e300, false, true, false, 4, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), true, false, false, 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " bars " << c.bars << " short " << c.shortForm);
        // Set for each case, because the denominator 16 of one row would otherwise carry over into
        // the next.
        transport->setTimeSignature(4, c.denominator);
        const QString text = transport->timeToText(c.seconds, c.bars, c.shortForm, c.compact);
        if (c.text) {
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        } else {
            // A row without a text asks only that the call returns something to show, whatever it
            // is.
            EXPECT_FALSE(text.isEmpty());
        }
    }
}

// The grid is Quantize times the bar length. With 0.5 it is 1 s, so 1.6 s goes to 2 s. When
// quantizing is off, or the grid is zero or negative, the time comes back unchanged.
TEST_F(ZuTransportTest, QuantizeTime)
{
    struct Case {
        const char* name;
        double quantize;
        double enabled;
        double seconds;
        double expected;
    };
    // One bar at 120 beats per minute in 4/4 is 2 s.
    const Case cases[] = {
        {"below the middle", 1, 1, 2.9, 2.0},
        {"above the middle", 1, 1, 3.1, 4.0},
        {"tie goes down", 1, 1, 3.0, 2.0},
        {"negative raised to 0", 1, 1, -0.4, 0.0},
        {"on a grid point", 1, 1, 4.0, 4.0},
        {"half-bar grid", 0.5, 1, 1.6, 2.0},
        {"quantizing off", 1, 0, 3.1, 3.1},
        {"zero grid", 0, 1, 3.1, 3.1},
        {"negative grid", -1, 1, 3.1, 3.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set("Quantize", c.quantize);
        set("QuantizeEnabled", c.enabled);
        // Compares with a tolerance of a few units in the last place, since the result comes out
        // of a division and a multiplication.
        EXPECT_DOUBLE_EQ(transport->quantizeTime(c.seconds), c.expected);
    }
    set("Quantize", 1);
    // Quantize is back at 1 here, as the last case left it at -1. A 6/8 bar holds 6 * 4 / 8 = 3
    // quarter notes, an eighth lasts 0.25 s, and the one-bar grid is 3 * 0.5 = 1.5 s.
    transport->setTimeSignature(6, 8);
    EXPECT_DOUBLE_EQ(transport->quarterNotesPerBar(), 3.0);
    EXPECT_DOUBLE_EQ(transport->beatSeconds(), 0.25);
    EXPECT_DOUBLE_EQ(transport->quantizeGrid(), 1.5);
}

// The denominator divides the bar length, so a zero would make the grid infinite. A refused number
// has to leave the old signature in the value and in the transport, without a word to the tasks.
TEST_F(ZuTransportTest, TimeSignatureRefusesNumbersBelowOne)
{
    struct Case {
        const char* name;
        const char* valueName;
        double x;
        bool accepted;
    };
    const Case cases[] = {
        {"denominator 8", "TimeSignatureDenominator", 8, true},
        {"numerator 7", "TimeSignatureNumerator", 7, true},
        {"denominator 0", "TimeSignatureDenominator", 0, false},
        {"numerator 0", "TimeSignatureNumerator", 0, false},
        {"negative denominator", "TimeSignatureDenominator", -4, false},
        {"infinite numerator", "TimeSignatureNumerator", std::numeric_limits<double>::infinity(), false},
        {"NaN denominator", "TimeSignatureDenominator", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the signature back to 4/4, which is why a refused case expects 4 whichever of the
        // two values it tried.
        transport->setTimeSignature(4, 4);
        // Has to follow the reset, which may itself have told the task of a change.
        task.events.clear();
        set(c.valueName, c.x);
        if (c.accepted) {
            EXPECT_EQ(valueOf(c.valueName), c.x);
            // One change makes one event, not one each for numerator and denominator.
            EXPECT_EQ(task.events.size(), 1);
        } else {
            EXPECT_EQ(valueOf(c.valueName), 4.0);
            EXPECT_TRUE(task.events.isEmpty());
            EXPECT_EQ(transport->numerator(), 4.0);
            EXPECT_EQ(transport->denominator(), 4.0);
            EXPECT_TRUE(std::isfinite(transport->quantizeGrid()));
        }
    }
    task.events.clear();
    // The pair is taken or refused as a whole: the good 3 is not reported next to a bad 0, nor the
    // good 4 in the next call.
    transport->setTimeSignature(3, 0);
    transport->setTimeSignature(0, 4);
    EXPECT_TRUE(task.events.isEmpty());
    transport->setTimeSignature(3, 4);
    EXPECT_EQ(task.events, QStringList{QStringLiteral("signature 3/4")});
}

// One row of the table: act brings about the situation, check looks at the result. Both get the
// rig as an argument because it does not exist yet when the table is built.
struct ReactionCase {
    const char* name;
    std::function<void(TransportRig&)> act;
    std::function<void(TransportRig&)> check;
};

// Some rows compare the whole event list, others just ask whether it contains an entry, where a
// locate or stop may report more than the row is about.
TEST(ZuTransportValueTest, ReactionsById)
{
    using T = TransportRig;
    const ReactionCase cases[] = {
        {"Play starts the tasks and the clock",
         [](T& t) { t.set("Play", 1); },
         [](T& t) {
             EXPECT_TRUE(t.transport->isRunning());
             EXPECT_EQ(t.valueOf("Stop"), 0);
             EXPECT_EQ(t.task.events, QStringList{QStringLiteral("started")});
             EXPECT_EQ(t.clock->starts, 1);
         }},
        {"Play refused by a task",
         [](T& t) {
             t.task.allowStart = false;
             t.set("Play", 1);
         },
         [](T& t) {
             EXPECT_FALSE(t.transport->isRunning());
             // The refusal also takes back the pressed control, so Play does not stay lit over a
             // standing transport.
             EXPECT_EQ(t.valueOf("Play"), 0);
             EXPECT_TRUE(t.task.events.isEmpty());
         }},
        {"Play off stops where it was shown",
         [](T& t) {
             t.playFrom(3);
             t.clock->run(1.5);
             // Brings the clock's 3 + 1.5 = 4.5 s into the transport before the stop, so shown and
             // stopped position agree.
             t.ticks(1);
             t.set("Play", 0);
         },
         [](T& t) {
             EXPECT_FALSE(t.transport->isRunning());
             EXPECT_EQ(t.valueOf("Stop"), 1);
             EXPECT_EQ(t.transport->position(), 4.5);
         }},
        {"LocateLastStart returns to the last start",
         [](T& t) {
             t.set("LocateLastStart", 1);
             t.playFrom(3);
             t.clock->run(4);
             t.ticks(1);
             t.set("Play", 0);
         },
         [](T& t) {
             // Back at 3, although playback had reached 3 + 4 = 7. The clock has to follow, or the
             // next start would go on from the wrong time.
             EXPECT_EQ(t.transport->position(), 3.0);
             EXPECT_EQ(t.clock->now, 3.0);
         }},
        {"Stop while stopped returns to zero",
         [](T& t) {
             t.transport->locate(5);
             t.task.events.clear();
             // Stop is already 1 while the transport stands, so a plain set would change nothing;
             // press makes it signal all the same.
             t.press("Stop");
         },
         [](T& t) {
             EXPECT_EQ(t.transport->position(), 0.0);
             EXPECT_TRUE(t.task.events.contains(QStringLiteral("position 0")));
         }},
        {"Stop cannot be switched off while stopped",
         [](T& t) { t.set("Stop", 0); },
         [](T& t) { EXPECT_EQ(t.valueOf("Stop"), 1); }},
        {"Stop while running stops at the shown position",
         [](T& t) {
             t.playFrom(1);
             t.clock->run(2);
             t.ticks(1);
             t.set("Stop", 1);
         },
         [](T& t) {
             EXPECT_FALSE(t.transport->isRunning());
             EXPECT_EQ(t.transport->position(), 3.0);
             // The tasks hear of the stop before any position that may follow it.
             EXPECT_EQ(t.task.events.first(), QStringLiteral("stopped"));
         }},
        {"Record on and off",
         [](T& t) {
             t.set("Record", 1);
             t.set("Record", 0);
         },
         [](T& t) {
             EXPECT_EQ(t.task.events, (QStringList{QStringLiteral("record 1"), QStringLiteral("record 0")}));
         }},
        {"Record refused keeps the lamp as given",
         [](T& t) {
             t.task.allowRecord = false;
             t.set("Record", 1);
         },
         [](T& t) {
             // Unlike a refused Play, the value stays at 1; only the tasks are not told.
             EXPECT_EQ(t.valueOf("Record"), 1);
             EXPECT_TRUE(t.task.events.isEmpty());
         }},
        {"A locate while recording switches recording off",
         [](T& t) {
             t.playFrom(0);
             t.set("Record", 1);
             t.task.events.clear();
             t.transport->locate(7);
         },
         [](T& t) {
             EXPECT_EQ(t.valueOf("Record"), 0);
             EXPECT_TRUE(t.task.events.contains(QStringLiteral("record 0")));
         }},
        {"Marker1 not below Marker2 switches the cycle off",
         [](T& t) {
             t.set("Cycle", 1);
             // Marker2 starts at 16, so this makes the two equal: an empty cycle counts as
             // invalid, just like a reversed one.
             t.set("Marker1", 16);
         },
         [](T& t) {
             EXPECT_EQ(t.valueOf("Cycle"), 0);
             EXPECT_EQ(t.transport->marker(1), 16.0);
         }},
        {"Marker2 not above Marker1 switches the cycle off",
         [](T& t) {
             t.set("Cycle", 1);
             // The same limit from the other side, as Marker1 starts at 8.
             t.set("Marker2", 8);
         },
         [](T& t) { EXPECT_EQ(t.valueOf("Cycle"), 0); }},
        {"Cycle tells the tasks the locators",
         [](T& t) { t.set("Cycle", 1); },
         [](T& t) { EXPECT_EQ(t.task.events, QStringList{QStringLiteral("cycle 8 16 1")}); }},
        {"SyncToHost keeps the cycle off",
         [](T& t) {
             t.set("SyncToHost", 1);
             t.set("Cycle", 1);
         },
         [](T& t) {
             EXPECT_EQ(t.valueOf("Cycle"), 0);
             // The attempt to switch on is answered with a single event that reports the cycle as
             // off, with the locators unchanged.
             EXPECT_EQ(t.task.events, QStringList{QStringLiteral("cycle 8 16 0")});
         }},
        {"SyncToHost and SendMTC exclude each other",
         [](T& t) {
             // Set first, so that the later of the two presses is seen to win.
             t.set("SendMTC", 1);
             t.set("SyncToHost", 1);
         },
         [](T& t) {
             EXPECT_EQ(t.valueOf("SendMTC"), 0);
             EXPECT_EQ(t.valueOf("SyncToHost"), 1);
         }},
        {"Tempo is clamped",
         [](T& t) {
             // The range is 1 to 300: 500 becomes 300 and 0 becomes 1. The limited number goes to
             // the tasks, to the value and to tempo() alike.
             t.set("Tempo", 500);
             t.set("Tempo", 0);
         },
         [](T& t) {
             EXPECT_EQ(t.task.events, (QStringList{QStringLiteral("tempo 300"), QStringLiteral("tempo 1")}));
             EXPECT_EQ(t.valueOf("Tempo"), 1);
             EXPECT_EQ(t.transport->tempo(), 1.0);
         }},
        {"A NaN tempo is refused",
         [](T& t) { t.set("Tempo", std::numeric_limits<double>::quiet_NaN()); },
         [](T& t) {
             // NaN compares false with both limits, so clamping alone need not catch it; the old
             // tempo has to stay.
             EXPECT_EQ(t.valueOf("Tempo"), 120);
             EXPECT_TRUE(t.task.events.isEmpty());
         }},
        {"RTZ returns to zero and plays on",
         [](T& t) {
             t.playFrom(5);
             t.set("RTZ", 1);
         },
         [](T& t) {
             EXPECT_EQ(t.transport->position(), 0.0);
             EXPECT_TRUE(t.transport->isRunning());
         }},
        {"GotoMarker locates to the marker",
         [](T& t) { t.set("GotoMarker2", 1); },
         [](T& t) { EXPECT_EQ(t.transport->position(), 16.0); }},
        {"GotoMarker with Shift held stores the position as the marker",
         [](T& t) {
             t.playFrom(20);
             // Answers for the keyboard, so that no real key has to be held while the test runs.
             ZuTransport::setModifierQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
             t.set("GotoMarker3", 1);
             // The query is static, not part of the rig, so it would outlive this case and make
             // later ones see Shift held.
             ZuTransport::setModifierQuery(nullptr);
         },
         [](T& t) {
             EXPECT_EQ(t.valueOf("Marker3"), 20);
             EXPECT_EQ(t.transport->marker(3), 20.0);
             EXPECT_EQ(t.transport->position(), 20.0) << "no locate";
             EXPECT_TRUE(t.transport->isRunning());
         }},
        {"GotoMarker without Shift locates and plays on",
         [](T& t) {
             t.playFrom(20);
             // Another modifier is held here, which shows that only Shift turns the locate into a
             // store.
             ZuTransport::setModifierQuery([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
             t.set("GotoMarker3", 1);
             ZuTransport::setModifierQuery(nullptr);
         },
         [](T& t) {
             EXPECT_EQ(t.transport->marker(3), 24.0);
             EXPECT_EQ(t.transport->position(), 24.0);
             EXPECT_TRUE(t.transport->isRunning());
         }},
        {"Time locates to its share of the project",
         [](T& t) {
             // Time is a share from 0 to 1 of the project's length, so the end has to be known
             // first: 0.25 * 100 = 25 s.
             t.transport->setProjectEndTime(100);
             t.set("Time", 0.25);
         },
         [](T& t) { EXPECT_EQ(t.transport->position(), 25.0); }},
        {"Time dragged only shows until the drag ends",
         [](T& t) {
             t.transport->setProjectEndTime(100);
             t.value("Time")->startEdit();
             t.set("Time", 0.5);
         },
         [](T& t) {
             EXPECT_EQ(t.transport->position(), 0.0);
             EXPECT_EQ(t.valueOf("Seconds"), 50.0);
             // Until now the drag has moved Seconds alone, to 0.5 * 100 = 50; ending the edit
             // carries out the locate.
             t.value("Time")->endEdit();
             EXPECT_EQ(t.transport->position(), 50.0);
         }},
        {"A NaN marker is refused",
         [](T& t) { t.set("Marker3", std::numeric_limits<double>::quiet_NaN()); },
         [](T& t) {
             EXPECT_EQ(t.valueOf("Marker3"), 24);
             EXPECT_EQ(t.transport->marker(3), 24.0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, so markers, tempo and lamps changed by one case do not reach the
        // next. The old one is destroyed first, at the end of the loop body.
        T t;
        c.act(t);
        c.check(t);
    }
}

// Winding jumps 0.5 s when pressed and again after every fifth tick: 2.5 at once, still 2.5 after
// four ticks, 3.0 after the fifth and 3.5 after five more. Playback pauses meanwhile and resumes
// on release.
TEST_F(ZuTransportTest, WindWhilePlaying)
{
    playFrom(2);
    set("Wind", 1);
    EXPECT_FALSE(transport->isRunning());
    EXPECT_TRUE(transport->isWinding());
    EXPECT_EQ(transport->position(), 2.5);
    EXPECT_EQ(valueOf("Wind"), 1);
    ticks(4);
    EXPECT_EQ(transport->position(), 2.5);
    ticks(1); // 100 ms
    EXPECT_EQ(transport->position(), 3.0);
    ticks(5);
    EXPECT_EQ(transport->position(), 3.5);
    set("Wind", 0);
    EXPECT_FALSE(transport->isWinding());
    EXPECT_TRUE(transport->isRunning());

    // Rewinding stops at zero.
    transport->locate(0.2);
    set("Rewind", 1);
    // 0.2 - 0.5 would be negative, so the position is held at 0.
    EXPECT_EQ(transport->position(), 0.0);
    ticks(5);
    EXPECT_EQ(transport->position(), 0.0);
    set("Rewind", 0);
    // Having run into zero, the transport stays stopped on release, although it was playing before
    // Rewind was pressed.
    EXPECT_FALSE(transport->isRunning());
}

// A task that removes itself inside a callback changes the list being walked. The task after it
// must still get its call, and the one that left must hear nothing more.
TEST_F(ZuTransportTest, TasksMayLeaveWhileTold)
{
    struct LeavingTask : RecordingTask {
        ZuTransport* transport = nullptr;
        void transportStarted() override
        {
            RecordingTask::transportStarted();
            transport->removeTask(this);
        }
    } leaving;
    leaving.transport = transport;
    RecordingTask last;
    transport->removeTask(&task);
    transport->addTask(&leaving);
    transport->addTask(&last);
    set("Play", 1);
    set("Play", 0);
    EXPECT_EQ(leaving.events, QStringList{QStringLiteral("started")});
    // Only the first two events are compared, as a stop may be followed by a position.
    EXPECT_EQ(last.events.mid(0, 2), (QStringList{QStringLiteral("started"), QStringLiteral("stopped")}));
    // Both extra tasks are locals and must be off the transport before they go out of scope; the
    // other one has already removed itself.
    transport->removeTask(&last);
    // Restores the state the rig's destructor expects when it removes its own task.
    transport->addTask(&task);
}

TEST_F(ZuTransportTest, TickMovesTheDisplay)
{
    QSignalSpy endTimeChanged(transport, &ZuTransport::projectEndTimeChanged);
    transport->setProjectEndTime(10);
    EXPECT_EQ(endTimeChanged.count(), 1);
    ticks(1);
    // The lamp is lit by a tick while the position is zero, without RTZ having been pressed.
    EXPECT_EQ(valueOf("RTZ"), 1);

    // Cycle between 1 and 3: the display wraps, the position runs on.
    set("Marker1", 1);
    set("Marker2", 3);
    set("Cycle", 1);
    playFrom(0);
    clock->run(3.5);
    ticks(1);
    EXPECT_EQ(transport->position(), 3.5);
    // The cycle is 2 s long, so 3.5 wraps to 1 + (3.5 - 1 - 2) = 1.5. The values follow this
    // wrapped time, and Time is 1.5 / 10 = 0.15.
    EXPECT_EQ(transport->displayPosition(), 1.5);
    EXPECT_EQ(valueOf("Seconds"), 1.5);
    EXPECT_EQ(valueOf("Position"), 1.5);
    EXPECT_EQ(valueOf("Time"), 0.15);
    EXPECT_EQ(valueOf("RTZ"), 0);

    // Requests wait for the next tick.
    transport->requestStop();
    // The request is only noted; the transport still runs until a tick picks it up.
    EXPECT_TRUE(transport->isRunning());
    ticks(1);
    EXPECT_FALSE(transport->isRunning());
    transport->requestLocate(8);
    ticks(1);
    EXPECT_EQ(transport->position(), 8.0);
    // A marker's lamp follows the position: Marker3 is at 24, so it is dark at 8 and lit after the
    // next locate.
    EXPECT_EQ(valueOf("GotoMarker3"), 0);
    transport->requestLocate(24);
    ticks(1);
    EXPECT_EQ(valueOf("GotoMarker3"), 1);
    EXPECT_EQ(valueOf("Time"), 1); // at most 1
    transport->setSyncPosition(4);
    ticks(1);
    // The sync position does two things in one tick: it moves the stopped transport and starts it.
    EXPECT_EQ(transport->position(), 4.0);
    EXPECT_TRUE(transport->isRunning());

    // Without a clock the transport keeps its position.
    transport->setClock(nullptr);
    // Cleared along with the transport's, so nothing in the test reaches for the replaced clock.
    clock = nullptr;
    ticks(2);
    EXPECT_EQ(transport->position(), 4.0);
    EXPECT_EQ(transport->samplePosition(), 0);
}

// The 20 ms timer rests while the transport stands and a tick changes
// nothing; requests of other threads and value changes wake it, so the
// deferred locate and stop, the host's sync position and the lamps follow
// by the timer alone, as they did when it never rested.
TEST_F(ZuTransportTest, ARestingTimerKeepsItsEffects)
{
    using orvanta::test::spinUntil;
    // Joins before it returns, so the request has been made when the waiting starts, while its
    // effect is still to come from the timer.
    const auto fromAnotherThread = [](const std::function<void()>& call) { std::thread(call).join(); };
    // The rows build on one another and must keep their order: the locate to 5 gives Marker4 a
    // position to meet, and the sync position starts the playback that the last row stops.
    const struct
    {
        const char* name;
        std::function<void()> request;
        std::function<bool()> done;
    } cases[] = {
        {"a deferred locate", [&] { fromAnotherThread([&] { transport->requestLocate(5); }); },
         [&] { return transport->position() == 5.0 && valueOf("Seconds") == 5.0; }},
        {"a marker moved onto the position lights its lamp", [&] { set("Marker4", 5); },
         [&] { return valueOf("GotoMarker4") == 1; }},
        {"the host's sync position", [&] { fromAnotherThread([&] { transport->setSyncPosition(7); }); },
         [&] { return transport->isRunning() && transport->position() == 7.0; }},
        {"a deferred stop", [&] { fromAnotherThread([&] { transport->requestStop(); }); },
         [&] { return !transport->isRunning(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A running transport keeps ticking, so waiting for rest would fail before the deferred
        // stop.
        if (!transport->isRunning()) {
            ASSERT_TRUE(spinUntil([&] { return !transport->isTicking(); })) << "a standing transport rests";
        }
        c.request();
        EXPECT_TRUE(spinUntil(c.done));
    }
    EXPECT_TRUE(spinUntil([&] { return !transport->isTicking(); })) << "and rests again once stopped";
}

TEST_F(ZuTransportTest, OfflineRendering)
{
    transport->setProjectEndTime(20);
    // Locates first and starts afterwards, which the order of the two events below confirms.
    transport->startAt(10);
    EXPECT_TRUE(transport->isRunning());
    EXPECT_TRUE(transport->isOffline());
    EXPECT_EQ(valueOf("Play"), 1);
    EXPECT_EQ(valueOf("Stop"), 0);
    EXPECT_EQ(task.events, (QStringList{QStringLiteral("position 10"), QStringLiteral("started")}));

    // Blocks of 1/64 s: the display moves every 20 ms of rendered audio.
    const double block = 1.0 / 64;
    // A block lasts 15.625 ms and display updates fall due at multiples of 20 ms. Block 4 ends at
    // 62.5 ms, past 60, and is shown; block 5 ends at 78.125 ms, short of 80, so the display stays
    // at block 4; block 6 ends at 93.75 ms and is shown.
    const struct {
        int blocks;
        double shown;
    } steps[] = {{1, 10 + block}, {3, 10 + 4 * block}, {1, 10 + 4 * block}, {1, 10 + 6 * block}};
    int rendered = 0;
    for (const auto& s : steps) {
        for (int i = 0; i < s.blocks; ++i)
            transport->advance(block);
        rendered += s.blocks;
        // The position follows each block even when the display does not. 1/64 has an exact binary
        // form, so the sums can be compared without a tolerance.
        EXPECT_EQ(transport->position(), 10 + rendered * block);
        EXPECT_EQ(clock->now, transport->position());
        EXPECT_EQ(valueOf("Seconds"), s.shown);
    }
    EXPECT_EQ(valueOf("Time"), (10 + 6 * block) / 20);
    EXPECT_EQ(transport->samplePosition(), qint64(48000 * (10 + 6 * block)));

    // The timer leaves an offline transport alone; a huge block ends promptly.
    ticks(3);
    EXPECT_EQ(transport->position(), 10 + 6 * block);
    transport->advance(1e9);
    // 1e9 s holds 5e10 display steps of 20 ms, far too many to walk one by one; the display has to
    // land on the final position directly.
    EXPECT_EQ(valueOf("Seconds"), transport->position());
    transport->advance(std::numeric_limits<double>::quiet_NaN());
    // A NaN added to the position would stay in every later sum, so the block must not be taken as
    // it is.
    EXPECT_TRUE(std::isfinite(transport->position()));

    transport->stopAndRewind();
    EXPECT_FALSE(transport->isRunning());
    EXPECT_FALSE(transport->isOffline());
    EXPECT_EQ(transport->position(), 0.0);
    EXPECT_EQ(valueOf("Stop"), 1);
}

// The transport writes on the project's properties element.
QDomElement projectProperties(QDomDocument& document, const QString& attributes = QString())
{
    // The attributes go into the markup as they stand and need their own quotes. The returned
    // element is a handle into the caller's document, not a copy.
    document.setContent(QStringLiteral("<ZuMediaProject><properties %1/></ZuMediaProject>").arg(attributes));
    return document.documentElement().firstChildElement(QStringLiteral("properties"));
}

// The numbers are ones that short decimal output would spoil: 0.1 + 0.2 and 1/3 need up to 17
// digits, 1e-9 an exponent. That is why the comparisons are exact.
TEST_F(ZuTransportTest, PersistenceReadsBackExactly)
{
    set("Marker1", 0.1 + 0.2);
    set("Marker2", 1.0 / 3);
    set("Marker3", 123456.789012345);
    set("Marker4", 1e-9);
    set("Tempo", 97.3);
    set("Cycle", 1);
    transport->setTimeSignature(7, 8);
    set("AutoScroll", 0);
    set("Stationary", 1);
    set("SendMTC", 1);
    transport->locate(2.0 / 3);

    QDomDocument written;
    QDomElement element = written.createElement(QStringLiteral("ZuMediaProject"));
    QDomElement properties = written.createElement(QStringLiteral("properties"));
    written.appendChild(element);
    element.appendChild(properties);
    ASSERT_TRUE(transport->writeValues(element, properties));

    // Through the document's text, as a saved project goes.
    QDomDocument reread;
    ASSERT_TRUE(reread.setContent(written.toString(1)));
    const QDomElement readElement = reread.documentElement();
    const QDomElement readProperties = readElement.firstChildElement(QStringLiteral("properties"));

    // A new transport takes over, so whatever is read back can only come from the text and not
    // from values left in memory. The old one is taken down in the same order as in the
    // destructor.
    transport->removeTask(&task);
    transport->release();
    transport = new ZuTransport;
    clock = new ManualClock;
    transport->setClock(clock);
    transport->addTask(&task);
    // Reading works in two steps: the options AutoScroll, Stationary and SendMTC apply at once,
    // while markers, tempo, cycle, signature and position wait for applyStoredState.
    ASSERT_TRUE(transport->readValues(readElement, readProperties));
    EXPECT_EQ(valueOf("AutoScroll"), 0);
    EXPECT_EQ(valueOf("Stationary"), 1);
    EXPECT_EQ(valueOf("SendMTC"), 1);
    EXPECT_EQ(valueOf("Marker1"), 8); // stored until the project is realised
    transport->applyStoredState();
    EXPECT_EQ(transport->marker(1), 0.1 + 0.2);
    EXPECT_EQ(transport->marker(2), 1.0 / 3);
    EXPECT_EQ(transport->marker(3), 123456.789012345);
    EXPECT_EQ(transport->marker(4), 1e-9);
    EXPECT_EQ(transport->tempo(), 97.3);
    // The cycle can come back on because the stored Marker1, about 0.300, lies below Marker2,
    // about 0.333.
    EXPECT_EQ(valueOf("Cycle"), 1);
    EXPECT_EQ(transport->numerator(), 7.0);
    EXPECT_EQ(transport->denominator(), 8.0);
    EXPECT_EQ(transport->position(), 2.0 / 3);
}

TEST_F(ZuTransportTest, StoredStateDefaultsAndDamage)
{
    struct Case {
        const char* name;
        const char* attributes;
        double marker1;
        double marker2;
        double marker4;
        double tempo;
        double denominator;
        double autoScroll;
    };
    // Missing and non-finite attributes take the defaults for stored state, where Marker1 is 0 and
    // Marker2 is 8, not the 8 and 16 of a new transport. Text that is no number counts as 0
    // instead: the marker goes to 0, AutoScroll is off and the tempo is raised to its lower limit
    // of 1.
    const Case cases[] = {
        {"nothing stored", "", 0, 8, 32, 120, 4, 1},
        {"zero denominator", "timeSignatureDenominator=\"0\"", 0, 8, 32, 120, 4, 1},
        {"not numbers", "tempo=\"fast\" marker2Seconds=\"x\" autoScroll=\"\"", 0, 0, 32, 1, 4, 0},
        {"not finite", "tempo=\"nan\" marker4Seconds=\"inf\" marker1Seconds=\"-inf\"", 0, 8, 32, 120, 4, 1},
        {"cycle beyond the current locators",
         "cycleState=\"1\" marker1Seconds=\"40\" marker2Seconds=\"50\"", 40, 50, 32, 120, 4, 1},
    };
    // One transport serves all rows, so a default must also replace what the row before left
    // behind, such as the tempo of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        QDomElement properties = projectProperties(document, QString::fromLatin1(c.attributes));
        transport->readProperties(document.documentElement(), properties);
        transport->applyStoredState();
        EXPECT_EQ(transport->marker(1), c.marker1);
        EXPECT_EQ(transport->marker(2), c.marker2);
        EXPECT_EQ(transport->marker(4), c.marker4);
        EXPECT_EQ(transport->tempo(), c.tempo);
        EXPECT_EQ(transport->denominator(), c.denominator);
        EXPECT_EQ(valueOf("AutoScroll"), c.autoScroll);
        EXPECT_TRUE(std::isfinite(transport->position()));
        // Before this row the locators are 0 and 8. Placing Marker1 at 40 first puts it above
        // Marker2, which switches a cycle off, so the cycle must still be on once both are in
        // place.
        if (QString::fromLatin1(c.attributes).contains(QStringLiteral("cycleState"))) {
            EXPECT_EQ(valueOf("Cycle"), 1);
        }
    }
}

} // namespace

// The audio engine asks whether playback runs while the GUI thread starts
// and stops it.
TEST_F(ZuTransportTest, RunningIsReadFromAnotherThread)
{
    constexpr int kToggles = 200;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> runningSeen{0};
    // Reads without any lock while the main thread starts and stops, and counts what it saw in
    // atomics.
    std::thread audio([&] {
        while (!done.load()) {
            runningSeen.fetch_add(transport->isRunning() ? 1 : 0);
            reads.fetch_add(1);
        }
    });
    // Waits for the first read, so that the toggling really overlaps with the reader.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return reads.load() > 0; }));
    for (int i = 0; i < kToggles; ++i) {
        transport->start(0);
        transport->stop();
    }
    // The runs in the loop may be too short for the reader to catch, so this last one is left on
    // until it has been seen.
    transport->start(0);
    const bool seen = orvanta::test::spinUntil([&] { return runningSeen.load() > 0; });
    // Without the flag the reader's loop would not end and join would wait forever. The result is
    // checked after the join, so the thread is finished whatever it was.
    done.store(true);
    audio.join();
    EXPECT_TRUE(seen);
}
