#include "cloudenvelope.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

constexpr char kRootName[] = "xml";
constexpr char kVersionName[] = "version";
constexpr char kSessionName[] = "session";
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

bool percentDecode(const QByteArray& text, QByteArray* out)
{
    out->clear();
    out->reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            out->append(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size())
                return false;
            const int high = hexValue(text.at(i + 1));
            const int low = hexValue(text.at(i + 2));
            if (high < 0 || low < 0)
                return false;
            out->append(char(high * 16 + low));
            i += 2;
        } else {
            out->append(c);
        }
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
    static const QRegularExpression form(QStringLiteral("^[a-z][a-z0-9]*$"));
    return form.match(name).hasMatch();
}

} // namespace

bool CloudEnvelope::decodeForm(const QByteArray& body, QVector<FormItem>* items)
{
    items->clear();
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const int equals = part.indexOf('=');
        QByteArray key;
        QByteArray value;
        if (!percentDecode(equals < 0 ? part : part.left(equals), &key))
            return false;
        if (equals >= 0 && !percentDecode(part.mid(equals + 1), &value))
            return false;
        items->append({key, value});
    }
    return true;
}

bool CloudEnvelope::envelopeFromForm(const QByteArray& body, QByteArray* envelope, QString* error)
{
    QVector<FormItem> items;
    if (!decodeForm(body, &items)) {
        *error = QStringLiteral("broken form encoding");
        return false;
    }
    int found = 0;
    for (const FormItem& item : items) {
        if (item.first == kEnvelopeItem) {
            *envelope = item.second;
            ++found;
        }
    }
    if (found != 1) {
        *error = found ? QStringLiteral("more than one \"cova\" item") : QStringLiteral("no \"cova\" item");
        return false;
    }
    envelope->replace(kEscapedPlus, "+");
    return true;
}

bool CloudEnvelope::parse(const QByteArray& text, CloudEnvelope* envelope, QString* error)
{
    const auto fail = [error](const char* why) {
        *error = QString::fromLatin1(why);
        return false;
    };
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

    CloudEnvelope parsed;
    QString version;
    if (!nextTag(xml) || !xml.isStartElement() || xml.name() != QLatin1String(kVersionName) || !readText(xml, &version))
        return fail("the envelope has no <version>");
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
        if (xml.isEndElement())
            break;
        if (!validName(xml.name()))
            return fail("bad payload element name");
        if (parsed.fields.size() >= kMaxFields)
            return fail("too many payload elements");
        Field field;
        field.first = xml.name().toString();
        if (!readText(xml, &field.second))
            return fail("a payload element holds more than text");
        parsed.fields.append(field);
    }
    if (!nextTag(xml) || !xml.isEndElement())
        return fail("the envelope holds more than one request");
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
    static const QRegularExpression frame(QStringLiteral(
        "^\\s*(?:<\\?xml[^>]*\\?>)?\\s*<xml>\\s*<version>1</version>\\s*<session>[^<]*</session>\\s*<([a-z][a-z0-9]*)>"));
    const QRegularExpressionMatch m = frame.match(QString::fromUtf8(text.left(1024)));
    return m.hasMatch() ? m.captured(1) : QString();
}

qint64 CloudEnvelope::sessionId() const
{
    const QString text = session.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : -1;
}
