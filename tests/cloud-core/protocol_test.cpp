// The request protocol without a network: the payload filler, the envelope
// and form, the request address and the ladder that checks a reply.
#include "cloud/zucloudprotocol.h"
#include "support/testprint.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

// Values go in exactly as they are apart from markup: a marker inside a value is plain text and
// must not be filled by a later value.
TEST(CloudProtocol, TemplatesFillInOnePassAndStripMarkupPerValue)
{
    struct Case
    {
        const char* payloadTemplate;
        QStringList values;
        const char* expected;
    };
    // In the third row, chained QString::arg calls would put "x" in both elements, because the
    // first value "%2" would look like a marker to the second call. The fourth row loses "<", ">"
    // and "&" from the value only, which leaves two blanks where "&" stood; the template's own
    // tags stay. A marker without a value is left standing, and the "%" after 100 is no marker.
    const Case cases[] = {
        {"<name>%1</name><password>%2</password>", {"ann", "d1"}, "<name>ann</name><password>d1</password>"},
        {"<text>%1</text>", {"say %2 now"}, "<text>say %2 now</text>"},
        {"<a>%1</a><b>%2</b>", {"%2", "x"}, "<a>%2</a><b>x</b>"},
        {"<text>%1</text>", {"<b>bold</b> & more"}, "<text>bbold/b  more</text>"},
        {"<kind>%1</kind>", {}, "<kind>%1</kind>"},
        {"100% <v>%1</v>", {"q"}, "100% <v>q</v>"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZuCloudProtocol::fillTemplate(QLatin1String(c.payloadTemplate), c.values), QLatin1String(c.expected))
            << c.payloadTemplate;
    }
}

TEST(CloudProtocol, EnvelopeAndForm)
{
    // An empty payload still gets the opening and closing tag of the request.
    EXPECT_EQ(ZuCloudProtocol::envelope(0, QStringLiteral("poll"), QString()),
              QStringLiteral("<xml><version>1</version><session>0</session><poll></poll></xml>"));
    // The payload's "%1" becomes "%251" and its "+" becomes "%2B". The percent sign of a new
    // escape must not be escaped again, or "%2B" would end up as "%252B".
    EXPECT_EQ(ZuCloudProtocol::envelope(42, QStringLiteral("setmeta"), QStringLiteral("<meta>a+b&c %1</meta>")),
              QStringLiteral("<xml><version>1</version><session>42</session><setmeta><meta>a%2Bb%2Bc %251</meta>"
                             "</setmeta></xml>"));
    const QByteArray body = ZuCloudProtocol::formBody(QStringLiteral("<x>a%2Bb c</x>"));
    EXPECT_TRUE(body.startsWith("cova="));
    EXPECT_FALSE(body.contains(' '));
    EXPECT_FALSE(body.contains('<'));
    // This would fail if the form encoding escaped the payload's "%2B" a second time, since
    // "%252B" does not contain "%2B".
    EXPECT_TRUE(body.contains("%2B"));
}

// The slash between base and path may be on either side, on both or on neither; the result has
// one. A slash at the end of the path does not double the one before the request name.
TEST(CloudProtocol, RequestAddressJoinsWithSingleSlashes)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* expected;
    };
    // With an empty path the request name is not appended and the base keeps its own ending. The
    // port is written out even though 443 is the default of https. An empty base gives an address
    // without scheme and host.
    const Case cases[] = {
        {"https://h/", "", "https://h:443/"},
        {"https://h", "", "https://h:443"},
        {"https://h", "svc", "https://h:443/svc/login"},
        {"https://h/", "/svc", "https://h:443/svc/login"},
        {"https://h/", "/svc/", "https://h:443/svc/login"},
        {"https://h", "svc/", "https://h:443/svc/login"},
        {"", "", "//:443"},
    };
    for (const Case& c : cases) {
        const QUrl url = ZuCloudProtocol::requestUrl(QLatin1String(c.base), QLatin1String(c.path),
                                                     QStringLiteral("login"), 443);
        EXPECT_EQ(url.toString(), QLatin1String(c.expected)) << c.base << " + " << c.path;
    }
}

