// MIDI track channels over loopback ports: the stored routing connected
// when the track attaches, the routing menus, the names that persist, the
// buses the channel leaves, and a channel that passes nothing on.
#include "support/testmenus.h"
#include "zumidirig.h"

#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "framework/qguivalue.h"
#include "framework/zumenufactory.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumidievent.h"
#include "midi/zumiditrackchannel.h"
#include "midi/zumiditrackplayer.h"

#include <gtest/gtest.h>
#include <QDomDocument>
#include <QMenu>

#include <memory>

using namespace orvanta::test;

namespace {

// Lets a unique_ptr end a node through release() where the default deleter would call delete.
struct NodeRelease
{
    void operator()(ZuNode* node) const { node->release(); }
};
template <typename T>
using Ptr = std::unique_ptr<T, NodeRelease>;

// The rig is a member, so its ports exist before the test body starts and outlast the channels
// declared in it. Menus are answered by a runner the test installs, which keeps real menus from
// waiting for a user.
class MidiTrackChannelTest : public ::testing::Test
{
protected:
    // The runner set by answerMenus captures this fixture and is held by the factory, so it has to
    // go before the fixture does.
    void TearDown() override { ZuMenuFactory::setRunner({}); }

    // The tests compare this pointer with the source of a channel, so asking twice for one entry
    // has to give the same bus. The result is null if there is no bus or it is not a
    // ZuMidiProcess.
    ZuMidiProcess* inputBus(const QString& entry)
    {
        return qobject_cast<ZuMidiProcess*>(ZuMediaDevices::instance()->createInputBus(kMediaDeviceMidi, entry));
    }
    ZuMidiProcess* outputBus(const QString& entry)
    {
        return qobject_cast<ZuMidiProcess*>(ZuMediaDevices::instance()->createOutputBus(kMediaDeviceMidi, entry));
    }
    // A new channel of the class read from the element's attributes.
    template <typename T>
    Ptr<T> readChannel(const QDomElement& properties)
    {
        // The one element serves as both arguments, so whichever of them the channel reads from,
        // it finds the same attributes.
        Ptr<T> channel(new T);
        channel->readProperties(properties, properties);
        return channel;
    }
    // With an empty list this gives a blank element, which the tests use as the target of
    // writeProperties.
    QDomElement properties(const std::vector<std::pair<QString, QString>>& attributes)
    {
        QDomElement element = m_document.createElement(QStringLiteral("properties"));
        for (const auto& attribute : attributes)
            element.setAttribute(attribute.first, attribute.second);
        return element;
    }
    // The name must be one the channel has, as the result of the lookup is used unchecked.
    static double value(ZuMidiTrackChannel* channel, const char* name)
    {
        return channel->valueByName(QLatin1String(name))->value();
    }
    // Answers every menu with the action of that text (none for empty) and
    // keeps what it was shown.
    void answerMenus(const QString& pick)
    {
        // The pick is captured by value because the runner is called long after answerMenus has
        // returned. Installing a new runner replaces the old answer but leaves the count of menus
        // running on.
        ZuMenuFactory::setRunner([this, pick](QMenu* menu, const QPoint&) -> QAction* {
            ++m_menus;
            m_marked.clear();
            for (const char* entry : {"MME Midi: Keys", "MME Midi: Pads"}) {
                QAction* action = findAction(menu, QLatin1String(entry));
                // An icon marks the entry in use. The marks are gathered before the pick is
                // returned, so they show the routing as it was when the menu opened.
                if (action && !action->icon().isNull())
                    m_marked << entry;
            }
            // Null is what a dismissed menu returns.
            return pick.isEmpty() ? nullptr : findAction(menu, pick);
        });
    }

