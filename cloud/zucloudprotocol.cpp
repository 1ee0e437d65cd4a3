/*
 * Builds the text of an outgoing request and judges the reply that comes back, without sending
 * anything itself. A payload filled from a template goes into the envelope, and the envelope into
 * the form body; the escaping done for the envelope counts on that form encoding to follow. A
 * reply is judged in a fixed order: transport, XML, session, then the element of the request, and
 * the first stage that fails decides the message. The functions keep no state between calls, so
 * results travel only in return values.
 */
#include "cloud/zucloudprotocol.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QUrlQuery>

namespace {

// Translations are looked up under this context name; with another one the lookup finds nothing
// and the source text is shown.
constexpr char kProtocolContext[] = "ZuMediaProjectClient";
constexpr char kProtocolEscapedPlus[] = "%2B";
constexpr char kProtocolEscapedPercent[] = "%25";
constexpr char kProtocolEnvelopeItem[] = "cova";
constexpr char kProtocolUnavailable[] = "601";
constexpr char kProtocolSuccessMark[] = "<success>";
constexpr char kProtocolEllipsis[] = "...";

QString protocolText(const char* text)
{
    return QCoreApplication::translate(kProtocolContext, text);
}

// Leaves the three elements null and resetsErrors false, so a caller can tell a failure by the
// null element.
ZuCloudProtocol::ReplyCheck protocolFailure(const QString& message, int type, const QString& status, bool counts)
{
    ZuCloudProtocol::ReplyCheck check;
    check.message = message;
    check.messageType = type;
    check.status = status;
    check.countsError = counts;
    return check;
}

} // namespace

const char ZuCloudProtocol::kLoginTag[] = "login";
const char ZuCloudProtocol::kRegisterTag[] = "register";

QString ZuCloudProtocol::fillTemplate(const QString& payloadTemplate, const QStringList& values)
{
    QString out;
    out.reserve(payloadTemplate.size());
    const int size = payloadTemplate.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = payloadTemplate.at(i);
        if (c != QLatin1Char('%') || i + 1 >= size || !payloadTemplate.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        // At most three digits are taken, as the loop stops once the number reaches 100: "%1234"
        // is read as 123 and the "4" stays text.
        int end = i + 1;
        int number = 0;
        while (end < size && payloadTemplate.at(end).isDigit() && number < 100)
            number = number * 10 + payloadTemplate.at(end++).digitValue();
        // A number without a value is copied as it stands: with two values, "%12" stays "%12" and
        // does not become value 1 followed by "2".
        if (number < 1 || number > values.size()) {
            out += payloadTemplate.midRef(i, end - i);
        } else {
            out += storedText(values.at(number - 1));
        }
        // The loop's own increment then lands on the first character after the placeholder.
        i = end - 1;
    }
    return out;
}

QString ZuCloudProtocol::storedText(const QString& value)
{
    QString stored = value;
    stored.remove(QLatin1Char('<'));
    stored.remove(QLatin1Char('>'));
    stored.remove(QLatin1Char('&'));
    return stored;
}

QString ZuCloudProtocol::envelope(qint64 sessionId, const QString& tag, const QString& payload)
{
    if (payload.isEmpty()) {
        return QStringLiteral("<xml><version>1</version><session>%1</session><%2></%2></xml>")
            .arg(QString::number(sessionId), tag);
    }
    QString escaped = payload;
    // The form encoder takes "%" and two hex digits as an escape already
    // made; a "%" of the text itself must reach the service as "%".
    escaped.replace(QLatin1Char('%'), QLatin1String(kProtocolEscapedPercent));
    // Must come after the percent step, which would otherwise turn the new "%2B" into "%252B". In
    // this order "50%+1" becomes "50%25%2B1".
    escaped.replace(QLatin1Char('+'), QLatin1String(kProtocolEscapedPlus));
    escaped.replace(QLatin1Char('&'), QLatin1String(kProtocolEscapedPlus));
    // Concatenated, not filled with arg: a "%1" in the payload stays text.
    return QStringLiteral("<xml><version>1</version><session>") + QString::number(sessionId)
        + QStringLiteral("</session><") + tag + QLatin1Char('>') + escaped + QStringLiteral("</") + tag
        + QStringLiteral("></xml>");
}

QByteArray ZuCloudProtocol::formBody(const QString& envelope)
{
    QUrlQuery query;
    query.addQueryItem(QLatin1String(kProtocolEnvelopeItem), envelope);
    return query.query(QUrl::FullyEncoded).toUtf8();
}