// Each row stops at another rung of the check: network, XML, tag, session and then the content of
// the reply. The rows differ in what the user is told, whether the caller gets an element and what
// happens to the error count.
TEST(CloudProtocol, ReplyLadder)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // False does not reject a reply by itself: the "http error with success" row still yields
        // its element. It leads to a network error in the rows whose reply is empty.
        bool networkOk;
        const char* tag;
        // A network error in a poll stays silent: no message, no status text, and the error count
        // is neither raised nor reset.
        bool poll;
        // Whether the caller gets an element to read. It also gets one for an error that came with
        // a valid session, and then has to look at the error itself, as no message is set.
        bool element;
        const char* message;
        // Compared only when a message is expected, so the 1 in rows with an empty message is not
        // checked.
        int type;
        const char* status;
        // No row has both counts and resets set. "neither" resets the count although it yields no
        // element and reports a wrong format, because its tag and session were fine.
        bool counts;
        bool resets;
    };
    const QByteArray ok = "<xml><cova><sessionid>5</sessionid><getquota><success><v>a%2Bb</v></success></getquota></cova></xml>";
    // A missing session element passes, while a session of 0 or one that is not a number fails.
    // Log-in is the exception: it is sent before there is a session, so its reply may carry 0 and
    // the error 530 reaches the caller as an element.
    const Case cases[] = {
        {"success", ok, true, "getquota", false, true, "", 1, "", false, true},
        {"http error with success", ok, false, "getquota", false, true, "", 1, "", false, true},
        {"service error", "<xml><cova><sessionid>5</sessionid><getquota><error>545 Invalid</error></getquota></cova></xml>",
         true, "getquota", false, true, "", 1, "", false, true},
        {"neither", "<xml><cova><sessionid>5</sessionid><getquota/></cova></xml>", true, "getquota", false, false,
         "Server error: wrong reply format.", 0, "", false, true},
        {"no session element", "<xml><cova><getquota><success/></getquota></cova></xml>", true, "getquota", false,
         true, "", 1, "", false, true},
        {"session zero, one error", "<xml><cova><sessionid>0</sessionid><getquota><error>540 Gone</error></getquota></cova></xml>",
         true, "getquota", false, false, "Server error: 540 Gone", 0, "Server error.", true, false},
        {"session text", "<xml><cova><sessionid>abc</sessionid><getquota><success/></getquota></cova></xml>", true,
         "getquota", false, false, "Server error: getquota: no session", 0, "Session error!", true, false},
        {"session zero at log-in", "<xml><cova><sessionid>0</sessionid><login><error>530 x</error></login></cova></xml>",
         true, "login", false, true, "", 1, "", false, true},
        {"wrong tag", "<xml><cova><sessionid>1</sessionid><other/></cova></xml>", true, "getquota", false, false,
         "Server error: wrong format", 0, "Format error!", true, false},
        {"not xml", "<html>", true, "getquota", false, false, "Network error: Communication error!", 1,
         "Server format error!", true, false},
        {"unavailable", "601 Service not available", true, "getquota", false, false,
         "Network error: Serice not available!", 1, "Server format error!", true, false},
        {"network error", "", false, "getquota", false, false, "Network error: Server Communication error: refused", 1,
         "Network error!", true, false},
        {"network error in the poll", "", false, "poll", true, false, "", 1, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed text "refused" stands for the network's own error text and shows up at the end
        // of the message in the "network error" row.
        const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
            c.bytes, c.networkOk, QStringLiteral("refused"), QStringLiteral("cova"), QLatin1String(c.tag), c.poll, false);
        EXPECT_EQ(!check.element.isNull(), c.element);
        EXPECT_EQ(check.message, QLatin1String(c.message));
        if (!check.message.isEmpty()) {
            EXPECT_EQ(check.messageType, c.type);
        }
        EXPECT_EQ(check.status, QLatin1String(c.status));
        EXPECT_EQ(check.countsError, c.counts);
        EXPECT_EQ(check.resetsErrors, c.resets);
    }
    // The same reply as in the "success" row, but with the last argument true: the status is now
    // the finishing text instead of empty. The value sent as "a%2Bb" reads "a+b", so the caller
    // gets it with the escape already undone.
    const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
        ok, true, QString(), QStringLiteral("cova"), QStringLiteral("getquota"), false, true);
    EXPECT_EQ(check.success.firstChildElement(QStringLiteral("v")).text(), QStringLiteral("a+b"));
    EXPECT_EQ(check.status, QStringLiteral("finished successfully."));
}

TEST(CloudProtocol, ServerTextsAreCapped)
{
    // The session has to be 0 here. With a valid session the error would be handed over as an
    // element with an empty message, and the length check would pass without testing the cap.
    const QByteArray longError = "<xml><cova><sessionid>0</sessionid><getquota><error>" + QByteArray(5000, 'e')
        + "</error></getquota></cova></xml>";
    const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
        longError, true, QString(), QStringLiteral("cova"), QStringLiteral("getquota"), false, false);
    // The 40 leaves room for the words put before the server's text, such as the 14 characters of
    // "Server error: ".
    EXPECT_LT(check.message.size(), ZuCloudProtocol::kMaxServerTextChars + 40);
}

// The status line's texts of a named transfer have one blank after the
// label, which ends with one of its own ("Upload  notes.xml finished
// successfully." was seen).
TEST(CloudProtocol, TransferTextsHaveOneBlankAfterTheLabel)
{
    const struct
    {
        const char* label;
        // The file name alone, or the name followed by the outcome; it is taken over unchanged.
        const char* rest;
        const char* text;
    } cases[] = {
        {"Uploading ", "p1_song.mediaprj", "Uploading p1_song.mediaprj"},
        {"Downloading ", "take.wav", "Downloading take.wav"},
        {"Upload ", "p1_song.mediaprj finished successfully.", "Upload p1_song.mediaprj finished successfully."},
        {"Download ", "take.wav Server error.", "Download take.wav Server error."},
        // A translation whose label has no blank of its own.
        {"Hochladen", "take.wav", "Hochladen take.wav"},
        // A name's own blanks stay.
        {"Uploading ", "my  take.wav", "Uploading my  take.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuCloudProtocol::transferText(QLatin1String(c.label), QLatin1String(c.rest)),
                  QString::fromLatin1(c.text));
    }
}
