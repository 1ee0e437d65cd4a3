/*
 * Adds carol, dave and erin to a seeded session, each with a profile, gives bob a profile and
 * links two of the newcomers to alice in one direction each. The result is kept in statics for the
 * whole process, so once seeding has succeeded, later calls return the same world whichever
 * session they pass. storedMeta() produces the profile text for these users and also for alice's
 * profile in the session.
 */
#include "support/friendsworld.h"

#include "support/cloudsession.h"

#include "cloudservice.h"
#include "cloudstore.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace orvanta::test {

// Builds an XML document with one child of "meta" for each field, in the order given, then swaps
// its markup characters. The pair "city" and "Paris" becomes {city}Paris{/city} on a line of its
// own, indented by one space, inside {meta} and {/meta}.
QString storedMeta(const QList<QPair<QString, QString>>& fields)
{
    QDomDocument document;
    QDomElement meta = document.createElement(QStringLiteral("meta"));
    for (const QPair<QString, QString>& field : fields) {
        QDomElement element = document.createElement(field.first);
        element.appendChild(document.createTextNode(field.second));
        meta.appendChild(element);
    }
    document.appendChild(meta);
    QString text = document.toString(1);
    text.replace(QLatin1Char('<'), QLatin1Char('{'));
    text.replace(QLatin1Char('>'), QLatin1Char('}'));
    // The swap comes after the XML is written, so escapes change too: an ampersand in a value is
    // first written as &amp; and ends as @amp;.
    text.replace(QLatin1Char('&'), QLatin1Char('@'));
    return text;
}

const FriendsWorld* seedFriendsWorld(CloudSession* session)
{
    // Static, so the returned pointer stays valid until the program ends.
    static FriendsWorld world;
    static bool seeded = false;
    // Tested before the session, so a null session still gets the world once it exists.
    if (seeded)
        return &world;
    if (!session)
        return nullptr;
    CloudStore& store = session->service().store();
    // The digest is a fixed text, not a password hash as for alice and bob, so logIn() is meant
    // for those two.
    const auto addUser = [&store](const char* name, const QString& meta, qint64* id) {
        CloudUser user;
        user.name = QLatin1String(name);
        user.email = user.name + QStringLiteral("@example.org");
        user.vendor = QStringLiteral("AWS");
        user.account = QStringLiteral("standard");
        // The profile comes second because addUser() supplies the id it is stored under.
        return store.addUser(user, QStringLiteral("digest"), id) == CloudStore::Status::Ok
            && (meta.isEmpty() || store.setMeta(*id, meta));
    };
    const qint64 alice = session->userId(QLatin1String(CloudSession::kAlice));
    const qint64 bob = session->userId(QLatin1String(CloudSession::kBob));
    // Carol's profile has a single field, while dave's and erin's fill all seven used here, which
    // gives both sparse and full profiles.
    const QString carolMeta = storedMeta({{QStringLiteral("band"), QLatin1String(FriendsWorld::kCarolBand)}});
    const QString daveMeta = storedMeta({{QStringLiteral("location"), QStringLiteral("Lyon")},
                                         {QStringLiteral("language"), QStringLiteral("French")},
                                         {QStringLiteral("instruments"), QStringLiteral("Drums")},
                                         {QStringLiteral("about"), QStringLiteral("Plays loud")},
                                         {QStringLiteral("band"), QStringLiteral("Thunder")},
                                         {QStringLiteral("skills"), QStringLiteral("Recording")},
                                         {QStringLiteral("genre"), QStringLiteral("Rock")}});
    const QString erinMeta = storedMeta({{QStringLiteral("location"), QStringLiteral("Oslo")},
                                         {QStringLiteral("language"), QStringLiteral("Norwegian")},
                                         {QStringLiteral("instruments"), QStringLiteral("Violin")},
                                         {QStringLiteral("about"), QStringLiteral("Folk and more")},
                                         {QStringLiteral("band"), QStringLiteral("Fjord")},
                                         {QStringLiteral("skills"), QStringLiteral("Arranging")},
                                         {QStringLiteral("genre"), QStringLiteral("Folk")}});
    const QString bobMeta = storedMeta({{QStringLiteral("instruments"), QLatin1String(FriendsWorld::kBobInstruments)},
                                        {QStringLiteral("skills"), QLatin1String(FriendsWorld::kBobSkills)},
                                        {QStringLiteral("band"), QLatin1String(FriendsWorld::kBobBand)}});
    // The chain stops at the first user that can't be added; the links below need the ids it fills
    // in.
    const bool added = addUser(FriendsWorld::kCarol, carolMeta, &world.carol)
        && addUser(FriendsWorld::kDave, daveMeta, &world.dave) && addUser(FriendsWorld::kErin, erinMeta, &world.erin);
    // These links go one way, unlike those of alice and bob: alice to carol, and dave to alice.
    // The last argument names the user the link starts from. Erin gets no link.
    seeded = added && store.setMeta(bob, bobMeta) && store.setLove(alice, world.carol, 1, alice)
        && store.setLove(world.dave, alice, 1, world.dave);
    EXPECT_TRUE(seeded) << "seeding the friends of alice";
    // Null tells the caller that seeding failed, so a world with only some of its users is not
    // handed out.
    return seeded ? &world : nullptr;
}

} // namespace orvanta::test
