// The request side (form decoding, envelope parsing) and the reply side
// (frame and escaping) of the protocol, as pure functions of text.
#include "cloudenvelope.h"
#include "cloudreply.h"

#include <QDomDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Wraps one request element in a frame with version 1 and session 7, so that a row varies the
// request alone. Rows about the frame itself spell out their whole text instead.
QByteArray envelope(const char* request)
{
    return QByteArray("<xml><version>1</version><session>7</session>") + request + "</xml>";
}

// Reads a reply as the client does.
QDomDocument clientRead(QByteArray body)
{
    // This has to come before the parse, as in the client: a reply that wrote a literal "%2B" as
    // it is would show up here as "+".
    body.replace("%2B", "+");
    QDomDocument document;
    // The failure is not fatal: the document is returned even when the body did not parse, and
    // lookups in it then give null elements and empty texts.
    EXPECT_TRUE(document.setContent(body)) << body.toStdString();
    return document;
}

} // namespace

TEST(CloudEnvelope, DecodesFormItems)
{
    struct Case
    {
        const char* body;
        bool ok;
        QVector<CloudEnvelope::FormItem> items;
    };
    // A "+" and a "%20" both become a space, the empty piece between "&&" makes no item, and hex
    // digits count in either case ("%3C" and "%3e" give "<>"). The refused rows have a "%" without
    // two hex digits after it, in the value ("%zz", "%2") or in the key ("%va").
    const Case cases[] = {
        {"cova=a%20b", true, {{"cova", "a b"}}},
        {"cova=a+b", true, {{"cova", "a b"}}},
        {"a=1&&b=%3C%3e", true, {{"a", "1"}, {"b", "<>"}}},
        {"flag", true, {{"flag", ""}}},
        {"", true, {}},
        {"cova=%zz", false, {}},
        {"cova=%2", false, {}},
        {"co%va=1", false, {}},
    };
    for (const Case& c : cases) {
        QVector<CloudEnvelope::FormItem> items;
        EXPECT_EQ(CloudEnvelope::decodeForm(c.body, &items), c.ok) << c.body;
        // The list is compared after a success alone; what a refused body leaves in it is not laid
        // down here.
        if (c.ok) {
            EXPECT_EQ(items, c.items) << c.body;
        }
    }
}