QUrl ZuCloudProtocol::requestUrl(const QString& baseAddress, const QString& servicePath, const QString& tag,
                                 int port)
{
    QString text = baseAddress;
    // Without a service path the base address is used as it is and the tag is not appended.
    // Otherwise "base", "/svc" and "login" give "base/svc/login".
    if (!servicePath.isEmpty()) {
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        text += servicePath.startsWith(QLatin1Char('/')) ? servicePath.mid(1) : servicePath;
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        text += tag;
    }
    QUrl url(text, QUrl::TolerantMode);
    // Zero or a negative port keeps whatever port the address text names.
    if (port > 0)
        url.setPort(port);
    return url;
}

QString ZuCloudProtocol::transferText(const QString& label, const QString& rest)
{
    return QStringLiteral("%1 %2").arg(label.trimmed(), rest);
}

QString ZuCloudProtocol::capServerText(const QString& text)
{
    if (text.size() <= kMaxServerTextChars)
        return text;
    // The dots come on top of the limit, so a cut text has 403 characters.
    return text.left(kMaxServerTextChars) + QLatin1String(kProtocolEllipsis);
}

qint64 ZuCloudProtocol::numberOf(const QDomElement& parent, const QString& childName)
{
    const QDomElement child = parent.firstChildElement(childName);
    const QString text = child.text().trimmed();
    // checkReply relies on the difference between -1 and 0: a missing session number passes its
    // session test, while "0", "abc" or a number too large for 64 bits fails it.
    if (child.isNull() || text.isEmpty())
        return -1;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? number : 0;
}

ZuCloudProtocol::ReplyCheck ZuCloudProtocol::checkReply(const QByteArray& rawBytes, bool networkOk,
                                                        const QString& networkError,
                                                        const QString& serviceTag,
                                                        const QString& requestTag, bool pollRunning,
                                                        bool transferNamed)
{
    QByteArray bytes = rawBytes;
    bytes.replace(kProtocolEscapedPlus, "+");
    // A transport error is overlooked when the body still holds a success mark, and the reply is
    // then judged by its content. While a poll runs, the blank result carries no message and
    // counts no error.
    if (!networkOk && !bytes.contains(kProtocolSuccessMark)) {
        if (pollRunning)
            return ReplyCheck();
        return protocolFailure(protocolText("Network error: Server Communication error: %1").arg(capServerText(networkError)), 1,
                       protocolText("Network error!"), true);
    }
    QDomDocument document;
    if (!document.setContent(bytes)) {
        const char* text = bytes.startsWith(kProtocolUnavailable) ? "Network error: Serice not available!"
                                                                : "Network error: Communication error!";
        return protocolFailure(protocolText(text), 1, protocolText("Server format error!"), true);
    }
    const QDomElement top = document.documentElement();
    // Another root gives a null element, and the lookups below then yield null and -1, so such a
    // reply ends as "wrong format" rather than as a session error.
    const QDomElement xml = top.tagName() == QLatin1String("xml") ? top : QDomElement();
    const QDomElement service = xml.firstChildElement(serviceTag);
    const qint64 session = numberOf(service, QStringLiteral("sessionid"));
    if (session == 0 && requestTag != QLatin1String(kLoginTag) && requestTag != QLatin1String(kRegisterTag)) {
        // The error element is searched at any depth, and its text is used only when there is
        // exactly one; none or several give the "no session" message.
        const QDomNodeList errors = top.elementsByTagName(QStringLiteral("error"));
        if (errors.size() == 1) {
            return protocolFailure(protocolText("Server error: %1").arg(capServerText(errors.at(0).toElement().text())), 0,
                           protocolText("Server error."), true);
        }
        return protocolFailure(protocolText("Server error: %1: no session").arg(capServerText(requestTag)), 0, protocolText("Session error!"),
                       true);
    }
    // An empty name would match the first child of any name, so an empty request tag is turned
    // into a null element here.
    const QDomElement element = requestTag.isEmpty() ? QDomElement() : service.firstChildElement(requestTag);
    if (element.isNull())
        return protocolFailure(protocolText("Server error: wrong format"), 0, protocolText("Format error!"), true);
    ReplyCheck check;
    // Set as soon as the request's element is found, even if the service answered with an error.
    check.resetsErrors = true;
    check.success = element.firstChildElement(QStringLiteral("success"));
    if (check.success.isNull()) {
        check.error = element.firstChildElement(QStringLiteral("error"));
        // With neither success nor error, element stays null although resetsErrors is set. An
        // error element alone gives no message here; it is handed to the caller in the result.
        if (check.error.isNull()) {
            check.message = protocolText("Server error: wrong reply format.");
            check.messageType = 0;
            return check;
        }
    } else if (transferNamed) {
        check.status = protocolText("finished successfully.");
    }
    check.element = element;
    return check;
}
