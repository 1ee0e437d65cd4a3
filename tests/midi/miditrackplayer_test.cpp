// The MIDI track player over a fake play list: no project, no track.
#include "midi/zumiditrackplayer.h"
#include "support/testaudiotrack.h"

#include <gtest/gtest.h>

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

    list.dropOwner();
    EXPECT_EQ(player->track(), nullptr);
    list.name = QStringLiteral("Gone");
    list.rebuild();
    EXPECT_EQ(player->nodeName(), "Piano");
    player->release();

    ZuMidiTrackPlayer bare(nullptr);
    EXPECT_EQ(bare.track(), nullptr);
}