// The client writes "+" and "&" of a payload as "%2B"; its URL query then
// encodes the "%" again. The service reads a "+" for each.
TEST(CloudEnvelope, ReadsTheClientsFormBody)
{
    QString payload = QStringLiteral("<meta>1 + 1 & 2 = ü%</meta>");
    // Both characters are written as "%2B", so they cannot be told apart afterwards: "1 + 1 & 2"
    // comes back as "1 + 1 + 2". The "ü" and the lone "%" at the end must pass through unchanged.
    // The envelope is filled by a single arg() call, since a second one would take the "%2" of the
    // payload for a place marker.
    payload.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    payload.replace(QLatin1Char('&'), QStringLiteral("%2B"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cova"),
                       QStringLiteral("<xml><version>1</version><session>5</session><setmeta>%1</setmeta></xml>").arg(payload));
    QByteArray text;
    QString error;
    ASSERT_TRUE(CloudEnvelope::envelopeFromForm(query.query(QUrl::FullyEncoded).toUtf8(), &text, &error))
        << error.toStdString();
    CloudEnvelope parsed;
    ASSERT_TRUE(CloudEnvelope::parse(text, &parsed, &error)) << error.toStdString();
    EXPECT_EQ(parsed.sessionId(), 5);
    EXPECT_EQ(parsed.tag, QStringLiteral("setmeta"));
    ASSERT_EQ(parsed.fields.size(), 1);
    EXPECT_EQ(parsed.fields.first().second, QStringLiteral("1 + 1 + 2 = ü%"));
}

TEST(CloudEnvelope, NeedsExactlyOneEnvelopeItem)
{
    QByteArray text;
    QString error;
    // No "cova" and two of them are both refused, so neither the first nor the last of several
    // wins by chance. An item of another name beside it does no harm.
    EXPECT_FALSE(CloudEnvelope::envelopeFromForm("other=1", &text, &error));
    EXPECT_FALSE(CloudEnvelope::envelopeFromForm("cova=1&cova=2", &text, &error));
    EXPECT_TRUE(CloudEnvelope::envelopeFromForm("x=1&cova=2", &text, &error));
    EXPECT_EQ(text, QByteArray("2"));
}

TEST(CloudEnvelope, ParsesStrictly)
{
    struct Case
    {
        QByteArray text;
        bool ok;
        const char* tag;
        // Counts the child elements of the request: "<poll></poll>" has 0, while a "<meta></meta>"
        // without text still counts as 1.
        int fields;
    };
    // CDATA may hold what looks like tags, attributes or comments, and the scan for attributes has
    // to know where it ends: in "<![CDATA[x]]><b c="d"/>" the section closes after "x", so the tag
    // behind it counts and the row is refused. The last row holds 17 well-formed fields, a to q,
    // and must be refused as well.
    const Case cases[] = {
        {envelope("<poll></poll>"), true, "poll", 0},
        {envelope("<poll/>"), true, "poll", 0},
        {envelope("<login><name>ann</name><password>x</password></login>"), true, "login", 2},
        {"<?xml version=\"1.0\"?>\n" + envelope("<login>\n <name>ann</name>\n</login>") + "\n", true, "login", 1},
        {envelope("<setmeta><meta>a &amp; b &lt; c</meta></setmeta>"), true, "setmeta", 1},
        {envelope("<setmeta><meta><![CDATA[<b>]]></meta></setmeta>"), true, "setmeta", 1},
        {envelope("<setmeta><meta></meta></setmeta>"), true, "setmeta", 1},
        {envelope("<login >\n<name\t>ann</name >\n</login>"), true, "login", 1},
        {envelope("<setmeta><meta><![CDATA[<b c=\"d\"><!-- e -->]]></meta></setmeta>"), true, "setmeta", 1},
        // Attributes on any of the envelope's tags, seen on the bytes.
        {"<xml><version a=\"1\">1</version><session>1</session><poll/></xml>", false, "", 0},
        {"<xml><version>1</version><session\na=\"1\">1</session><poll/></xml>", false, "", 0},
        {envelope("<poll a=\"1\"/>"), false, "", 0},
        {envelope("<poll a/>"), false, "", 0},
        {envelope("<setmeta><meta><![CDATA[x]]><b c=\"d\"/></meta></setmeta>"), false, "", 0},
        {envelope("<setmeta><meta><![CDATA[x</meta></setmeta>"), false, "", 0},
        // Broken frames.
        {"", false, "", 0},
        {"<xml><version>1</version><session>1</session></xml>", false, "", 0},
        {"<cova><version>1</version><session>1</session><poll/></cova>", false, "", 0},
        {"<xml><session>1</session><poll/></xml>", false, "", 0},
        {"<xml><version>2</version><session>1</session><poll/></xml>", false, "", 0},
        {"<xml><version>1</version><poll/></xml>", false, "", 0},
        {"<xml a=\"1\"><version>1</version><session>1</session><poll/></xml>", false, "", 0},
        {envelope("<poll/><poll/>"), false, "", 0},
        {envelope("<poll/>") + "<x/>", false, "", 0},
        {envelope("<Poll/>"), false, "", 0},
        {envelope("<a:poll xmlns:a=\"u\"/>"), false, "", 0},
        // Payloads that are more than a list of text elements.
        {envelope("<login>ann</login>"), false, "", 0},
        {envelope("<login><name><b>ann</b></name></login>"), false, "", 0},
        {envelope("<login><name a=\"1\">ann</name></login>"), false, "", 0},
        {envelope("<login><name>a<b</name></login>"), false, "", 0},
        {envelope("<login><name>a&b</name></login>"), false, "", 0},
        {envelope("<login><name>&lol;</name></login>"), false, "", 0},
        {envelope("<login><!-- x --><name>a</name></login>"), false, "", 0},
        {envelope("<login><?pi x?></login>"), false, "", 0},
        {"<!DOCTYPE xml [<!ENTITY e \"x\">]>" + envelope("<login><name>&e;</name></login>"), false, "", 0},
        {envelope("<x><a>1</a><b>1</b><c>1</c><d>1</d><e>1</e><f>1</f><g>1</g><h>1</h><i>1</i><j>1</j><k>1</k>"
                  "<l>1</l><m>1</m><n>1</n><o>1</o><p>1</p><q>1</q></x>"),
         false, "", 0},
    };
    for (const Case& c : cases) {
        CloudEnvelope parsed;
        QString error;
        EXPECT_EQ(CloudEnvelope::parse(c.text, &parsed, &error), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(parsed.tag, QLatin1String(c.tag)) << c.text.toStdString();
            EXPECT_EQ(parsed.fields.size(), c.fields) << c.text.toStdString();
        }
    }
}

// However many attributes a tag carries, the envelope is refused for them
// before a reader parses the tag.
TEST(CloudEnvelope, RefusesAttributesOnTheBytes)
{
    // The names run from a0 to a39999 without a repeat, since a repeated attribute name would make
    // the tag malformed for another reason.
    QByteArray wide;
    for (int i = 0; i < 40000; ++i)
        wide += " a" + QByteArray::number(i) + "=\"\"";
    // One row each for the root, the request element and a field inside the request.
    const QByteArray rows[] = {
        "<xml" + wide + "><version>1</version><session>1</session><poll/></xml>",
        envelope("<poll" + wide + "/>"),
        envelope("<login><name" + wide + ">ann</name></login>"),
    };
    for (const QByteArray& row : rows) {
        CloudEnvelope parsed;
        QString error;
        EXPECT_FALSE(CloudEnvelope::parse(row, &parsed, &error));
        // The refusal alone would not tell which rule was applied; the word in the error text
        // shows that it was the one about attributes.
        EXPECT_TRUE(error.contains(QLatin1String("attributes"))) << error.toStdString();
    }
}

// A form body is read for its one envelope item: items around it, many or
// long, are only checked for their escapes.
TEST(CloudEnvelope, FindsTheEnvelopeItemAmongMany)
{
    // Each item ends in "&", so the block of 300000 bytes can stand before or after another item
    // without a further separator.
    QByteArray empty;
    for (int i = 0; i < 100000; ++i)
        empty += "a=&";
    // The key is compared after decoding, as "%6F" is "o" and "c%6Fva" therefore names the
    // envelope. The rows with a bad "%g1" or a second "cova" behind 100000 items show that the
    // reading may not stop at the first envelope item: what follows can still make the form
    // invalid.
    const struct
    {
        const char* name;
        QByteArray body;
        bool ok;
        QByteArray envelope;
    } rows[] = {
        {"empty items around it", empty + "cova=%3Cxml%3E&" + empty, true, "<xml>"},
        {"an escaped key", "c%6Fva=1", true, "1"},
        {"a long key", QByteArray(5000, 'k') + "=1&cova=2", true, "2"},
        {"only empty items", empty, false, ""},
        {"a broken escape far after it", "cova=1&" + empty + "x=%g1", false, ""},
        {"a broken escape in a long key", QByteArray(5000, 'k') + "%=1&cova=2", false, ""},
        {"two of them", "cova=1&" + empty + "cova=2", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray text;
        QString error;
        EXPECT_EQ(CloudEnvelope::envelopeFromForm(row.body, &text, &error), row.ok) << error.toStdString();
        if (row.ok) {
            EXPECT_EQ(text, row.envelope);
        }
    }
}

TEST(CloudEnvelope, KeepsFieldOrderAndText)
{
    CloudEnvelope parsed;
    QString error;
    // Fields hold the text after XML unescaping: "&amp;", "&lt;" and "&#37;" come out as "&", "<"
    // and "%".
    ASSERT_TRUE(CloudEnvelope::parse(envelope("<setmeta><meta>a &amp; b &lt; c &#37;</meta></setmeta>"), &parsed, &error));
    // Fatal on purpose, because at(0) below must not be called on an empty list.
    ASSERT_EQ(parsed.fields.size(), 1);
    EXPECT_EQ(parsed.fields.at(0), CloudEnvelope::Field(QStringLiteral("meta"), QStringLiteral("a & b < c %")));
}

TEST(CloudEnvelope, ReadsTheSessionId)
{
    // Blanks around the number are ignored, so " 5 " gives 5. Text that is no number gives -1,
    // which sets it apart from the valid id 0; so does a number above the largest qint64,
    // 9223372036854775807.
    const struct
    {
        const char* text;
        qint64 id;
    } cases[] = {{"", 0}, {"0", 0}, {"12", 12}, {" 5 ", 5}, {"abc", -1}, {"99999999999999999999", -1}};
    for (const auto& c : cases) {
        CloudEnvelope parsed;
        // The id is worked out from the session text when asked for, so the text can be set here
        // without parsing a frame.
        parsed.session = QString::fromLatin1(c.text);
        EXPECT_EQ(parsed.sessionId(), c.id) << c.text;
    }
}

TEST(CloudEnvelope, NamesTheTagOfABrokenPayload)
{
    // The "a<b" makes the payload unreadable, yet the tag in front of it is still found, so an
    // error reply can name the request. A frame without its session element, or no frame at all,
    // gives an empty tag.
    EXPECT_EQ(CloudEnvelope::frameTag(envelope("<register><name>a<b</name></register>")), QStringLiteral("register"));
    EXPECT_EQ(CloudEnvelope::frameTag("<xml><version>1</version><register>"), QString());
    EXPECT_EQ(CloudEnvelope::frameTag("garbage"), QString());
}

TEST(CloudReply, FramesSuccessAndError)
{
    CloudReply success(QStringLiteral("login"));
    success.setSession(42);
    success.setSuccess(CloudReply::element("userid", 3));
    // A reply nests as root, "cova", then "sessionid" beside the element named after the request,
    // which holds "success" or "error". firstChildElement() of a null element is null again, so a
    // missing level ends in an empty text and a failed check, not in a crash.
    const QDomElement cova = clientRead(success.toXml()).documentElement().firstChildElement(QStringLiteral("cova"));
    EXPECT_EQ(cova.firstChildElement(QStringLiteral("sessionid")).text(), QStringLiteral("42"));
    EXPECT_EQ(cova.firstChildElement(QStringLiteral("login"))
                  .firstChildElement(QStringLiteral("success"))
                  .firstChildElement(QStringLiteral("userid"))
                  .text(),
              QStringLiteral("3"));

    // Without setSession() the reply has no "sessionid" element at all, which is not the same as
    // the session 0 of a frame error.
    CloudReply error(QStringLiteral("poll"));
    error.setError(QStringLiteral("540 gone"));
    const QDomElement errorCova = clientRead(error.toXml()).documentElement().firstChildElement(QStringLiteral("cova"));
    EXPECT_TRUE(errorCova.firstChildElement(QStringLiteral("sessionid")).isNull());
    EXPECT_EQ(errorCova.firstChildElement(QStringLiteral("poll")).firstChildElement(QStringLiteral("error")).text(),
              QStringLiteral("540 gone"));

    CloudReply neither(QStringLiteral("poll"));
    neither.setSession(1);
    neither.setNeither();
    EXPECT_FALSE(clientRead(neither.toXml()).documentElement().firstChildElement(QStringLiteral("cova"))
                     .firstChildElement(QStringLiteral("poll")).hasChildNodes());

    // frameError() takes a text but no request tag and returns the bytes at once; the reply must
    // hold one "error" in the whole document.
    const QDomDocument frame = clientRead(CloudReply::frameError(QStringLiteral("542 bad")));
    EXPECT_EQ(frame.elementsByTagName(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(frame.documentElement().firstChildElement(QStringLiteral("cova"))
                  .firstChildElement(QStringLiteral("sessionid")).text(),
              QStringLiteral("0"));
}

// Text comes back exactly, although the client turns "%2B" into "+"
// before it parses; characters XML cannot hold are left out.
TEST(CloudReply, TextSurvivesTheClientsReading)
{
    // The third text is the hard one: sent as it is, "50%2B" would reach the parser as "50+", so
    // the reply has to write it in another way. "</meta><x>" would close the element early if it
    // were not escaped, and the last text checks characters beyond ASCII.
    const QString texts[] = {
        QStringLiteral("plain"), QStringLiteral("a < b & c > \"d\" 'e'"), QStringLiteral("50%2B and 100%"),
        QStringLiteral("</meta><x>"), QStringLiteral("üñí €"),
    };
    for (const QString& text : texts) {
        CloudReply reply(QStringLiteral("getmeta"));
        reply.setSuccess(CloudReply::element("meta", text));
        const QDomDocument document = clientRead(reply.toXml());
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("meta")).at(0).toElement().text(), text);
    }
    // XML 1.0 excludes U+0001 and U+001F but allows the tab. The literal is split because a hex
    // escape takes in every hex digit that follows: "\x01b" would be the one character 0x1b.
    EXPECT_EQ(CloudReply::escape(QStringLiteral("a\x01" "b\x1f" "c\td")), QByteArray("abc\td"));
}
