// MIDI graph nodes and the MIDI channel strip: what a step collects, who
// owns a source, the "Name" pulse, the activity meter and linked values.
#include "framework/qguivalue.h"
#include "midi/zumidichannel.h"
#include "midi/zumidievent.h"
#include "midi/zumidiprocess.h"
#include "midi/zumidivaluecontainer.h"
#include "support/testnodes.h"

#include <gtest/gtest.h>
#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>

#include <vector>

namespace {

using orvanta::test::NodePtr;

// A source whose step yields the events it was given.
class FixedSource : public ZuMidiProcess
{
public:
    // An empty list makes a source whose step yields nothing and returns false.
    explicit FixedSource(std::vector<int> keys) : m_keys(std::move(keys)) {}
    bool process() override
    {
        // Without this the events of earlier steps would pile up, and a source stepped twice would
        // yield its keys twice.
        clearEvents();
        for (int key : m_keys) {
            // The event lives for one turn of the loop, yet its key is read from events() later,
            // so receiveEvent has to keep a copy and not this pointer.
            const ZuMidiEvent event(0x90, key, 100, 0.0, 0);
            receiveEvent(&event, nullptr);
        }
        return !events().isEmpty();
    }

private:
    std::vector<int> m_keys;
};

// Reduces events to their keys in list order, so that one comparison checks count, content and
// order.
std::vector<int> keysOf(const QList<ZuMidiEvent*>& events)
{
    std::vector<int> keys;
    for (const ZuMidiEvent* event : events)
        keys.push_back(event->data1());
    return keys;
}

// Neither source has sources of its own. When the node steps them, they drop what was pushed from
// outside and collect nothing new, so the node ends up empty as well.
TEST(MidiProcess, PushedEventsStayOnlyUntilTheSourcesOwnStep)
{
    NodePtr<ZuMidiProcess> node(new ZuMidiProcess);
    NodePtr<ZuMidiProcess> first(new ZuMidiProcess);
    NodePtr<ZuMidiProcess> second(new ZuMidiProcess);
    node->addSource(first.get());
    node->addSource(second.get());
    const ZuMidiEvent note(0x90, 60, 100, 0.0, 0);
    first->receiveEvent(&note, nullptr);
    second->receiveEvent(&note, nullptr);
    // Shows that the push was stored, without which the empty lists below would prove nothing.
    ASSERT_EQ(first->events().size(), 1);

    EXPECT_FALSE(node->process());
    EXPECT_TRUE(node->events().isEmpty());
    EXPECT_TRUE(first->events().isEmpty());
}

TEST(MidiProcess, EventsArriveInSourceOrderThenListOrder)
{
    NodePtr<ZuMidiProcess> node(new ZuMidiProcess);
    NodePtr<FixedSource> low(new FixedSource({40, 41}));
    NodePtr<FixedSource> high(new FixedSource({70}));
    NodePtr<FixedSource> empty(new FixedSource({}));
    node->addSource(high.get());
    node->addSource(empty.get());
    // A null source must neither crash the step nor disturb the order of the others.
    node->addSource(nullptr);
    node->addSource(low.get());
    node->addSource(high.get()); // reached twice, collected twice

    ASSERT_TRUE(node->process());
    // 70 comes from the first entry, nothing from the empty and null ones, 40 and 41 from low, and
    // 70 again from the repeated entry.
    EXPECT_EQ(keysOf(node->events()), (std::vector<int>{70, 40, 41, 70}));
    // The node holds copies: its sources' next steps leave them alone.
    ASSERT_TRUE(high->process());
    // The step of high cleared and refilled its own list; had the node shared those events, its
    // four entries would now point at deleted ones.
    EXPECT_EQ(node->events().size(), 4);

    // One call drops both entries of high, as the next step yields just the keys of low.
    node->removeSource(high.get());
    ASSERT_TRUE(node->process());
    EXPECT_EQ(keysOf(node->events()), (std::vector<int>{40, 41}));
    node->clearEvents();
    EXPECT_TRUE(node->events().isEmpty());
}

TEST(MidiProcess, OnlyAnOwningNodeDeletesWhatItRemoves)
{
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns);
        NodePtr<ZuMidiProcess> node(new ZuMidiProcess);
        node->setOwnsSources(owns);
        auto* removed = new ZuMidiProcess;
        auto* kept = new ZuMidiProcess;
        // A QPointer turns null when its object is destroyed, which lets the test ask about a node
        // that may be gone without touching it.
        QPointer<ZuMidiProcess> removedAlive(removed);
        QPointer<ZuMidiProcess> keptAlive(kept);
        node->addSource(removed);
        node->addSource(kept);

