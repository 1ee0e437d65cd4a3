// The widgets a track makes of itself through the factories the start-up
// hands down: headers by type, lanes and plain channel widgets, and none for
// a hidden track of another user.
#include "app/zustartuphooks.h"
#include "audio/zuaudiotrackchannel.h"
#include "controls/zufolderlistview.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "support/testnodes.h"
#include "views/zuaudiochannelview.h"
#include "views/zuaudiotrackchannelview.h"
#include "views/zumediatrackview.h"
#include "views/zumiditrackchannelview.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <memory>

namespace {

using ProjectPtr = orvanta::test::NodePtr<ZuMediaProject>;

enum class Header { None, Audio, Midi, Folder };

// Maps the header's dynamic type to a word, so a table row can give its expectation as text and a
// failed comparison prints both names. A null widget gives "none", which is how a row asks for no
// header. A widget of some other class gives "other", a word that no row holds, so it fails the
// comparison.
const char* headerName(QWidget* widget)
{
    if (!widget)
        return "none";
    if (qobject_cast<ZuAudioTrackChannelView*>(widget))
        return "audio";
    if (qobject_cast<ZuMidiTrackChannelView*>(widget))
        return "midi";
    if (qobject_cast<ZuFolderListView*>(widget))
        return "folder";
    return "other";
}

} // namespace

TEST(TrackViews, FactoriesMakeTheWidgetsOfEachType)
{
    // The create calls below work through the installed factories. With an empty set they return
    // null, as the next test shows.
    installStartupHooks();
    const struct
    {
        int type;
        const char* owner;
        bool visible;
        const char* header;
        bool lane;
        bool channelWidget;
    } cases[] = {
        {ZuMediaTrack::kAudio, "", true, "audio", true, true},
        {ZuMediaTrack::kMidi, "", true, "midi", true, false},
        {ZuMediaTrack::kFolder, "", true, "folder", true, false},
        {ZuMediaTrack::kVideo, "", true, "none", true, false},
        {ZuMediaTrack::kInstrument, "", true, "none", true, false},
        {ZuMediaTrack::kAudio, "anna", true, "audio", true, true},
        // Hidden by its owner: no header and no lane; the plain channel
        // widget asks nobody.
        {ZuMediaTrack::kAudio, "anna", false, "none", false, false},
        {ZuMediaTrack::kFolder, "anna", false, "none", false, false},
        {ZuMediaTrack::kAudio, "bob", false, "audio", true, true},
    };
    for (const auto& c : cases) {
        ProjectPtr project(new ZuMediaProject);
        // The current user is "bob" throughout, and the owner column is read against that name:
        // "anna" with visible false is hidden from him, while his own track with visible false
        // still gets its header and lane.
        project->setCurrentUserName("bob");
        auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
        project->addChild(root);
        auto* track = new ZuMediaTrack(c.type);
        track->setName(QStringLiteral("Lead"));
        track->setOwner(QString::fromLatin1(c.owner));
        track->setVisible(c.visible);
        root->addChild(track);
        root->realize();
        // The plain channel widget needs only the channel; give the hidden
        // audio track one to show that.
        if (c.type == ZuMediaTrack::kAudio && !track->audioTrackChannel())
            track->addChild(new ZuAudioTrackChannel(track));

        QWidget parent;
        QWidget* header = track->createChannelView(&parent);
        EXPECT_STREQ(headerName(header), c.header) << c.type << c.owner << c.visible;
        // The cast of a null header is null as well, so the rows without a header pass over this
        // block.
        if (auto* folder = qobject_cast<ZuFolderListView*>(header)) {
            EXPECT_FALSE(folder->isHidden());
            EXPECT_EQ(folder->nameText(), "Lead");
        }
        if (header) {
            EXPECT_EQ(header->parentWidget(), &parent);
        }
        ZuMediaTrackView* lane = track->createTrackView(nullptr, &parent, nullptr);
        // The lane does not depend on a header: the video and instrument rows expect a lane
        // although their header is "none".
        EXPECT_EQ(lane != nullptr, c.lane) << c.type << c.owner << c.visible;
        if (lane) {
            EXPECT_EQ(lane->track(), track);
        }
        ZuAudioChannelView* plain = track->createAudioChannelView(&parent);
        // The expectation rests on the type alone, so anna's hidden audio track must give this
        // widget too, although its header and lane are null.
        EXPECT_EQ(plain != nullptr, c.type == ZuMediaTrack::kAudio) << c.type << c.owner << c.visible;
        if (plain) {
            EXPECT_EQ(plain->channel(), track->audioTrackChannel());
        }
        if (auto* audio = qobject_cast<ZuAudioTrackChannelView*>(header)) {
            EXPECT_EQ(audio->track(), track);
        }
    }
}

TEST(TrackViews, NoFactoriesNoWidgets)
{
    // Replaces whatever an earlier test in the same process installed, so the outcome does not
    // hang on the test order. The empty set stays in force afterwards, so a test that needs the
    // widgets has to install the hooks itself.
    ZuMediaTrack::setViewFactories({});
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
    root->addChild(track);
    root->realize();
    QWidget parent;
    EXPECT_EQ(root->createChannelView(&parent), nullptr);
    EXPECT_EQ(track->createChannelView(&parent), nullptr);
    EXPECT_EQ(track->createTrackView(nullptr, &parent, nullptr), nullptr);
    EXPECT_EQ(track->createAudioChannelView(&parent), nullptr);
    // No project and no NodePtr holds this root, so it is handed to the deleter by hand.
    orvanta::test::NodeDeleter()(root);
}
