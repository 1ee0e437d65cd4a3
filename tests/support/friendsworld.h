#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// More users around alice for the friends views, added to the cloud
// session's service once per process:
// - carol: alice asked her, no answer yet; her profile names only a band;
// - dave: asked alice, no answer yet; a full profile;
// - erin: no friendship, a full profile; found by a search for her name;
// and bob, alice's friend, gets a profile.
namespace orvanta::test {

class CloudSession;

struct FriendsWorld
{
    static constexpr char kCarol[] = "carol";
    static constexpr char kDave[] = "dave";
    static constexpr char kErin[] = "erin";
    static constexpr char kCarolBand[] = "The Carols";
    static constexpr char kBobInstruments[] = "Bass";
    static constexpr char kBobSkills[] = "Mixing";
    static constexpr char kBobBand[] = "Bob and the Basslines";

    qint64 carol = 0;
    qint64 dave = 0;
    qint64 erin = 0;
};

// Null, after a test failure that says why, when seeding failed.
const FriendsWorld* seedFriendsWorld(CloudSession* session);

// A profile text as the service stores it: element "meta" with one child
// per key, "<", ">" and "&" written as "{", "}" and "@".
QString storedMeta(const QList<QPair<QString, QString>>& fields);

} // namespace orvanta::test
