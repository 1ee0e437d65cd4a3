/*
 * Takes one request out of a form body and checks its shape. envelopeFromForm finds the single
 * envelope item and undoes its encoding; parse then reads that text in a fixed order: version,
 * session, request element, flat fields. Both form readers walk the body through forEachFormItem,
 * which checks the escapes of a range before handing it over. parse runs bareTags over the raw
 * bytes before QXmlStreamReader sees them, then advances with nextTag and readText, each leaving
 * the reader on the token the next step expects. For a text that parse refuses, frameTag can still
 * find the request's tag.
 */
#include "cloudenvelope.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>

namespace {

constexpr char kRootName[] = "xml";
constexpr char kVersionName[] = "version";
constexpr char kSessionName[] = "session";
// The pattern in frameTag spells this version out again, so the two must change together.
constexpr char kVersion[] = "1";
constexpr char kEscapedPlus[] = "%2B";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes text[begin, end) into out when out is given; false on a broken
// escape.
bool percentDecode(const char* text, int begin, int end, QByteArray* out)
{
    // Without out the loop only checks the escapes, which tests a range without allocating.
    if (out) {
        out->clear();
        out->reserve(end - begin);
    }
    for (int i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie before end: a range "%4" is broken even when more bytes of the
            // body follow it.
            if (i + 2 >= end)
                return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            if (out)
                out->append(char(high * 16 + low));
            i += 2;
        } else if (out) {
            // Only a raw "+" becomes a blank. "%2B" takes the branch above, 2 * 16 + 11 = 43, and
            // stays a "+".
            out->append(c == '+' ? ' ' : c);
        }
    }
    return true;
}

// One item of a form body: the key and the value as byte ranges, still
// encoded; a missing "=" leaves the value empty.
struct FormRange
{
    // Offsets into the body, each end exclusive. "a=b&&c" gives {0, 1, 2, 3} and {5, 6, 6, 6}; the
    // empty item between the two "&" is passed over.
    int keyBegin;
    int keyEnd;
    int valueBegin;
    int valueEnd;
};

