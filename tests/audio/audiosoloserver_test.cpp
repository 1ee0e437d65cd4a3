/*
 * Checks how the solo and mute switches of several channels act on each other through one solo
 * server. A rig creates the server and three channels that become its clients, the tests write
 * switch values, and the results are read back as one digit per channel. The mute a channel shows
 * can differ from its own: a solo elsewhere implies a mute, and the own state returns when the
 * last solo ends. Further tests cover the written mute, switch values changed without a request,
 * channel types that take no part, and a server released before its channels.
 */
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiosoloserver.h"
#include "framework/qguivalue.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Three plain channels A, B, C that are clients of a fresh server.
struct SoloRig
{
    SoloRig()
    {
        // The server must exist before the channels: no call here joins the two, yet the channels
        // are its clients once they are built.
        server = new ZuAudioSoloServer(nullptr);
        for (int i = 0; i < 3; ++i)
            channels.push_back(std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypePlain, nullptr));
    }
    ~SoloRig()
    {
        // Destroys the channels while the server still exists. Left to the member destructors,
        // they would go only after the release below.
        channels.clear();
        if (server)
            server->release();
    }

    // Only for values the channel has: valueById returns null for a missing one, as for Solo on an
    // output channel, and nothing here checks that.
    void set(int channel, int id, double x) { channels[size_t(channel)]->valueById(id)->setValue(x); }
    void mute(int channel, bool on) { set(channel, ZuAudioChannel::MuteId, on ? 1 : 0); }
    void solo(int channel, bool on) { set(channel, ZuAudioChannel::SoloId, on ? 1 : 0); }
    // "011": the channels' "Mute" (or "Solo") values, A first.
    std::string states(int id) const
    {
        std::string text;
        for (const auto& c : channels)
            text += c->valueById(id)->value() > 0 ? '1' : '0';
        return text;
    }

    // Ended with release(). A test that releases it early must set this to null, or the destructor
    // releases it a second time.
    ZuAudioSoloServer* server = nullptr;
    std::vector<std::unique_ptr<ZuAudioChannel>> channels;
};

enum { A, B, C };

struct SoloCase
{
    const char* name;
    std::function<void(SoloRig&)> act;
    const char* muted;
    const char* soloed;
    bool active;
};

TEST(AudioSoloServerTest, soloAndMuteSequences)
{
    // Each row starts from a rig with all switches off; digits read A, B, C from the left.
    const SoloCase cases[] = {
        {"solo A mutes the others", [](SoloRig& r) { r.solo(A, true); }, "011", "100", true},
        {"solo B joins and unmutes B",
         [](SoloRig& r) {
             r.solo(A, true);
             r.solo(B, true);
         },
         "001", "110", true},
        {"un-solo A while B soloed mutes A",
         [](SoloRig& r) {
             r.solo(A, true);
             r.solo(B, true);
             // A falls under the solo that B still holds, so the mutes go from "001" to "101".
             r.solo(A, false);
         },
         "101", "010", true},
        {"the last un-solo restores everyone",
         [](SoloRig& r) {
             r.solo(A, true);
             r.solo(B, true);
             r.solo(A, false);
             r.solo(B, false);
         },
         "000", "000", false},
        {"own mute of C survives a solo",
         [](SoloRig& r) {
             r.mute(C, true);
             r.solo(A, true);
             // During the solo the mutes read "011", with C's own mute looking like B's implied
             // one. Only the end of the solo tells them apart.
             r.solo(A, false);
         },
         "001", "000", false},
        {"unmuting a channel in implied mute solos it",
         [](SoloRig& r) {
             r.solo(A, true);
             // B's mute is only implied by A's solo, so writing 0 to it counts as a request to
             // solo B as well.
             r.mute(B, false);
         },
         "001", "110", true},
        {"muting the only soloed channel ends the solo",
         [](SoloRig& r) {
             r.mute(C, true);
             r.solo(A, true);
             // A had no own mute, so this ends its solo without leaving A muted; only C's own mute
             // remains.
             r.mute(A, true);
         },
         "001", "000", false},
        // M, S, M on one strip: the solo hides the own mute, the second M
        // ends the solo and gives the own mute back.
        {"a muted channel soloed shows only its solo",
         [](SoloRig& r) {
             r.mute(A, true);
             r.solo(A, true);
         },
         "011", "100", true},
        {"muting the soloed channel again gives its own mute back",
         [](SoloRig& r) {
             r.mute(A, true);
             r.solo(A, true);
             r.mute(A, true);
         },
         "100", "000", false},
        {"release all ends two solos",
         [](SoloRig& r) {
             r.mute(C, true);
             r.solo(A, true);
             r.solo(B, true);
             r.server->releaseAllSolos();
         },
         "001", "000", false},
        {"un-solo without a solo leaves the mute",
         [](SoloRig& r) {
             r.mute(B, true);
             r.solo(B, false);
         },
         "010", "000", false},
        {"unmute all clears own mutes",
         [](SoloRig& r) {
             r.mute(A, true);
             r.mute(C, true);
             r.server->unmuteAll();
         },
         "000", "000", false},
    };
    for (const SoloCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per row keeps solos and own mutes of one case out of the next.
        SoloRig rig;
        c.act(rig);
        EXPECT_EQ(rig.states(ZuAudioChannel::MuteId), c.muted);
        EXPECT_EQ(rig.states(ZuAudioChannel::SoloId), c.soloed);
        EXPECT_EQ(rig.server->isSoloActive(), c.active);
    }
}