    MidiRig m_rig{MidiRig::ports({"Keys", "Pads"}, {"Synth", "Sampler"})};
    QDomDocument m_document;
    int m_menus = 0;
    QStringList m_marked;
};

TEST_F(MidiTrackChannelTest, StoredRoutingConnectsWhenTheTrackAttaches)
{
    struct Case
    {
        const char* name;
        QString input, output;
        const char* inputValue;
        const char* outputValue;
        bool connected;
        double inputAfter, outputAfter;
    };
    // A stored value gives way to what the name leads to: 0 becomes 1 when a port is found, and 1
    // becomes 0 when none is. Without a name there is nothing to look up, and even the 3 stays.
    const Case cases[] = {
        {"ports of the names", "MME Midi: Keys", "MME Midi: Synth", "0", "0", true, 1.0, 1.0},
        {"names no port bears", "MME Midi: Drums", "Other: Synth", "1", "1", false, 0.0, 0.0},
        {"no names leave the values", "", "", "1", "3", false, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks nothing, but counts, so that the check of m_menus below can tell that setting
        // Input and Output while attaching opened no menu.
        answerMenus(QString());
        auto channel = readChannel<ZuMidiTrackChannel>(properties({{"InputSource", c.input},
                                                                   {"OutputSource", c.output},
                                                                   {"Input", c.inputValue},
                                                                   {"Output", c.outputValue}}));
        EXPECT_EQ(channel->inputSourceName(), c.input);
        EXPECT_EQ(channel->outputSourceName(), c.output);
        // Reading stores the names alone; the connection waits for resolveSources.
        EXPECT_EQ(channel->inputSource(), nullptr);
        channel->resolveSources();
        EXPECT_TRUE(channel->sourcesResolved());
        EXPECT_EQ(m_menus, 0);
        EXPECT_EQ(channel->inputSource(), c.connected ? inputBus(c.input) : nullptr);
        EXPECT_EQ(channel->outputSource(), c.connected ? outputBus(c.output) : nullptr);
        EXPECT_EQ(value(channel.get(), "Input"), c.inputAfter);
        EXPECT_EQ(value(channel.get(), "Output"), c.outputAfter);
        if (c.connected) {
            // An output is connected from the other side: the bus lists the channel among its
            // sources and collects from it.
            EXPECT_TRUE(outputBus(c.output)->sources().contains(channel.get()));
        }
        // Once is all.
        channel->setInputSource(nullptr);
        // The first call marked the sources as resolved, so this one must not bring back an input
        // that was cleared since.
        channel->resolveSources();
        EXPECT_EQ(channel->inputSource(), nullptr);
    }
    // A channel that went leaves the output it fed.
    EXPECT_TRUE(outputBus("MME Midi: Synth")->sources().isEmpty());
}

TEST_F(MidiTrackChannelTest, MenusPickBusesWhoseNamesPersist)
{
    auto channel = readChannel<ZuMidiTrackChannel>(properties({{"InputSource", "MME Midi: Keys"}}));
    QGuiValue* input = channel->valueByName("Input");
    QGuiValue* output = channel->valueByName("Output");

    // Before the track attaches no menu opens.
    answerMenus("MME Midi: Pads");
    // Both values change here, which would open a menu once the track is attached.
    input->setValue(0.5);
    output->setValue(0.5);
    EXPECT_EQ(m_menus, 0);
    EXPECT_EQ(channel->inputSource(), nullptr);

    channel->resolveSources();
    ASSERT_EQ(channel->inputSource(), inputBus("MME Midi: Keys"));
    // The value is a trigger as much as a state: connecting left it at 1, so setting 0 is a change
    // and opens the menu. After the pick it reads 1 again, since a source is connected.
    input->setValue(0.0);
    EXPECT_EQ(m_menus, 1);
    EXPECT_EQ(m_marked, QStringList{"MME Midi: Keys"});
    EXPECT_EQ(channel->inputSource(), inputBus("MME Midi: Pads"));
    EXPECT_EQ(channel->inputSourceName(), "MME Midi: Pads");
    EXPECT_EQ(input->value(), 1.0);

    // A dismissed menu changes nothing.
    answerMenus(QString());
    input->setValue(0.0);
    EXPECT_EQ(m_menus, 2);
    EXPECT_EQ(m_marked, QStringList{"MME Midi: Pads"});
    EXPECT_EQ(channel->inputSource(), inputBus("MME Midi: Pads"));
    // The 0 set above is undone even though nothing was picked, so the value still tells that an
    // input is connected.
    EXPECT_EQ(input->value(), 1.0);

    // A new output takes the channel from the old one's sources.
    ZuMidiProcess* synth = outputBus("MME Midi: Synth");
    ZuMidiProcess* sampler = outputBus("MME Midi: Sampler");
    answerMenus("MME Midi: Synth");
    output->setValue(1.0);
    EXPECT_EQ(channel->outputSource(), synth);
    // Comparing the whole list also shows that the channel was added once and not twice.
    EXPECT_EQ(synth->sources(), QList<ZuMidiProcess*>{channel.get()});
    answerMenus("MME Midi: Sampler");
    output->setValue(0.0);
    EXPECT_EQ(channel->outputSource(), sampler);
    // Were the channel left in the old list, both outputs would go on collecting from it.
    EXPECT_TRUE(synth->sources().isEmpty());
    EXPECT_EQ(sampler->sources(), QList<ZuMidiProcess*>{channel.get()});
    EXPECT_EQ(output->value(), 1.0);

    // Saved and read again, the picks connect once attached.
    QDomElement saved = properties({});
    channel->writeProperties(saved, saved);
    EXPECT_EQ(saved.attribute("InputSource"), "MME Midi: Pads");
    EXPECT_EQ(saved.attribute("OutputSource"), "MME Midi: Sampler");
    // The first channel goes before the copy connects, so the empty list shows that its release
    // took it out of the sampler. The bus itself stays, and the pointer is used again below.
    channel.reset();
    EXPECT_TRUE(sampler->sources().isEmpty());
    auto copy = readChannel<ZuMidiTrackChannel>(saved);
    copy->resolveSources();
    EXPECT_EQ(copy->inputSource(), inputBus("MME Midi: Pads"));
    EXPECT_EQ(copy->outputSource(), sampler);
    EXPECT_EQ(value(copy.get(), "Input"), 1.0);
    EXPECT_EQ(value(copy.get(), "Output"), 1.0);

    // The buses go with their device; the channel lets go of them.
    m_rig.shutDown();
    // The channel has to clear its pointers when the buses are destroyed. From here on synth and
    // sampler point at deleted buses and must not be used.
    EXPECT_EQ(copy->inputSource(), nullptr);
    EXPECT_EQ(copy->outputSource(), nullptr);
}

TEST_F(MidiTrackChannelTest, EveryAttributeRoundTrips)
{
    const std::vector<std::pair<QString, QString>> attributes{
        {"instrPluginName", "Piano"}, {"InputSource", "Nowhere: In"}, {"OutputSource", "Nowhere: Out"},
        {"Volume", "0.5"},           {"Pan", "0.25"},                {"Mute", "1"},
        {"Record", "1"},             {"Input", "1"},                 {"Output", "3"}};
    // The instrument channel is read here because it adds the plugin name to what a plain track
    // channel stores.
    auto channel = readChannel<ZuInstrumentTrackChannel>(properties(attributes));
    EXPECT_EQ(channel->instrumentPluginName(), "Piano");
    // No port bears these names, so Input falls from 1 and Output from 3 to 0, while the names
    // themselves must survive the save; otherwise opening a song without its devices would lose
    // the routing.
    channel->resolveSources();
    QDomElement saved = properties({});
    channel->writeProperties(saved, saved);
    for (const auto& attribute : attributes) {
        // Names no port bears show unconnected once attached.
        const bool routing = attribute.first == "Input" || attribute.first == "Output";
        // The attributes are compared as text, so 0.5 has to be written as "0.5" and not with more
        // digits.
        EXPECT_EQ(saved.attribute(attribute.first), routing ? "0" : attribute.second)
            << attribute.first.toStdString();
    }
}

TEST_F(MidiTrackChannelTest, ANodeFedByTheChannelGetsNothing)
{
    Ptr<ZuMidiTrackChannel> channel(new ZuMidiTrackChannel);
    auto* player = new ZuMidiTrackPlayer(nullptr);
    channel->setTrackPlayer(player);
    // Setting the player makes it the one source of the channel.
    EXPECT_EQ(channel->sources(), QList<ZuMidiProcess*>{player});
    const ZuMidiEvent note(0x90, 60, 100, 0.0, 0);
    // An event is put into the player and into the channel itself, so the empty result below is
    // checked with both ways in supplied.
    player->receiveEvent(&note, nullptr);
    channel->receiveEvent(&note, nullptr);

    Ptr<ZuMidiProcess> node(new ZuMidiProcess);
    node->addSource(channel.get());
    // The channel is a source like others to this node, but its step returns false and leaves it
    // nothing to copy.
    EXPECT_FALSE(node->process());
    EXPECT_TRUE(node->events().isEmpty());
    EXPECT_FALSE(channel->process());
    // Taken out while both nodes exist, so the node, which is released first, no longer refers to
    // the channel.
    node->removeSource(channel.get());

    // Without a track: red, nothing to colour, no access.
    EXPECT_EQ(channel->color(), QColor(255, 0, 0));
    // The colour belongs to the track, so with none attached the call has nowhere to store it and
    // red remains.
    channel->setColor(Qt::blue);
    EXPECT_EQ(channel->color(), QColor(255, 0, 0));
    EXPECT_FALSE(channel->checkCondition("midiTrackChannelAccess"));
}

} // namespace