// Calls visit(range) for each non-empty item of the body, in order, without
// building any; false when visit does or an escape is broken.
template<typename Visit>
bool forEachFormItem(const QByteArray& body, Visit visit)
{
    const char* text = body.constData();
    const int size = body.size();
    for (int begin = 0; begin < size;) {
        const char* amp = static_cast<const char*>(memchr(text + begin, '&', size_t(size - begin)));
        const int end = amp ? int(amp - text) : size;
        if (end > begin) {
            // The first "=" splits the item, so later ones belong to the value: "a=b=c" has the
            // value "b=c".
            const char* equals = static_cast<const char*>(memchr(text + begin, '=', size_t(end - begin)));
            FormRange range{begin, equals ? int(equals - text) : end, equals ? int(equals - text) + 1 : end, end};
            // Key and value are both checked before visit runs, so a visitor may ignore what
            // percentDecode returns.
            if (!percentDecode(text, range.keyBegin, range.keyEnd, nullptr)
                || !percentDecode(text, range.valueBegin, range.valueEnd, nullptr) || !visit(range))
                return false;
        }
        begin = end + 1;
    }
    return true;
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether every start tag of the text is a bare name: the envelope's own
// tags and the payload's carry no attributes. Checked on the bytes, in time
// linear in their number, before a reader parses a tag (its check of a
// tag's attributes takes time quadratic in their number). Comments and
// document types are refused; the reader judges all else.
bool bareTags(const QByteArray& text)
{
    const char* bytes = text.constData();
    const int size = text.size();
    // An unclosed section runs to the end of the text, which ends the scan; the reader then finds
    // the text malformed.
    const auto skipPast = [&](int from, const char* end) {
        const int found = text.indexOf(end, from);
        return found < 0 ? size : found + int(qstrlen(end));
    };
    for (int i = 0; i < size;) {
        const char* open = static_cast<const char*>(memchr(bytes + i, '<', size_t(size - i)));
        if (!open)
            break;
        i = int(open - bytes) + 1;
        if (i >= size)
            break;
        if (bytes[i] == '/')
            continue;
        if (bytes[i] == '?') {
            i = skipPast(i, "?>");
            continue;
        }
        if (bytes[i] == '!') {
            // CDATA is jumped over whole, as a "<" inside it starts no tag.
            constexpr char kCData[] = "![CDATA[";
            constexpr int kCDataSize = int(sizeof kCData) - 1;
            if (size - i < kCDataSize || memcmp(bytes + i, kCData, kCDataSize) != 0)
                return false;
            i = skipPast(i, "]]>");
            continue;
        }
        // Past the name and its blanks only ">" or "/" may follow: "<a >" and "<a/>" pass, while
        // "<a b='1'>" stops at "b" and is refused.
        while (i < size && !isBlankByte(bytes[i]) && bytes[i] != '>' && bytes[i] != '/')
            ++i;
        while (i < size && isBlankByte(bytes[i]))
            ++i;
        if (i < size && bytes[i] != '>' && bytes[i] != '/')
            return false;
    }
    return true;
}

bool isBlank(const QStringRef& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Reads the text of a simple element whose start tag was just read.
bool readText(QXmlStreamReader& xml, QString* text)
{
    // Text may arrive in several pieces, for example around CDATA, so it is gathered until the end
    // tag. A child element, comment or unresolved entity fails. On success the reader stands on
    // the element's end tag.
    text->clear();
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text->append(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Next start or end element, passing blank text; false on anything else.
bool nextTag(QXmlStreamReader& xml)
{
    // True covers both a start and an end tag, so callers must ask the reader which one it is. A
    // malformed text leads to false, as atEnd() also holds after an error.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (!isBlank(xml.text()))
                return false;
            break;
        case QXmlStreamReader::StartElement:
            return xml.attributes().isEmpty();
        case QXmlStreamReader::EndElement:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool validName(const QStringRef& name)
{
    // Lower-case ASCII letters and digits, a letter first; the pattern in frameTag uses the same
    // form.
    static const QRegularExpression form(QStringLiteral("^[a-z][a-z0-9]*$"));
    return form.match(name).hasMatch();
}

} // namespace

bool CloudEnvelope::decodeForm(const QByteArray& body, QVector<FormItem>* items)
{
    // When a later item is broken, the items before it stay in the list although the result is
    // false.
    items->clear();
    const char* text = body.constData();
    return forEachFormItem(body, [&](const FormRange& range) {
        FormItem item;
        percentDecode(text, range.keyBegin, range.keyEnd, &item.first);
        percentDecode(text, range.valueBegin, range.valueEnd, &item.second);
        items->append(item);
        return true;
    });
}

bool CloudEnvelope::envelopeFromForm(const QByteArray& body, QByteArray* envelope, QString* error)
{
    // Only the envelope's item is built: a body of many small items costs
    // no more than its own size.
    const char* text = body.constData();
    // An escape spends three bytes on one, so a key longer than 3 * 4 = 12 bytes cannot decode to
    // "cova" and is skipped undecoded.
    const int longestKey = 3 * int(qstrlen(kEnvelopeItem));
    int found = 0;
    QByteArray key;
    const bool decoded = forEachFormItem(body, [&](const FormRange& range) {
        if (range.keyEnd - range.keyBegin > longestKey)
            return true;
        percentDecode(text, range.keyBegin, range.keyEnd, &key);
        // Counting goes on past the first match so that a second item is noticed; only the first
        // is decoded into envelope.
        if (key == kEnvelopeItem && ++found == 1)
            percentDecode(text, range.valueBegin, range.valueEnd, envelope);
        return true;
    });
    if (!decoded) {
        *error = QStringLiteral("broken form encoding");
        return false;
    }
    if (found != 1) {
        *error = found ? QStringLiteral("more than one \"cova\" item") : QStringLiteral("no \"cova\" item");
        return false;
    }
    // This is a second decoding, after the form's own: "%252B" in the body became "%2B" there and
    // becomes "+" here.
    envelope->replace(kEscapedPlus, "+");
    return true;
}

bool CloudEnvelope::parse(const QByteArray& text, CloudEnvelope* envelope, QString* error)
{
    const auto fail = [error](const char* why) {
        *error = QString::fromLatin1(why);
        return false;
    };
    // Must come before the reader is created and advanced, since it spares the reader long
    // attribute lists.
    if (!bareTags(text))
        return fail("an element of the envelope carries attributes, or the envelope holds a comment or a document type");
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    // Prolog: an optional declaration, nothing else (no DTD, no entities).
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartDocument)
            continue;
        if (token == QXmlStreamReader::Characters && isBlank(xml.text()))
            continue;
        if (token == QXmlStreamReader::StartElement)
            break;
        return fail("the envelope is not a plain XML document");
    }
    if (!xml.isStartElement() || xml.name() != QLatin1String(kRootName) || !xml.attributes().isEmpty())
        return fail("the envelope's root is not <xml>");

    // Filled on the side and copied out at the very end, so a failed parse leaves the caller's
    // envelope as it was.
    CloudEnvelope parsed;
    QString version;
    if (!nextTag(xml) || !xml.isStartElement() || xml.name() != QLatin1String(kVersionName) || !readText(xml, &version))
        return fail("the envelope has no <version>");
    // Compared as it stands, without trimming: " 1" is an unknown version.
    if (version != QLatin1String(kVersion))
        return fail("unknown envelope version");
    if (!nextTag(xml) || !xml.isStartElement() || xml.name() != QLatin1String(kSessionName)
        || !readText(xml, &parsed.session))
        return fail("the envelope has no <session>");
    if (!nextTag(xml) || !xml.isStartElement() || !validName(xml.name()))
        return fail("the envelope has no request element");
    parsed.tag = xml.name().toString();

    for (;;) {
        if (!nextTag(xml))
            return fail("the payload is not a list of text elements");
        // readText has consumed the end tag of each field, so an end tag met here closes the
        // request element itself.
        if (xml.isEndElement())
            break;
        if (!validName(xml.name()))
            return fail("bad payload element name");
        // Tested before the field's text is read: sixteen fields pass and the start tag of a
        // seventeenth fails.
        if (parsed.fields.size() >= kMaxFields)
            return fail("too many payload elements");
        Field field;
        field.first = xml.name().toString();
        if (!readText(xml, &field.second))
            return fail("a payload element holds more than text");
        parsed.fields.append(field);
    }
    // Only the root's end tag may come now; a second request element would be a start tag.
    if (!nextTag(xml) || !xml.isEndElement())
        return fail("the envelope holds more than one request");
    // The loop cannot hang on a cut-off text: the reader then returns Invalid, which fails below.
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::Characters && isBlank(xml.text()))
            continue;
        return fail("content after the envelope");
    }
    *envelope = parsed;
    return true;
}

QString CloudEnvelope::frameTag(const QByteArray& text)
{
    // Anchored at the start and read from the first 1024 bytes only, so damage further on does not
    // matter. "<xml><version>1</version><session>7</session><abc><x" still gives "abc".
    static const QRegularExpression frame(QStringLiteral(
        "^\\s*(?:<\\?xml[^>]*\\?>)?\\s*<xml>\\s*<version>1</version>\\s*<session>[^<]*</session>\\s*<([a-z][a-z0-9]*)>"));
    const QRegularExpressionMatch m = frame.match(QString::fromUtf8(text.left(1024)));
    return m.hasMatch() ? m.captured(1) : QString();
}

qint64 CloudEnvelope::sessionId() const
{
    // " 42 " gives 42 and blank text 0; "abc" or a number too large for 64 bits gives -1.
    const QString text = session.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : -1;
}