TEST(AudioSoloServerTest, writtenMuteIsTheOwnMuteDuringASolo)
{
    SoloRig rig;
    rig.mute(C, true);
    rig.solo(A, true);
    QDomDocument document;
    const auto written = [&](int channel) {
        QDomElement element = document.createElement(QStringLiteral("node"));
        QDomElement properties = document.createElement(QStringLiteral("properties"));
        rig.channels[size_t(channel)]->writeProperties(element, properties);
        return properties.attribute(QStringLiteral("Mute"));
    };
    // B shows a mute here, but it is only implied by A's solo, so 0 is written; C writes 1 for its
    // own mute.
    EXPECT_EQ(written(B), QStringLiteral("0"));
    EXPECT_EQ(written(C), QStringLiteral("1"));
}

TEST(AudioSoloServerTest, refreshWithdrawsASoloTheChannelNoLongerReports)
{
    SoloRig rig;
    rig.mute(C, true);
    rig.server->refresh();
    EXPECT_EQ(rig.states(ZuAudioChannel::MuteId), "001") << "no solo active: nothing changes";
    rig.solo(A, true);
    rig.solo(B, true);
    // A loaded value turns A's switch off without a request.
    rig.channels[A]->valueById(ZuAudioChannel::SoloId)->setStoredValue(0.0);
    // B still holds a solo, so A, no longer soloed, gets an implied mute: "001" becomes "101".
    rig.server->refresh();
    EXPECT_TRUE(rig.server->isSoloActive());
    EXPECT_EQ(rig.states(ZuAudioChannel::MuteId), "101");
    rig.channels[B]->valueById(ZuAudioChannel::SoloId)->setStoredValue(0.0);
    rig.server->refresh();
    EXPECT_FALSE(rig.server->isSoloActive());
    EXPECT_EQ(rig.states(ZuAudioChannel::MuteId), "001") << "own mutes back";
}

TEST(AudioSoloServerTest, outputAndInputChannelsStayOutOfSolo)
{
    SoloRig rig;
    // Created while the server exists, and destroyed before the rig releases it, since locals go
    // in reverse order.
    ZuAudioChannel output(ZuAudioChannel::kTypeDefaultOutput, nullptr);
    ZuAudioChannel input(ZuAudioChannel::kTypeDefaultInput, nullptr);
    EXPECT_EQ(output.valueById(ZuAudioChannel::SoloId), nullptr);
    EXPECT_FALSE(rig.server->clients().contains(&output));
    EXPECT_FALSE(rig.server->clients().contains(&input));
    rig.solo(A, true);
    EXPECT_EQ(output.valueById(ZuAudioChannel::MuteId)->value(), 0.0);
    EXPECT_EQ(input.valueById(ZuAudioChannel::MuteId)->value(), 0.0);
}

TEST(AudioSoloServerTest, clientsOutliveTheServerAndLeaveItWhenDestroyed)
{
    SoloRig rig;
    ASSERT_EQ(rig.server->clients().size(), 3);
    // Destroys C, which takes itself off the client list; from here on states() gives two digits.
    rig.channels.pop_back();
    EXPECT_EQ(rig.server->clients().size(), 2);

    rig.server->release();
    rig.server = nullptr;
    // The surviving channels must not keep a pointer to the released server.
    EXPECT_EQ(rig.channels[A]->soloServer(), nullptr);
    // Without a server the values change alone.
    rig.mute(A, true);
    rig.solo(B, true);
    EXPECT_EQ(rig.states(ZuAudioChannel::MuteId), "10");
    EXPECT_EQ(rig.states(ZuAudioChannel::SoloId), "01");
}

} // namespace