        node->removeSource(removed);
        // Checked straight after the call with no event loop in between, so the deletion has to be
        // immediate and not deferred.
        EXPECT_EQ(removedAlive.isNull(), owns);
        EXPECT_EQ(node->sources(), QList<ZuMidiProcess*>{kept});
        node->removeAllSources();
        EXPECT_EQ(keptAlive.isNull(), owns);
        EXPECT_TRUE(node->sources().isEmpty());
        // Removal left these two alive, so the test still has to release them; in the owning case
        // that would be a second release.
        if (!owns) {
            removed->release();
            kept->release();
        }
    }
}

TEST(MidiChannel, NameValueRenamesTheNodeAndReadsZeroAgain)
{
    NodePtr<ZuMidiChannel> channel(new ZuMidiChannel);
    // The qualified call reads the name kept by the base class, which is apart from nodeName() and
    // the "Name" value.
    EXPECT_EQ(channel->ZuObject::name(), "ZuMidiChannel");
    QGuiValue* name = channel->valueByName(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->id(), ZuMidiChannel::NameId);

    // The text has to be set before the value: the change to 1 is what triggers the rename, and it
    // takes the text found at that moment.
    name->setText(QStringLiteral("Bass"));
    name->setValue(1.0);
    EXPECT_EQ(channel->nodeName(), "Bass");
    EXPECT_EQ(name->value(), 0.0);

    // Renaming the node pulses the value once, with the new text.
    QSignalSpy pulses(name, &QGuiValue::valueChangedSignal);
    channel->setName(QStringLiteral("Lead"));
    // The value goes up and back to 0, yet one signal is seen, so the return to 0 is not
    // announced.
    EXPECT_EQ(pulses.count(), 1);
    EXPECT_EQ(name->text(), "Lead");
    EXPECT_EQ(name->value(), 0.0);
    EXPECT_EQ(channel->nodeName(), "Lead");
}

TEST(MidiChannel, ValuesStartAsGivenAndPersist)
{
    NodePtr<ZuMidiChannel> channel(new ZuMidiChannel);
    const struct
    {
        const char* name;
        int id;
        double start;
    } values[] = {{"Volume", 1, 0.5}, {"Pan", 2, 0.5}, {"Mute", 3, 0.0}, {"Name", 5, 0.0}};
    // Fatal on a mismatch, because the loop below indexes four values.
    ASSERT_EQ(channel->values().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QGuiValue* value = channel->values().at(i);
        EXPECT_EQ(value->name(), values[i].name);
        EXPECT_EQ(value->id(), values[i].id);
        EXPECT_EQ(value->value(), values[i].start) << values[i].name;
    }
    // The ids run 1, 2, 3, 5; asking for the gap gives null, not a neighbour.
    EXPECT_EQ(channel->valueById(4), nullptr);

    channel->valueById(ZuMidiChannel::VolumeId)->setValue(0.75);
    channel->valueById(ZuMidiChannel::MuteId)->setValue(1.0);
    // A fresh channel starts from the defaults, so 0.75 and 1.0 can have come from the element
    // alone.
    NodePtr<ZuMidiChannel> read(new ZuMidiChannel);
    ASSERT_TRUE(read->readFromElement(channel->toElement(), nullptr));
    EXPECT_DOUBLE_EQ(read->valueById(ZuMidiChannel::VolumeId)->value(), 0.75);
    EXPECT_DOUBLE_EQ(read->valueById(ZuMidiChannel::MuteId)->value(), 1.0);
    EXPECT_DOUBLE_EQ(read->valueById(ZuMidiChannel::PanId)->value(), 0.5);
}

