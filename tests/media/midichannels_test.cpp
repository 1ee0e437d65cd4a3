// MIDI and instrument track channels in a project: their settings through
// the project document, renaming and colouring the track they belong to,
// and MIDI clips made from files.
#include "mediafixtures.h"
#include "support/testnodes.h"

#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumidichannel.h"
#include "midi/zumidievent.h"
#include "midi/zumiditrackchannel.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace orvanta::test;

namespace {

using ProjectPtr = NodePtr<ZuMediaProject>;
using Attributes = std::map<QString, QString>;

// The attributes of the first node properties of the class.
Attributes nodeAttributes(const QByteArray& text, const QString& className)
{
    // Parses the text as XML and returns the attributes of the first matching element in document
    // order. When no element has the class name, the map is empty, so a caller's find() ends at
    // end().
    QDomDocument document;
    document.setContent(text);
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("properties"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement properties = list.at(i).toElement();
        // The whole name must match: asking for ZuMidiChannel does not stop at a
        // ZuMidiTrackChannel.
        if (properties.attribute(QStringLiteral("className")) != className)
            continue;
        Attributes attributes;
        const QDomNamedNodeMap map = properties.attributes();
        for (int j = 0; j < map.size(); ++j)
            attributes[map.item(j).nodeName()] = map.item(j).nodeValue();
        return attributes;
    }
    return {};
}

// The document with the attributes set on the first node of each class.
QByteArray withAttributes(const QByteArray& text, const std::map<QString, Attributes>& changes)
{
    // Existing attributes are overwritten and absent ones added. A class that has no node in the
    // text is passed over without an error.
    QDomDocument document;
    document.setContent(text);
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("properties"));
    for (const auto& change : changes) {
        for (int i = 0; i < list.size(); ++i) {
            // A QDomElement is a handle on the shared node, so setting attributes on this local
            // copy changes the document itself.
            QDomElement properties = list.at(i).toElement();
            if (properties.attribute(QStringLiteral("className")) != change.first)
                continue;
            for (const auto& attribute : change.second)
                properties.setAttribute(attribute.first, attribute.second);
            // Only the first node of a class is changed, the same one nodeAttributes() reads back.
            break;
        }
    }
    return document.toByteArray();
}

class MidiChannelsTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. The node classes are registered
    // before any test builds or loads a project.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ZuMediaProject::registerNodeClasses();
    }

    // Each test gets its own fixture, so the folder is new for every test and is deleted with its
    // contents afterwards.
    QTemporaryDir m_dir;
};

// The settings are written into the saved text instead of through setters, so each value has to
// pass through loading, realizing and saving before it is compared.
TEST_F(MidiChannelsTest, EverySettingSurvivesSaveAndLoad)
{
    ProjectPtr project(new ZuMediaProject);
    project->createTrack(ZuMediaTrack::kMidi, nullptr, 0)->setName("Keys");
    project->createTrack(ZuMediaTrack::kInstrument, nullptr, 0)->setName("Strings");
    // A plain ZuMidiChannel is added by hand, so that the document holds a node of that class for
    // the first entry of the settings.
    project->createTrack(ZuMediaTrack::kFolder, nullptr, 0)->addChild(new ZuMidiChannel);
    project->realize(true);

    // Names no port bears connect nothing, so the values stay as read.
    const std::map<QString, Attributes> settings{
        {"ZuMidiChannel", {{"Volume", "0.25"}, {"Pan", "0.75"}, {"Mute", "1"}}},
        {"ZuMidiTrackChannel",
         {{"Volume", "0.125"}, {"Pan", "0.375"}, {"Mute", "1"}, {"Record", "1"}, {"Input", "2"}, {"Output", "3"},
          {"InputSource", ""}, {"OutputSource", ""}}},
        {"ZuInstrumentTrackChannel", {{"instrPluginName", "Piano"}, {"Volume", "0.5"}, {"Output", "3"}}},
    };
    const QByteArray document = withAttributes(nodeDocumentText(project.get(), QString()), settings);
    ProjectPtr read(ZuMediaProject::loadFromData(document, nullptr));
    ASSERT_NE(read, nullptr);
    read->realize(true);
    const QByteArray saved = nodeDocumentText(read.get(), QString());
    // Values are compared as strings. The fractions used, such as 0.125 and 0.375, are exact in
    // binary, so rounding cannot alter their text; a value like 0.1 has no such guarantee.
    for (const auto& change : settings) {
        const Attributes attributes = nodeAttributes(saved, change.first);
        for (const auto& attribute : change.second) {
            const auto found = attributes.find(attribute.first);
            // Has to be fatal, because the next line dereferences the iterator.
            ASSERT_NE(found, attributes.end()) << change.first.toStdString() << " " << attribute.first.toStdString();
            EXPECT_EQ(found->second, attribute.second) << change.first.toStdString();
        }
    }
    // The plugin name is also read through the getter, which shows that the loaded attribute
    // reached the object and was not merely copied into the new text.
    ZuInstrumentTrackChannel* instrument =
        read->tracks(ZuMediaTrack::kInstrument).value(0)->instrumentTrackChannel();
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->instrumentPluginName(), "Piano");
}

