// The MIDI track player over a fake play list: no project, no track.
#include "midi/zumiditrackplayer.h"
#include "support/testaudiotrack.h"

#include <gtest/gtest.h>

// The player is made with new and given up through release(), while the one at the end lives on
// the stack over no list at all.
TEST(MidiTrackPlayer, FollowsTheListsNameWhileItsOwnerLives)
{
    orvanta::test::FakeAudioTrack list;
    list.name = QStringLiteral("Keys");
    auto* player = new ZuMidiTrackPlayer(&list);
    EXPECT_EQ(player->track(), &list);
    EXPECT_EQ(player->nodeName(), "Keys");

    list.name = QStringLiteral("Piano");
    list.rebuild();
    EXPECT_EQ(player->nodeName(), "Piano");

    // From here the player has let go of the list: track() is null and the rebuild under the name
    // "Gone" leaves nodeName() at "Piano".
    list.dropOwner();
    EXPECT_EQ(player->track(), nullptr);
    list.name = QStringLiteral("Gone");
    list.rebuild();
    EXPECT_EQ(player->nodeName(), "Piano");
    player->release();

    ZuMidiTrackPlayer bare(nullptr);
    EXPECT_EQ(bare.track(), nullptr);
}

TEST(MidiTrackPlayer, KeepsTheTransportPositionAndPlaysNothing)
{
    ZuMidiTrackPlayer player(nullptr);
    EXPECT_EQ(player.lookAhead(), 0.5);
    EXPECT_EQ(player.position(), 0.0);
    IZuTransportTask* task = &player;
    task->positionChanged(12.5);
    EXPECT_EQ(player.position(), 12.5);
    EXPECT_TRUE(task->canStart(true));
    EXPECT_FALSE(player.process());
    // The qualified call reaches ZuObject's own name() without virtual dispatch.
    EXPECT_EQ(player.ZuObject::name(), "ZuMidiProcess");
}