TEST(MidiChannel, MeterFallsByTheStepUnlessActivityWasReported)
{
    struct Case
    {
        const char* what;
        float level;
        bool activity;
        bool enabled;
        float step;
        float levelAfter;
        int valueChanges;
    };
    // A step of 0 or less means 0.04: 0.1 falls to 0.06, and 0.03 would fall below 0 and stops
    // there. Reported activity skips the fall for one call but still publishes the level.
    const Case cases[] = {
        {"default step", 0.1f, false, true, 0.0f, 0.06f, 1},
        {"negative step means the default", 0.1f, false, true, -1.0f, 0.06f, 1},
        {"clamped at 0", 0.03f, false, true, 0.0f, 0.0f, 1},
        {"given step", 0.5f, false, true, 0.25f, 0.25f, 1},
        {"silent meter stays", 0.0f, false, true, 0.0f, 0.0f, 0},
        {"activity holds the level", 0.4f, true, true, 0.1f, 0.4f, 1},
        {"disabled", 0.1f, true, false, 0.0f, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodePtr<ZuMidiChannel> channel(new ZuMidiChannel);
        channel->setMeterEnabled(c.enabled);
        channel->setActivityLevel(c.level);
        channel->setHadActivity(c.activity);
        // No level can equal -1, so publishing counts as a change even when the level stayed the
        // same, as in the activity case. It is set before the spy exists and is not counted.
        channel->activityValue()->setStoredValue(-1.0);
        QSignalSpy changes(channel->activityValue(), &QGuiValue::valueChangedSignal);
        channel->decayMeter(c.step);
        EXPECT_NEAR(channel->activityLevel(), c.levelAfter, 1e-6);
        EXPECT_EQ(changes.count(), c.valueChanges);
        if (c.valueChanges > 0) {
            EXPECT_NEAR(channel->activityValue()->value(), c.levelAfter, 1e-6);
        }
        // An enabled meter uses up the activity flag, so the next call would fall again; a
        // disabled one returns without touching it.
        EXPECT_EQ(channel->hadActivity(), c.activity && !c.enabled);
    }
}

// A MIDI container that offers only some of the channel's linked values.
class PartialContainer : public ZuMidiValueContainer
{
public:
    // Pan is left out on purpose of the test, while the other two bear the names and ids they have
    // in the channel.
    PartialContainer()
    {
        addValue(QStringLiteral("Volume"), 1, 0.5, true, false);
        addValue(QStringLiteral("Mute"), 3, 0.0, true, false);
    }
};

TEST(MidiChannel, LinkingSkipsAValueTheOtherLacks)
{
    NodePtr<ZuMidiChannel> channel(new ZuMidiChannel);
    NodePtr<PartialContainer> other(new PartialContainer);
    QGuiValue* volume = channel->valueByName(QStringLiteral("Volume"));

    channel->linkValues(other.get());
    other->valueByName(QStringLiteral("Volume"))->setValue(0.9);
    other->valueByName(QStringLiteral("Mute"))->setValue(1.0);
    EXPECT_DOUBLE_EQ(volume->value(), 0.9);
    EXPECT_DOUBLE_EQ(channel->valueByName(QStringLiteral("Mute"))->value(), 1.0);
    EXPECT_DOUBLE_EQ(channel->valueByName(QStringLiteral("Pan"))->value(), 0.5);

    channel->unlinkValues(other.get());
    // After unlinking, 0.2 no longer arrives, and the channel keeps the 0.9 it last received
    // instead of going back to its default.
    other->valueByName(QStringLiteral("Volume"))->setValue(0.2);
    EXPECT_DOUBLE_EQ(volume->value(), 0.9);

    // A channel that has all three links Pan as well.
    NodePtr<ZuMidiChannel> full(new ZuMidiChannel);
    channel->linkValues(full.get());
    full->valueByName(QStringLiteral("Pan"))->setValue(0.1);
    EXPECT_DOUBLE_EQ(channel->valueByName(QStringLiteral("Pan"))->value(), 0.1);
    channel->unlinkValues(full.get());
    // Nothing is compared here: the call has to return without using the null container.
    channel->linkValues(nullptr);
}

} // namespace
