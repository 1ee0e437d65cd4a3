// The remembered log-in outside the page: the stored password form older
// installations wrote, and moving such a password into the credential store.
#include "support/memorycredentialstore.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covacredentials.h"
#include "framework/zukeyringcredentialstore.h"
#include "framework/zusettingsstore.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

TEST(StoredPassword, CodecTable)
{
    struct Case
    {
        QString password;
        QString stored;
        // A column of its own, because the way back does not always give the password: the
        // character outside Latin-1 in the last row returns as a question mark.
        QString decoded;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("313632363633"), QStringLiteral("abc")},
        // One character: four digits, no pair swapped.
        {QStringLiteral("a"), QStringLiteral("3631"), QStringLiteral("a")},
        {QStringLiteral("ab"), QStringLiteral("31363632"), QStringLiteral("ab")},
        {QString(), QString(), QString()},
        {QStringLiteral("p\u00e9!"), QStringLiteral("303739653231"), QStringLiteral("p\u00e9!")},
        // Outside Latin-1.
        {QStringLiteral("\u20ac1"), QStringLiteral("66333331"), QStringLiteral("?1")},
    };
    // Each row is checked in both directions against fixed text. A round trip alone would also
    // pass if both functions changed the form in the same way, and then passwords already stored
    // could no longer be read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        EXPECT_EQ(encodeStoredPassword(c.password), c.stored);
        EXPECT_EQ(decodeStoredPassword(c.stored), c.decoded);
    }
}

TEST(StoredPassword, DecodingSkipsWhatIsNotHexadecimal)
{
    struct Case
    {
        const char* stored;
        const char* decoded;
    };
    // Separators, a stray letter between the digits and a line break at the end are skipped, and
    // the digits around them still form the same text. Text without a single hexadecimal digit
    // gives an empty result.
    const Case cases[] = {
        {"31 36:32-3636x33", "abc"},
        {"313632363633\n", "abc"},
        {"zz", ""},
        // A zero byte ends the text.
        {"313630303632", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(decodeStoredPassword(QString::fromLatin1(c.stored)), QString::fromLatin1(c.decoded));
    }
    // Every Latin-1 character goes there and back.
    QString all;
    // Starts at 1 because a zero byte ends the decoded text; with it in front, nothing would come
    // back.
    for (int code = 1; code < 256; ++code)
        all += QChar(code);
    EXPECT_EQ(decodeStoredPassword(encodeStoredPassword(all)), all);
}

// Gives each test empty settings and a credential store in memory, so neither the settings nor the
// passwords of an earlier test can be seen.
class SettingsPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuSettingsStore::open()->clear();
        auto store = std::make_unique<MemoryCredentialStore>();
        // Taken before the store is moved into setInstance, which becomes its owner. The plain
        // pointer is for looking into the store and must not be used after TearDown.
        m_store = store.get();
        ZuCredentialStore::setInstance(std::move(store));
        m_client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{QStringLiteral("https://127.0.0.4/")},
                                                          1, QStringLiteral("cova"));
    }
    // The instance is shared by the whole process, so the memory store is taken out again before
    // the next test.
    void TearDown() override { ZuCredentialStore::setInstance(nullptr); }

    MemoryCredentialStore* m_store = nullptr;
    std::unique_ptr<ZuMediaProjectClient> m_client;
};

TEST_F(SettingsPasswordTest, AnOldPasswordMovesIntoTheStoreAndLeavesTheSettings)
{
    struct Case
    {
        const char* what;
        const char* saved; // nullptr: absent
        const char* userName;
        // An empty string is stored as an empty password, nullptr leaves the key out. Neither may
        // create an entry in the store.
        const char* password; // stored form of it; nullptr: absent
        QHash<QString, QString> kept;
    };
    // A password moves if the flag is exactly "true" and both the user name and the password are
    // there; each further row breaks one of these conditions. The name is put in lower case as the
    // key: "Alice" is kept under "alice".
    const Case cases[] = {
        {"remembered", "true", "Alice", "pw1", {{QStringLiteral("alice"), QStringLiteral("pw1")}}},
        {"not remembered", "false", "Alice", "pw1", {}},
        {"flag absent", nullptr, "Alice", "pw1", {}},
        {"flag in other case", "True", "Alice", "pw1", {}},
        {"no user name", "true", "", "pw1", {}},
        {"empty password", "true", "Alice", "", {}},
        {"no password key", "true", "Alice", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The block closes these settings before the credentials are created, so the values
            // are written out by the time they are read through another object.
            const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
            settings->clear();
            if (c.saved)
                settings->setValue(QStringLiteral("credentials/saved"), QString::fromLatin1(c.saved));
            settings->setValue(QStringLiteral("credentials/userName"), QString::fromLatin1(c.userName));
            if (c.password)
                settings->setValue(QStringLiteral("credentials/password"),
                                   encodeStoredPassword(QString::fromLatin1(c.password)));
        }
        // Drops what the row before may have moved, so that the entries found belong to this row.
        m_store->clear();
        CovaCredentials credentials(m_client.get());
        credentials.moveSettingsPassword();
        EXPECT_EQ(m_store->passwords(), c.kept);
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        // The old password must be gone in each row, also where it was not taken over. The user
        // name stays, so the log-in page can still offer it.
        EXPECT_FALSE(settings->contains(QStringLiteral("credentials/password")));
        EXPECT_EQ(settings->value(QStringLiteral("credentials/userName")).toString(), QString::fromLatin1(c.userName));
        if (!c.kept.isEmpty()) {
            // The moved password can be read through the credentials too, not just found in the
            // store.
            EXPECT_EQ(credentials.password(), QStringLiteral("pw1"));
        }
    }
}

#ifdef ORVANTA_HAVE_KEYCHAIN
// The test process reaches no desktop keyring: every call gives up, within
// its bound, and nothing lands in the settings instead.
TEST(KeyringStore, UnreachableKeyringKeepsNothing)
{
    ZuSettingsStore::open()->clear();
    ZuKeyringCredentialStore store(2000);
    EXPECT_FALSE(store.writePassword(QStringLiteral("alice"), QStringLiteral("alice-secret")));
    // Filled beforehand, so the check below shows that a failed read empties the result instead of
    // leaving the old text in it.
    QString password = QStringLiteral("left over");
    EXPECT_FALSE(store.readPassword(QStringLiteral("alice"), &password));
    EXPECT_TRUE(password.isEmpty());
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    // Goes through all keys, because a password written to the settings could be under any name.
    for (const QString& key : settings->allKeys())
        EXPECT_NE(settings->value(key).toString(), QStringLiteral("alice-secret")) << key.toStdString();
}
#endif