TEST_F(MidiChannelsTest, NameAndColourReachTheTrackOfAMidiChannelOnly)
{
    ProjectPtr project(new ZuMediaProject);
    ZuMediaTrack* midi = project->createTrack(ZuMediaTrack::kMidi, nullptr, 0);
    ZuMediaTrack* instrument = project->createTrack(ZuMediaTrack::kInstrument, nullptr, 0);
    midi->setName("Keys");
    instrument->setName("Strings");
    ZuMediaClip* clip = midi->createClip(ZuMediaFile::kMidi);
    project->realize(true);
    project->addUndoPoint("Clean");
    // The list already holds "Clean". Later checks compare against this copy, so an extra undo
    // point from any step in between would show.
    const QStringList undo = project->undoPointNames();

    ZuMidiTrackChannel* channel = midi->midiTrackChannel();
    ZuInstrumentTrackChannel* strings = instrument->instrumentTrackChannel();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(strings, nullptr);

    // Both channels are held as ZuMidiTrackChannel, from which the instrument channel derives, so
    // the same checks run on each. Only the expected track name and the access condition differ.
    struct Case
    {
        ZuMidiTrackChannel* channel;
        ZuMediaTrack* track;
        QString trackName;
        bool access;
    };
    const Case cases[] = {{channel, midi, "Bass", true}, {strings, instrument, "Strings", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel->nodeName().toStdString());
        QGuiValue* name = c.channel->valueByName("Name");
        name->setText("Bass");
        // The name entry takes text only: setting a number leaves "Bass" in place, and its value
        // still reads 0.0.
        name->setValue(1.0);
        EXPECT_EQ(c.channel->nodeName(), "Bass");
        // The channel itself is renamed in both cases. The MIDI track follows to "Bass", while the
        // instrument track stays "Strings".
        EXPECT_EQ(c.track->nodeName(), c.trackName);
        EXPECT_EQ(name->value(), 0.0);
        EXPECT_TRUE(c.channel->checkCondition("midiTrackChannel"));
        EXPECT_FALSE(c.channel->checkCondition("audioTrackChannel"));
        EXPECT_EQ(c.channel->checkCondition("midiTrackChannelAccess"), c.access);
        EXPECT_EQ(c.channel->colorHandler(), static_cast<IZuColorHandler*>(c.channel));
    }
    // Renaming through a channel adds no undo point, unlike the colour change further down.
    EXPECT_EQ(project->undoPointNames(), undo);

    // Without a player the channel reaches no track: red, and nothing changes.
    const QColor before = instrument->color();
    EXPECT_EQ(strings->color(), QColor(255, 0, 0));
    strings->setColor(Qt::green);
    EXPECT_EQ(instrument->color(), before);
    EXPECT_EQ(project->undoPointNames(), undo);

    // One call colours the track, the clip on it and what the channel reports, and adds exactly
    // one undo point.
    channel->setColor(Qt::green);
    EXPECT_EQ(midi->color(), QColor(Qt::green));
    EXPECT_EQ(clip->color(), QColor(Qt::green));
    EXPECT_EQ(channel->color(), QColor(Qt::green));
    EXPECT_EQ(project->undoPointNames(), undo + QStringList{"Color changed"});

    // Another user's track may not be edited through its channel.
    midi->setOwner("someone else");
    // Access was true for this same channel in the loop above, so the changed owner alone turns it
    // off.
    EXPECT_FALSE(channel->canEditColor());
    EXPECT_FALSE(channel->checkCondition("midiTrackChannelAccess"));
}

TEST_F(MidiChannelsTest, AClipMadeFromAMidiFileKeepsItsEvents)
{
    auto* transport = new ZuTransport;
    auto* handler = new ZuMediaProjectHandler(nullptr, nullptr);
    auto* project = new ZuMediaProject;
    QDir(m_dir.path()).mkpath("project");
    project->setProjectFolder(m_dir.filePath("project"));
    // The project folder is created and set before the handler receives the project, so both are
    // in place when files are dropped.
    handler->setProject(project);
    const QString file = m_dir.filePath("tune.mid");
    ASSERT_TRUE(writeBytes(file, midiFileBytes({0.0, 0.5, 1.5}, 2.0)));

    // The same file twice: the second clip shares the first one's file.
    ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kMidi, nullptr, 0);
    // The second pass drops the file at 4.0, yet the last event must still read 1.5 and not 5.5:
    // event times count from the start of the clip, not of the project.
    for (double at : {0.0, 4.0}) {
        ASSERT_TRUE(handler->dropMidiFile(file, at, track));
        for (ZuMediaClip* clip : track->clips()) {
            // The size check is fatal because the next line reads index 2.
            ASSERT_EQ(clip->midiEvents().size(), 3);
            EXPECT_DOUBLE_EQ(clip->midiEvents().at(2)->time(), 1.5);
        }
    }
    for (ZuMediaClip* clip : track->clips()) {
        // Refreshing must neither lose the events nor add them a second time.
        clip->refreshMedia();
        EXPECT_EQ(clip->midiEvents().size(), 3);
    }
    // The handler goes first, while the transport created before it still exists.
    delete handler;
    transport->release();
}

} // namespace
