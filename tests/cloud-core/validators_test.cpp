// Validators repair typed text and never reject it; host addresses compare
// by address and port and know the private IPv4 ranges.
#include "cloud/zufilenamevalidator.h"
#include "cloud/zuhostaddress.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "framework/zuutilities.h"

#include <gtest/gtest.h>

namespace {

// Returns the text as the validator left it. The position must stay 3 even when the text becomes
// shorter than that, as with a result of "ab". The checks are EXPECT and not ASSERT, because
// ASSERT can only be used in functions that return void.
QString cleaned(ZuNetValidator* validator, const QString& text)
{
    QString copy = text;
    int position = 3;
    EXPECT_EQ(validator->validate(copy, position), QValidator::Acceptable);
    EXPECT_EQ(position, 3);
    return copy;
}

} // namespace

TEST(CloudValidators, DefaultsOfTheValidator)
{
    ZuNetValidator validator;
    EXPECT_EQ(validator.forbiddenCharacters(), QStringLiteral("\\$&#><?!/;%@~|\"'{}[]+=*"));
    // The count guards the literal above: its two escaped characters count once each.
    EXPECT_EQ(validator.forbiddenCharacters().size(), 23);
    // A length of 0 means no limit; the client's text validator has the same value and lets 5000
    // characters through.
    EXPECT_EQ(validator.maxLength(), 0);
    EXPECT_EQ(cleaned(&validator, QStringLiteral("a$b&c Dé")), QStringLiteral("abc Dé"));
    validator.setReencode(true);
    // The input holds the two UTF-8 bytes of "é" as two separate characters. Re-encoding joins
    // them again, so five characters become four.
    EXPECT_EQ(cleaned(&validator, QString::fromLatin1("caf\xc3\xa9")), QStringLiteral("café"));
    ZuFileNameValidator files;
    EXPECT_TRUE(files.forbiddenCharacters().isEmpty());
}

TEST(CloudValidators, TheClientsFourValidators)
{
    ZuMediaProjectClient client(nullptr, {}, 0, QStringLiteral("cova"));
    struct Case
    {
        ZuNetValidator* validator;
        QString input;
        QString expected;
    };
    const QString longName = QString(41, QLatin1Char('a'));
    const QString longFile = QString(2100, QLatin1Char('f'));
    // User names are put in lower case, lose blanks and colons and are cut at 40 characters.
    // Project names keep "#", "@" and blanks but lose "&", which leaves two blanks in "home  co".
    // Texts keep "+", "%", ";" and "!". File names are expected to match cleanFileName, with the
    // cut to 2048 made after the cleaning.
    const Case cases[] = {
        {client.userNameValidator(), QStringLiteral("Big Name:X"), QStringLiteral("bignamex")},
        {client.userNameValidator(), longName, QString(40, QLatin1Char('a'))},
        {client.userNameValidator(), QStringLiteral("a<b>|c"), QStringLiteral("abc")},
        {client.projectNameValidator(), QStringLiteral("My #1 @home & co"), QStringLiteral("My #1 @home  co")},
        {client.projectNameValidator(), QStringLiteral("a<>:|?*\\\"/b"), QStringLiteral("ab")},
        {client.textValidator(), QStringLiteral("<b>{x}&y@z + 100% ; !"), QStringLiteral("bxyz + 100% ; !")},
        {client.textValidator(), QString(5000, QLatin1Char('t')), QString(5000, QLatin1Char('t'))},
        {client.fileNameValidator(), QStringLiteral("take #1 & 2.wav"), ::cleanFileName(QStringLiteral("take #1 & 2.wav"))},
        {client.fileNameValidator(), longFile, ::cleanFileName(longFile).left(2048)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.left(40).toStdString());
        EXPECT_EQ(cleaned(c.validator, c.input), c.expected);
    }
    // The default characters plus blank and colon.
    EXPECT_EQ(client.userNameValidator()->forbiddenCharacters(),
              QStringLiteral("\\$&#><?!/;%@~|\"'{}[]+=* :"));
    EXPECT_EQ(client.projectNameValidator()->maxLength(), 260);
    EXPECT_EQ(client.fileNameValidator()->maxLength(), 2048);
    EXPECT_EQ(client.textValidator()->maxLength(), 0);
    EXPECT_EQ(client.cleanUserName(QStringLiteral("Ann Lee")), QStringLiteral("annlee"));
}

TEST(CloudHostAddress, PrivateRanges)
{
    struct Case
    {
        const char* address;
        bool isPrivate;
    };
    // The second number of a 172 address is tested on both sides of its range: 16 and 31 are in,
    // 15 and 32 are out. Text that is not four numbers is not private, whatever it starts with,
    // and neither are host names or the IPv6 loopback.
    const Case cases[] = {
        {"10.1.2.3", true},       {"192.168.0.1", true},  {"172.16.0.1", true},    {"172.31.255.255", true},
        {"172.15.0.1", false},    {"172.32.0.1", false},  {"172.16.1", false},     {"172.16.1.2.3", false},
        {"", false},              {"11.0.0.1", false},    {"192.169.0.1", false},  {"host.example", false},
        {"::1", false},           {"172.x.0.1", false},
    };
    for (const Case& c : cases) {
        ZuHostAddress address;
        address.setAddress(QLatin1String(c.address));
        EXPECT_EQ(address.isPrivate(), c.isPrivate) << c.address;
    }
}

TEST(CloudHostAddress, EqualityIgnoresNamesAndClearKeepsTheName)
{
    ZuHostAddress a(7);
    a.setAddress(QStringLiteral("10.0.0.1"));
    a.setName(QStringLiteral("one"));
    ZuHostAddress b;
    b.assign(a);
    EXPECT_EQ(b.name(), QStringLiteral("one"));
    b.setName(QStringLiteral("two"));
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.equalsValue(b));
    // The address is still the same, so the port alone makes the two differ.
    b.setPort(8);
    EXPECT_FALSE(a.equals(b));
    ZuHostAddress c;
    c.assignFrom(a);
    EXPECT_TRUE(c.equals(a));
    c.clear();
    // Null although the name is still set: the name does not count here either, so isNull does not
    // tell whether a name is left.
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(c.port(), 0);
    EXPECT_EQ(c.name(), QStringLiteral("one"));
}
